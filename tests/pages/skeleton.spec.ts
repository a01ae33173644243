import { test, expect } from './fixtures';

test('the exported pages load under /kasir/ without console errors', async ({ page, server, consoleErrors }) => {
  const res = await page.goto(`${server.base}/kasir/`);
  expect(res?.status()).toBe(200);
  // A signed-out visitor lands on the sign-in page, inside the same single-page app.
  await expect(page.getByTestId('layar-login')).toBeVisible();
  await expect(page).toHaveURL(`${server.base}/kasir/login`);
  expect(consoleErrors).toEqual([]);
});

test('a deep link falls back to the entry page and the app routes from there', async ({ page, server, consoleErrors }) => {
  const res = await page.goto(`${server.base}/kasir/some/deep/route`);
  expect(res?.status()).toBe(200);
  expect(await res!.text()).toContain('<div id="root">');
  await expect(page.getByTestId('layar-login')).toBeVisible();
  expect(consoleErrors).toEqual([]);
});
