// The frame's keys in the real shell (WebKitGTK) with real X key events, on the demo store: "?" typed in a field
// stays text and F1 opens the shortcut help; Ctrl+K lists the commands, again changes nothing, Escape closes;
// with the palette open F9 on the payment screen pays nothing, and without it pays.
import { expect } from '@playwright/test';
import { type Shell } from '../lib/shell';
import { fokusJendela, test, tombol, xdo } from '../lib/layar-uji';
import { isiSesi, masukApi, type Sesi } from '../lib/jual';
import { masukHalamanShell } from '../lib/masuk-shell';
import { LEBAR_POTRET, TEMA_POTRET, potretShell, ukurShell } from '../lib/shots';


const js = (shell: Shell, kode: string) => shell.evaluate('main', kode);
const tunggu = (shell: Shell, kode: string, apa: string, ms = 60_000) => shell.until(() => js(shell, kode).catch(() => null), (v) => Boolean(v), apa, ms);
const dialog = (nama: string) => `[...document.querySelectorAll('[role="dialog"]')].filter((d) => d.getAttribute('aria-label') === ${JSON.stringify(nama)})`;

async function bukaDemo(launch: (o: any) => Promise<Shell>) {
  const shell = await launch({ env: { QIRO_SEED_DEMO: '1', QIRO_TEST_CONTROL: '1' } });
  const w = await shell.until(() => shell.window('main'), (w) => !!w && w.visible && /^http:\/\/127\.0\.0\.1:\d+\//.test(w.url), 'main window');
  const server = { url: new URL(w.url).origin };
  const m = await shell.until(async () => /kata sandi: (\S+)/.exec(shell.stderr), (m) => m !== null, 'demo password on the console');
  const sesi: Sesi = await masukApi(server, 'demo@kovra.local', m![1]!);
  await masukHalamanShell(shell, isiSesi(sesi));
  await js(shell, `window.__kovraAkar.router.navigate('/(app)/kasir'); return true`);
  await tunggu(shell, `return document.querySelectorAll('[data-testid^="produk-"]').length > 0`, 'product grid');
  return { shell, server, sesi };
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
  // Not shown: the dialog may be in the page already, built ahead and hidden (laid out, not drawn).
  expect(
    await js(shell, `const el = document.querySelector('[data-testid="dialog-sukses"]'); return !!el && el.getClientRects().length > 0 && getComputedStyle(el).visibility === 'visible'`),
  ).toBe(false);
  tombol('Escape');
  await tunggu(shell, `return ${dialog('Palet perintah')}.length === 0`, 'palette closed over payment');
  tombol('F9');
  await tunggu(shell, `return (await window.__kovraAkar.db.getAllTransactions({})).length === 1`, 'F9 pays once the palette is closed');
});

test('palette, shortcut help, a help sheet, notifications, tasks and the home header in WebKitGTK at every width, light and dark', async ({ launch }) => {
  test.setTimeout(480_000);
  const { shell, server, sesi } = await bukaDemo(launch);
  const uji = (path: string, body: unknown) =>
    fetch(`${server.url}/api/_test/${path}`, { method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify(body) });
  const jam = (h: number) => new Date(Date.now() - h * 3_600_000).toISOString();
  await uji('notifications', {
    storeId: sesi.storeId,
    items: [
      { category: 'STOK', severity: 'DANGER', title: 'Stok Roti Bakar tinggal 3', body: 'Di bawah stok minimum 5.', createdAt: jam(0.3) },
      { category: 'TRANSAKSI', severity: 'SUCCESS', title: '12 transaksi tersinkron', createdAt: jam(4) },
      { category: 'LAPORAN', severity: 'INFO', title: 'Laporan harian siap', createdAt: jam(27) },
    ],
  });
  const h = { authorization: `Bearer ${sesi.token}`, 'x-store-id': sesi.storeId, 'content-type': 'application/json' };
  for (const t of [{ title: 'Bayar tagihan listrik', dueDate: '2026-01-05' }, { title: 'Cek stok gula', description: 'Rak belakang', dueDate: '2099-12-31' }])
    await fetch(`${server.url}/api/mobile/tasks`, { method: 'POST', headers: h, body: JSON.stringify({ intent: 'buat', ...t }) });
  const jeda = (ms: number) => new Promise((r) => setTimeout(r, ms));
  const tampak = (sel: string) => `[...document.querySelectorAll('${sel}')].find((e) => e.getClientRects().length > 0 && !e.closest('[aria-hidden="true"]'))`;
  const ke = async (rute: string, id: string) => {
    await js(shell, `window.__kovraAkar.router.navigate('${rute}'); return true`);
    await tunggu(shell, `return !!${tampak(`[data-testid="${id}"]`)}`, id);
  };
  const lapisan = (l: string | null) => js(shell, `window.__kovraAkar.usePaletStore.getState().setLapisan(${JSON.stringify(l)}); return true`);
  for (const tema of TEMA_POTRET) {
    await js(shell, `window.__lama = true; localStorage.setItem('qiro_theme_mode', '${tema}'); location.reload(); return true`).catch(() => null);
    await tunggu(shell, 'return !window.__lama && Boolean(window.__kovraAkar?.useAuthStore.getState().isAuthenticated)', 'signed in again');
    for (const lebar of LEBAR_POTRET) {
      const nama = (x: string) => `pintasan-${x}-${lebar}-${tema}`;
      await ukurShell(shell, lebar);
      await ke('/(app)/', 'layar-beranda');
      await jeda(1_300);
      await potretShell(shell, nama('beranda-kepala'));
      await lapisan('palet');
      await tunggu(shell, `return ${dialog('Palet perintah')}.length === 1`, 'palette');
      await jeda(700);
      await potretShell(shell, nama('palet-kosong'));
      await lapisan('bantuan');
      await tunggu(shell, `return ${dialog('Pintasan keyboard')}.length === 1`, 'shortcut help');
      await jeda(700);
      await potretShell(shell, nama('bantuan'));
      await lapisan(null);
      await tunggu(shell, `return !document.querySelector('[aria-modal]')`, 'overlays closed');
      await js(shell, `${tampak('[data-testid="tombol-info"]')}.click(); return true`);
      await tunggu(shell, `return ${dialog('Beranda')}.length === 1`, 'help sheet');
      await jeda(700);
      await potretShell(shell, nama('info-beranda'));
      await js(shell, `${tampak('[data-testid="info-mengerti"]')}.click(); return true`);
      await tunggu(shell, `return !document.querySelector('[aria-modal]')`, 'help sheet closed');
      await ke('/(app)/notifications', 'layar-notifikasi');
      await tunggu(shell, `return !!${tampak('[data-testid^="notifikasi-"][role="button"]')}`, 'notifications');
      await jeda(1_000);
      await potretShell(shell, nama('notifikasi'));
      await ke('/(app)/tasks', 'layar-tugas');
      await tunggu(shell, `return !!${tampak('[data-testid^="tugas-"]')}`, 'tasks');
      await jeda(1_000);
      await potretShell(shell, nama('tugas'));
    }
  }
});
