import { test, expect } from './fixtures';

// A device that has been through the intro before: a signed-out visitor then gets the sign-in page.
test.beforeEach(async ({ page }) => {
  await page.addInitScript(() => localStorage.setItem('qiro_onboarding_done', '1'));
});

test('the exported pages load under /kasir/ without console errors', async ({ page, qiro, consoleErrors }) => {
  const res = await page.goto(`${qiro.url}/kasir/`);
  expect(res?.status()).toBe(200);
  // A signed-out visitor lands on the sign-in page, inside the same single-page app.
  await expect(page.getByTestId('layar-login')).toBeVisible();
  await expect(page).toHaveURL(`${qiro.url}/kasir/login`);
  expect(consoleErrors).toEqual([]);
});

test('a deep link falls back to the entry page and the app routes from there', async ({ page, qiro, consoleErrors }) => {
  const res = await page.goto(`${qiro.url}/kasir/some/deep/route`);
  expect(res?.status()).toBe(200);
  expect(await res!.text()).toContain('<div id="root">');
  await expect(page.getByTestId('layar-login')).toBeVisible();
  expect(consoleErrors).toEqual([]);
});
