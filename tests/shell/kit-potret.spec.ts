// The kit gallery's screenshots in the real shell's web view (WebKitGTK): every section at 390, 768 and 1280 px.
import { expect } from '@playwright/test';
import { test } from '../lib/shell';
import { potretShell, TEMA_POTRET, ukurShell } from '../lib/shots';
import { gantiTemaShell } from '../lib/tema';

const LEBAR = [390, 768, 1280] as const;
const BAGIAN = ['dasar', 'isian', 'umpan', 'daftar', 'formulir', 'detail'] as const;

for (const tema of TEMA_POTRET)
  test(`kit gallery screenshots in WebKitGTK, ${tema}`, async ({ launch }) => {
    test.setTimeout(240_000);
    const s = await launch();
    await s.until(() => s.window('main'), (w) => !!w && w.visible && /^http:\/\/127\.0\.0\.1:\d+\//.test(w.url), 'main window on the server pages');
    await s.waitFor((e) => e.kind === 'page-loaded' && e.label === 'main', 'main page loaded');
    await s.evaluate('main', `localStorage.setItem('kovra_uji', '1'); return null;`);
    await gantiTemaShell(s, tema);
    const buka = async (bagian: string) => {
      // The page being left still shows a gallery until the new one commits: it is marked, and only an
      // unmarked page of this section counts.
      await s.evaluate('main', `window.__halamanLama = true; location.assign('/kasir/__kit?bagian=${bagian}'); return null;`);
      await s.until(
        () =>
          s.evaluate(
            'main',
            `return !window.__halamanLama && new URLSearchParams(location.search).get('bagian') === '${bagian}' && !!document.querySelector('[data-testid^="galeri-"]') && document.fonts.status === 'loaded' && document.documentElement.classList.contains('dark') === ${tema === 'dark'};`,
          ).catch(() => false),
        (v) => v === true,
        `gallery section ${bagian}`,
      );
      await new Promise((r) => setTimeout(r, 1_300));
    };
    for (const lebar of LEBAR) {
      await ukurShell(s, lebar, 900);
      for (const bagian of BAGIAN) {
        await buka(bagian);
        await potretShell(s, `kit-${bagian}-${tema}-${lebar}`);
      }
      await buka('dasar');
      await s.until(
        () => s.evaluate('main', `return !!document.querySelector('[data-testid="buka-konfirmasi"]');`).catch(() => false),
        (v) => v === true,
        'the confirmation button',
      );
      await s.evaluate('main', `document.querySelector('[data-testid="buka-konfirmasi"]').click(); return null;`);
      await new Promise((r) => setTimeout(r, 1_000));
      expect(await s.evaluate('main', `return !!document.querySelector('[role="dialog"][aria-label="Hapus barang?"]');`)).toBe(true);
      await potretShell(s, `kit-lembar-${tema}-${lebar}`);
    }
  });
