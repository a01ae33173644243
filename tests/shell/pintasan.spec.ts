// The frame's keys in the real shell (WebKitGTK) with real X key events, on the demo store: "?" typed in a field
// stays text and F1 opens the shortcut help; Ctrl+K lists the commands, again changes nothing, Escape closes;
// with the palette open F9 on the payment screen pays nothing, and without it pays.
import { expect } from '@playwright/test';
import { execFileSync } from 'node:child_process';
import { test as shellTest, type Shell } from '../lib/shell';
import { layarSendiri, type Layar } from '../lib/layar';
import { isiSesi, masukApi, type Sesi } from '../lib/jual';

let layarKini: Layar | null = null;
const test = shellTest.extend<{ layar: Layar }>({
  layar: async ({}, use) => {
    const l = await layarSendiri();
    layarKini = l;
    try {
      await use(l);
    } finally {
      layarKini = null;
      l.stop();
    }
  },
  launch: async ({ layar, launch }, use) => {
    const padaLayar = (o: any = {}) => ({ ...o, env: { ...o.env, DISPLAY: layar.display } });
    await use(Object.assign((o?: any) => launch(padaLayar(o)), { start: (o?: any) => launch.start(padaLayar(o)) }));
  },
});

const xdo = (...a: string[]) => execFileSync('xdotool', a, { encoding: 'utf8', env: { ...process.env, DISPLAY: layarKini?.display ?? process.env.DISPLAY } }).trim();
function fokusJendela(shell: Shell): void {
  for (let coba = 1; ; coba++) {
    try {
      const ids = xdo('search', '--onlyvisible', '--pid', String(shell.proc.pid)).split('\n').filter(Boolean);
      const luas = (id: string) => {
        const g = /Geometry: (\d+)x(\d+)/.exec(xdo('getwindowgeometry', id));
        return g ? Number(g[1]) * Number(g[2]) : 0;
      };
      xdo('windowfocus', '--sync', ids.sort((a, b) => luas(b) - luas(a))[0]!);
      return;
    } catch (e) {
      if (coba >= 5 || !/BadWindow/.test(String((e as { stderr?: unknown }).stderr ?? e))) throw e;
      execFileSync('sleep', ['0.2']);
    }
  }
}
const tombol = (...k: string[]) => xdo('key', '--delay', '30', ...k);
const js = (shell: Shell, kode: string) => shell.evaluate('main', kode);
const tunggu = (shell: Shell, kode: string, apa: string, ms = 60_000) => shell.until(() => js(shell, kode).catch(() => null), (v) => Boolean(v), apa, ms);
const dialog = (nama: string) => `[...document.querySelectorAll('[role="dialog"]')].filter((d) => d.getAttribute('aria-label') === ${JSON.stringify(nama)})`;

