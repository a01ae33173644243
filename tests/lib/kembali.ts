// A screen that goes back (or moves on) once the server answers must not do so after the user went elsewhere
// while it waited: that would take them off the screen they are on now.
import { expect, type Page } from '@playwright/test';
import { addFault, clearFaults, type Qiro } from './qiro';

/**
 * Presses `tekan` with the POST to `path` slowed, opens Kelola Barang before the answer, and checks, once the
 * answer's message `teks` is up and every query and save of the page has settled, that the user is still there.
 */
export async function pindahSaatMenunggu(page: Page, qiro: Qiro, path: string, tekan: () => Promise<void>, teks: string | RegExp) {
  await addFault(qiro, { path, method: 'POST', mode: 'delay', delayMs: 1500, times: 1 });
  try {
    const jawab = page.waitForResponse((r) => decodeURIComponent(new URL(r.url()).pathname) === path && r.request().method() === 'POST');
    await tekan();
    await page.evaluate(() => (window as any).__kovraAkar.router.push('/(app)/products'));
    await expect(page.locator('[data-testid="layar-barang"]:visible')).toBeVisible();
    expect((await jawab).ok()).toBe(true);
    await expect((typeof teks === 'string' ? page.getByText(teks, { exact: true }) : page.getByText(teks)).first()).toBeVisible();
    await tenang(page);
    await expect(page).toHaveURL(/\/products$/);
    await expect(page.locator('[data-testid="layar-barang"]:visible')).toHaveCount(1);
  } finally {
    await clearFaults(qiro);
  }
}

/** Every query and save of the page has settled, and two frames were drawn after. */
export async function tenang(page: Page) {
  await page.waitForFunction(() => (window as any).__kovraAkar.queryClient.isFetching() === 0 && (window as any).__kovraAkar.queryClient.isMutating() === 0);
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
}
