// The kit gallery's screenshots for review, in Chromium: every section at 390, 768 and 1280 px, light and dark.
import { test, expect } from './fixtures';
import { potretChromium, TEMA_POTRET } from '../lib/shots';
import { temaAwal } from '../lib/tema';

export const LEBAR_GALERI = [390, 768, 1280] as const;
export const BAGIAN_GALERI = ['dasar', 'isian', 'umpan', 'daftar', 'formulir', 'detail'] as const;

for (const tema of TEMA_POTRET)
  test(`kit gallery screenshots, ${tema}`, async ({ page, qiro, consoleErrors }) => {
    test.setTimeout(180_000);
    await page.addInitScript(() => localStorage.setItem('kovra_uji', '1'));
    await temaAwal(page, tema);
    for (const lebar of LEBAR_GALERI) {
      await page.setViewportSize({ width: lebar, height: 900 });
      for (const bagian of BAGIAN_GALERI) {
        await page.goto(`${qiro.url}/kasir/__kit?bagian=${bagian}`);
        await expect(page.locator('[data-testid^="galeri-"]').first()).toBeVisible();
        await expect.poll(() => page.evaluate(() => document.documentElement.classList.contains('dark'))).toBe(tema === 'dark');
        await page.waitForTimeout(1_200);
        await potretChromium(page, `kit-${bagian}-${tema}-${lebar}`);
      }
      // Every kind of sheet and dialog, each over the page it opens from.
      await page.goto(`${qiro.url}/kasir/__kit?bagian=dasar`);
      for (const jenis of ['sheet', 'form', 'konfirmasi', 'pesan']) {
        await page.getByTestId(`buka-${jenis}`).click();
        await expect(page.getByTestId('app-sheet')).toBeVisible();
        await page.waitForTimeout(1_200);
        await potretChromium(page, `kit-lembar-${jenis}-${tema}-${lebar}`);
        await page.keyboard.press('Escape');
        await expect(page.getByTestId('app-sheet')).toHaveCount(0);
      }
    }
    expect(consoleErrors).toEqual([]);
  });