async function bukaDemo(launch: (o: any) => Promise<Shell>) {
  const shell = await launch({ env: { QIRO_SEED_DEMO: '1', QIRO_TEST_CONTROL: '1' } });
  const w = await shell.until(() => shell.window('main'), (w) => !!w && w.visible && /^http:\/\/127\.0\.0\.1:\d+\//.test(w.url), 'main window');
  const server = { url: new URL(w.url).origin };
  const m = await shell.until(async () => /kata sandi: (\S+)/.exec(shell.stderr), (m) => m !== null, 'demo password on the console');
  const sesi: Sesi = await masukApi(server, 'demo@kovra.local', m![1]!);
  await shell.waitFor((e) => e.kind === 'page-loaded' && e.label === 'main', 'main page loaded');
  await tunggu(shell, `return location.pathname.endsWith('/onboarding')`, 'the intro of a new device');
  await js(shell, `for (const [k, v] of Object.entries(${JSON.stringify(isiSesi(sesi))})) localStorage.setItem(k, v);
    window.__lama = true; location.reload(); return true`).catch(() => null);
  await tunggu(shell, 'return !window.__lama && Boolean(window.__kovraAkar?.useAuthStore.getState().isAuthenticated)', 'signed in');
  await js(shell, `window.__kovraAkar.router.navigate('/(app)/kasir'); return true`);
  await tunggu(shell, `return document.querySelectorAll('[data-testid^="produk-"]').length > 0`, 'product grid');
  return { shell, server };
}

test('shortcut help, the palette and the payment key muted under it, by real keys in WebKitGTK', async ({ launch }) => {
  test.setTimeout(180_000);
  const { shell } = await bukaDemo(launch);
  fokusJendela(shell);
  await tunggu(shell, `return document.activeElement?.getAttribute('data-testid') === 'cari-kasir'`, 'search field focused');

  xdo('type', '--delay', '40', 'a?b');
  await tunggu(shell, `return document.activeElement?.value === 'a?b'`, '"?" typed as text');
  expect(await js(shell, `return ${dialog('Pintasan keyboard')}.length`)).toBe(0);
  tombol('F1');
  await tunggu(shell, `return ${dialog('Pintasan keyboard')}.length === 1`, 'shortcut help');
  tombol('Escape');
  await tunggu(shell, `return ${dialog('Pintasan keyboard')}.length === 0`, 'help closed');

  tombol('ctrl+k');
  await tunggu(shell, `return ${dialog('Palet perintah')}.length === 1 && document.activeElement?.getAttribute('data-testid') === 'palet-cari'`, 'palette with its search focused');
  const baris = `return [...document.querySelectorAll('[data-testid^="palet-baris-"]')].map((b) => b.querySelector('[data-testid="palet-label"]').textContent)`;
  await tunggu(shell, `${baris.replace('return ', 'const b = ')}; return b.length === 12 && b[0] === 'Beranda'`, '12 rows, Beranda first');
  tombol('ctrl+k');
  await new Promise((r) => setTimeout(r, 400));
  expect(await js(shell, `return ${dialog('Palet perintah')}.length`)).toBe(1);
  expect((await js(shell, baris)).length).toBe(12);
  xdo('type', '--delay', '40', 'riwa');
  await tunggu(shell, `${baris.replace('return ', 'const b = ')}; return b[0] === 'Riwayat'`, '"riwa" ranks Riwayat first');
  tombol('Escape');
  await tunggu(shell, `return ${dialog('Palet perintah')}.length === 0`, 'palette closed');

  // A line in the cart, to payment, the exact amount; F9 under the palette pays nothing.
  await js(shell, `window.__kovraAkar.router.setParams({ cari: 'BRG003', t: '1' }); return true`);
  await tunggu(shell, `return !!document.querySelector('[data-testid="produk-BRG003"]')`, 'a product found');
  await js(shell, `document.querySelector('[data-testid="produk-BRG003"]').click(); return true`);
  await tunggu(shell, `return window.__kovraAkar.useCartStore.getState().items.length === 1`, 'a line in the cart');
  fokusJendela(shell);
  tombol('F4');
  await tunggu(shell, `return document.activeElement?.getAttribute('aria-label') === 'Jumlah bayar'`, 'payment, amount focused');
  tombol('Return');
  tombol('ctrl+k');
  await tunggu(shell, `return ${dialog('Palet perintah')}.length === 1`, 'palette over payment');
  tombol('F9');
  await new Promise((r) => setTimeout(r, 800));
  expect(await js(shell, `return (await window.__kovraAkar.db.getAllTransactions({})).length`)).toBe(0);
  expect(await js(shell, `return !!document.querySelector('[data-testid="dialog-sukses"]')?.getClientRects().length`)).toBe(false);
  tombol('Escape');
  await tunggu(shell, `return ${dialog('Palet perintah')}.length === 0`, 'palette closed over payment');
  tombol('F9');
  await tunggu(shell, `return (await window.__kovraAkar.db.getAllTransactions({})).length === 1`, 'F9 pays once the palette is closed');
});
