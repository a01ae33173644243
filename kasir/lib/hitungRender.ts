// Render counts for the tests and benchmarks that check a screen does no work when nothing changed: a test
// sets `globalThis.__kovraRender = {}` and reads how often each counted component rendered. Without that
// object nothing is counted.
type Hitungan = Record<string, number>;

export function hitungRender(nama: string): void {
  const h = (globalThis as { __kovraRender?: Hitungan }).__kovraRender;
  if (h) h[nama] = (h[nama] ?? 0) + 1;
}
