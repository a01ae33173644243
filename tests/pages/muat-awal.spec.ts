// The pages' first load: one first bundle with the splash and the boot gates, the screens in one deferred chunk
// asked for once the splash is in the document, and a deferred chunk that fails to arrive asked for again while
// the splash waits.
import { test, expect } from './fixtures';

/** Notes, on the page's clock, when the in-page splash first enters the document. */
function catatSplash() {
  const w = window as unknown as { __splashMasuk?: number };
  new MutationObserver((_, o) => {
    if (w.__splashMasuk === undefined && document.querySelector('[data-testid="splash-boot"]')) {
      w.__splashMasuk = performance.now();
      o.disconnect();
    }
  }).observe(document, { childList: true, subtree: true });
}

test('the first bundle is the only script of the page and holds no screen; the screens come after the splash', async ({ page, qiro }) => {
  await page.addInitScript(catatSplash);
  const html = await (await fetch(`${qiro.url}/kasir/`)).text();
  const skrip = [...html.matchAll(/<script[^>]*src="([^"]+)"/g)].map((m) => m[1]!);
  // No common chunk beside it: everything the screens share is in the deferred chunk.
  expect(skrip).toHaveLength(1);
  expect(skrip[0]).toMatch(/\/entry-[0-9a-f]+\.js$/);

  await page.goto(`${qiro.url}/kasir/`);
  await expect(page.getByTestId('layar-pengenalan')).toBeVisible({ timeout: 30_000 });
  const t = await page.evaluate(() => {
    const isi = performance.getEntriesByType('resource').filter((e) => /\/isi-[0-9a-f]+\.js$/.test(e.name));
    return { splash: (window as unknown as { __splashMasuk?: number }).__splashMasuk, isi: isi.map((e) => ({ name: e.name, start: e.startTime })) };
  });
  expect(t.isi).toHaveLength(1);
  expect(t.splash).toBeDefined();
  expect(t.isi[0]!.start).toBeGreaterThan(t.splash!);

  const entri = await (await fetch(`${qiro.url}${skrip[0]}`)).text();
  const isi = await (await fetch(t.isi[0]!.name)).text();
  // Texts of screens (the intro's and the sign-in's test ids, the products screen's title) live in the deferred chunk.
  for (const teks of ['layar-pengenalan', 'layar-login', 'Kelola Barang']) {
    expect(entri, teks).not.toContain(teks);
    expect(isi, teks).toContain(teks);
  }
  // The splash's own text is in the first bundle.
  expect(entri).toContain('Kovra PoS sedang dibuka');
});

test('a deferred chunk that fails to arrive keeps the splash and is asked for again', async ({ page, qiro }) => {
  let diminta = 0;
  await page.route(/\/isi-[0-9a-f]+\.js$/, (r) => (++diminta === 1 ? r.abort('connectionreset') : r.continue()));
  await page.goto(`${qiro.url}/kasir/`);
  await expect(page.getByTestId('splash-boot')).toBeVisible();
  await expect(page.getByTestId('layar-pengenalan')).toBeVisible({ timeout: 30_000 });
  await expect(page.getByTestId('splash-boot')).toHaveCount(0);
  expect(diminta).toBe(2);
});
