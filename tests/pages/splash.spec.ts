// The boot splash page in Chromium, served with the shell's policy (its inline script allowed by hash only)
// and driven through a stand-in `shellBridge` that records calls and delivers events the way the shell's does.
import { test, expect, type Page } from '@playwright/test';
import { createHash } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';

const SPLASH = readFileSync(resolve(import.meta.dirname, '..', '..', 'splash', 'splash.html'), 'utf8');
const ORIGIN = 'http://splash.test';

function policy(html: string): string {
  const hashes = [...html.matchAll(/<script(?![^>]*\bsrc=)[^>]*>([\s\S]*?)<\/script>/gi)].map(
    (m) => `'sha256-${createHash('sha256').update(m[1], 'utf8').digest('base64')}'`,
  );
  return [
    "default-src 'self'",
    ["script-src 'self' 'wasm-unsafe-eval'", ...hashes].join(' '),
    "style-src 'self' 'unsafe-inline'",
    "img-src 'self' data: blob: https:",
    "font-src 'self' data:",
    "connect-src 'self' ipc: http://ipc.localhost http://127.0.0.1:*",
    "frame-src 'self'",
  ].join('; ');
}

type Options = { bridge?: 'full' | 'none' | 'rejecting' };

async function open(page: Page, query = '', { bridge = 'full' }: Options = {}) {
  const errors: string[] = [];
  page.on('console', (m) => {
    if (m.type() === 'error') errors.push(m.text());
  });
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.setViewportSize({ width: 420, height: 260 });
  await page.route(`${ORIGIN}/**`, (route) =>
    route.fulfill({
      status: 200,
      contentType: 'text/html; charset=utf-8',
      headers: { 'content-security-policy': policy(SPLASH) },
      body: SPLASH,
    }),
  );
  if (bridge !== 'none') {
    await page.addInitScript((mode) => {
      const w = window as any;
      w.__calls = [];
      w.__listens = [];
      const handlers = new Map<string, Array<(e: unknown) => void>>();
      let seq = 0;
      w.__emit = (event: string, payload: unknown) => {
        for (const h of handlers.get(event) ?? []) h({ event, id: ++seq, payload });
      };
      w.shellBridge = {
        invoke(cmd: string, ...rest: unknown[]) {
          w.__calls.push({ cmd, argc: rest.length });
          return mode === 'rejecting' ? Promise.reject('Folder data tidak ditemukan.') : Promise.resolve(null);
        },
        async listen(event: string, handler: (e: unknown) => void) {
          w.__listens.push(event);
          handlers.set(event, [...(handlers.get(event) ?? []), handler]);
          return async () => {};
        },
      };
    }, bridge);
  }
  await page.goto(`${ORIGIN}/splash.html${query}`);
  if (bridge !== 'none') await expect.poll(() => page.evaluate(() => (window as any).__listens.length)).toBe(2);
  return errors;
}

const emit = (page: Page, event: string, payload?: unknown) =>
  page.evaluate(([e, p]) => (window as any).__emit(e, p), [event, payload] as const);

const status = (page: Page) => page.locator('#status');

test('starts with the product name, the moving bar and the first status line', async ({ page }) => {
  const errors = await open(page);
  await expect(page).toHaveTitle('Kovra PoS');
  await expect(page.getByRole('heading', { name: 'Kovra PoS' })).toBeVisible();
  await expect(status(page)).toHaveText('Memulai aplikasi…');
  await expect(page.locator('.track')).toBeVisible();
  await expect(page.getByRole('button', { name: 'Buka folder log' })).toBeHidden();
  await expect(page.getByText('Aplikasi berhenti sebelum siap.', { exact: false })).toBeHidden();
  // The policy admitted the inline script: it registered its listeners, boot-log first.
  expect(await page.evaluate(() => (window as any).__listens)).toEqual(['boot-log', 'boot-failed']);
  expect(errors).toEqual([]);
});

test('shows each boot-log line without its leading tag', async ({ page }) => {
  const errors = await open(page);
  const cases: Array<[unknown, string]> = [
    ['[boot] Menyiapkan database…', 'Menyiapkan database…'],
    ['[stderr] WARNING: port 3000 dipakai', 'WARNING: port 3000 dipakai'],
    ['[boot] Siap. http://127.0.0.1:3000', 'Siap. http://127.0.0.1:3000'],
    ['Membuka aplikasi…', 'Membuka aplikasi…'],
    ['[boot]   spasi di tepi  ', 'spasi di tepi'],
    ['[stderr] [boot] dua tanda', '[boot] dua tanda'],
  ];
  for (const [line, shown] of cases) {
    await emit(page, 'boot-log', line);
    await expect(status(page)).toHaveText(shown);
  }
  expect(errors).toEqual([]);
});

