// The body face as every text's default. Native builds have no stylesheet to adjust; the web variant does it.
export function applyDefaultBodyFont(): void {}

/** Resolves once the named faces can be drawn; native builds have them with the bundle. */
export async function tungguWajahHuruf(_nama: readonly string[]): Promise<void> {}
