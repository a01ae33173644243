// The in-page splash's first frame as the document draws it (public/index.html, `#splash-awal`): shown from the
// first paint, before the bundle has arrived and run; the page root takes it away in the commit that mounts
// its own splash, so the two never show at once and no frame falls between them.
export const ID_SPLASH_AWAL = 'splash-awal';

/** Removes the document's splash; nothing where there is none (a later commit, a page without it). */
export function lepasSplashAwal(doc: { getElementById(id: string): { remove(): void } | null } | undefined =
  (globalThis as { document?: Document }).document): void {
  doc?.getElementById(ID_SPLASH_AWAL)?.remove();
}