test('a blank line, a bare tag or a missing payload leaves the status unchanged', async ({ page }) => {
  await open(page);
  await emit(page, 'boot-log', '[boot] Migrasi 3/7');
  for (const blank of ['', '   ', '[boot]', '[boot] ', '[stderr]    ', null, undefined]) {
    await emit(page, 'boot-log', blank);
    await expect(status(page)).toHaveText('Migrasi 3/7');
  }
});

test('a very long line is cut on one line and the layout does not move', async ({ page }) => {
  await open(page);
  const heading = await page.getByRole('heading').boundingBox();
  await emit(page, 'boot-log', `[boot] ${'sangat panjang '.repeat(60)}akhir`);
  const box = await status(page).boundingBox();
  expect(box!.height).toBe(16);
  expect(box!.width).toBeLessThanOrEqual(340);
  const cut = await status(page).evaluate((el) => ({
    overflowing: el.scrollWidth > el.clientWidth,
    ellipsis: getComputedStyle(el).textOverflow,
    wrap: getComputedStyle(el).whiteSpace,
  }));
  expect(cut).toEqual({ overflowing: true, ellipsis: 'ellipsis', wrap: 'nowrap' });
  expect(await page.getByRole('heading').boundingBox()).toEqual(heading);
  expect(await page.evaluate(() => document.documentElement.scrollWidth <= innerWidth)).toBe(true);
});

async function expectFailed(page: Page) {
  await expect(page).toHaveTitle('Kovra PoS — berhenti');
  await expect(page.locator('body')).toHaveClass(/\bfailed\b/);
  await expect(page.locator('.track')).toBeHidden();
  await expect(page.getByRole('heading')).toHaveCSS('color', 'rgb(252, 165, 165)');
  await expect(page.getByText('Aplikasi berhenti sebelum siap. Catatan lengkapnya ada di folder log.')).toBeVisible();
  await expect(page.getByRole('button', { name: 'Buka folder log' })).toBeVisible();
  await expect(page.getByRole('button', { name: 'Tutup' })).toBeVisible();
  await expect(status(page)).toBeVisible();
}

test('boot-failed turns the page into the failure screen, once and for good', async ({ page }) => {
  const errors = await open(page);
  await emit(page, 'boot-log', '[stderr] FATAL: database tidak bisa dibuka');
  await emit(page, 'boot-failed');
  await expectFailed(page);
  await expect(status(page)).toHaveText('FATAL: database tidak bisa dibuka');
  const html = await page.locator('body').innerHTML();
  await emit(page, 'boot-failed');
  await expectFailed(page);
  expect(await page.locator('body').innerHTML()).toBe(html);
  // Later lines still reach the status line.
  await emit(page, 'boot-log', '[stderr] proses selesai');
  await expect(status(page)).toHaveText('proses selesai');
  await expectFailed(page);
  expect(errors).toEqual([]);
});

test('?failed=1 opens straight on the failure screen', async ({ page }) => {
  await open(page, '?failed=1');
  await expectFailed(page);
  await expect(status(page)).toHaveText('Memulai aplikasi…');
});

for (const query of ['?failed=true', '?failed=0', '?failed=', '?failed', '?failed=01', '?gagal=1']) {
  test(`${query} does not fail the page`, async ({ page }) => {
    await open(page, query);
    await expect(page).toHaveTitle('Kovra PoS');
    await expect(page.locator('body')).not.toHaveClass(/\bfailed\b/);
    await expect(page.locator('.track')).toBeVisible();
  });
}

test('the buttons call open_logs and quit_app without arguments', async ({ page }) => {
  const errors = await open(page, '?failed=1');
  await page.getByRole('button', { name: 'Buka folder log' }).click();
  await page.getByRole('button', { name: 'Tutup' }).click();
  expect(await page.evaluate(() => (window as any).__calls)).toEqual([
    { cmd: 'open_logs', argc: 0 },
    { cmd: 'quit_app', argc: 0 },
  ]);
  expect(errors).toEqual([]);
});

test('a refused or failing command shows nothing and raises nothing', async ({ page }) => {
  const errors = await open(page, '?failed=1', { bridge: 'rejecting' });
  const before = await page.locator('body').innerHTML();
  await page.getByRole('button', { name: 'Buka folder log' }).click();
  await page.getByRole('button', { name: 'Tutup' }).click();
  await page.waitForTimeout(100);
  expect(await page.evaluate(() => (window as any).__calls.length)).toBe(2);
  expect(await page.locator('body').innerHTML()).toBe(before);
  expect(errors).toEqual([]);
});

test('outside the shell the page stays static and quiet', async ({ page }) => {
  const errors = await open(page, '', { bridge: 'none' });
  await expect(status(page)).toHaveText('Memulai aplikasi…');
  const failed = await open(page, '?failed=1', { bridge: 'none' });
  await expectFailed(page);
  await page.getByRole('button', { name: 'Tutup' }).click();
  await page.getByRole('button', { name: 'Buka folder log' }).click();
  expect([...errors, ...failed]).toEqual([]);
});
