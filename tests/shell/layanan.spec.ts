// Services in the real shell (WebKitGTK) on the demo store, with a private CUPS: a cash service sale of phone
// credit and a general service pulses the drawer at the capture queue, byte for byte, and its reprint masks the
// destination number and closes with the service receipt's lines.
import { expect } from '@playwright/test';
import { type Shell } from '../lib/shell';
import { test } from '../lib/layar-uji';
import { startCups, type PrivateCups } from '../cups/cups';
import { isiSesi, masukApi } from '../lib/jual';

let cupses: PrivateCups[] = [];
test.afterEach(() => {
  for (const c of cupses) c.stop();
  cupses = [];
});

const js = (shell: Shell, kode: string) => shell.evaluate('main', kode);
const tunggu = (shell: Shell, kode: string, apa: string, ms = 60_000) =>
  shell.until(() => js(shell, kode).catch(() => null), (v) => Boolean(v), apa, ms);
const ada = (id: string) => `return !!document.querySelector('[data-testid="${id}"]')`;

async function bukaDemo(launch: (o: any) => Promise<Shell>, cups: PrivateCups) {
  const shell = await launch({ env: { ...cups.env, QIRO_SEED_DEMO: '1', QIRO_TEST_CONTROL: '1' } });
  const w = await shell.until(() => shell.window('main'), (w) => !!w && w.visible && /^http:\/\/127\.0\.0\.1:\d+\//.test(w.url), 'main window');
  const server = { url: new URL(w.url).origin };
  const m = await shell.until(async () => /kata sandi: (\S+)/.exec(shell.stderr), (m) => m !== null, 'demo password on the console');
  const sesi = await masukApi(server, 'demo@kovra.local', m![1]!);
  const isi = { ...isiSesi(sesi), paired_printer_mac: 'Kasir', paired_printer_name: 'Kasir', paired_printer_width: '58mm' };
  await shell.waitFor((e) => e.kind === 'page-loaded' && e.label === 'main', 'main page loaded');
  await tunggu(shell, `return location.pathname.endsWith('/onboarding')`, 'the intro of a new device');
  await js(shell, `for (const [k, v] of Object.entries(${JSON.stringify(isi)})) localStorage.setItem(k, v);
    window.__lama = true; location.reload(); return true`).catch(() => null);
  await tunggu(shell, 'return !window.__lama && Boolean(window.__kovraAkar?.useAuthStore.getState().isAuthenticated)', 'signed in');
  return { shell, server };
}

test('a cash service sale pulses the drawer; its reprint masks the number and closes with the service lines', async ({ launch }) => {
  test.setTimeout(180_000);
  const cups = startCups(['--default', 'Kasir', 'Kasir']);
  cupses.push(cups);
  const { shell, server } = await bukaDemo(launch, cups);
  await js(shell, `window.__kovraAkar.router.navigate('/(app)/layanan-cart'); return true`);
  await tunggu(shell, ada('layar-keranjang-layanan'), 'service cart');
  await js(
    shell,
    `const s = window.__kovraAkar.useServiceCartStore.getState();
     s.addPulsa({ produkId: null, nama: 'Pulsa 10.000', nominal: 10000, modal: 10500, hargajual: 12000, nomor: '081234567890', provider: 'TELKOMSEL' });
     s.addManual({ jenis: 'JASA', produkId: null, nama: 'Laminating KTP', qty: 1, skalaQty: 1, nominalPokok: 0, modal: 1000, hargajual: 5000, fee: 0, feeMode: null, perluJadwal: false, order: null, tujuan: null, provider: null });
     return true`,
  );
  await tunggu(shell, `return document.querySelector('[data-testid="cart-total"]')?.textContent?.includes('17.000')`, 'cart total 17.000');
  await js(shell, `document.querySelector('[data-testid="catat-layanan"]').click(); return true`);

  // Cash with margin lines: the drawer opens, and only the pulse goes to the printer.
  const [laci] = await cups.waitJobs('Kasir', 1);
  expect([...laci!.data]).toEqual([0x1b, 0x70, 0x00, 0x19, 0xfa]);
  await tunggu(shell, ada('layar-detail-layanan'), 'the sale detail');
  await expect
    .poll(async () => ((await (await fetch(`${server.url}/api/_test/sales?kind=LAYANAN`)).json()).sales as any[]).map((s) => s.total), { timeout: 30_000 })
    .toEqual([17000]);

  await tunggu(shell, `return [...document.querySelectorAll('[role="button"]')].some((b) => b.textContent.trim() === 'Cetak Struk')`, 'reprint button');
  await js(shell, `[...document.querySelectorAll('[role="button"]')].find((b) => b.textContent.trim() === 'Cetak Struk').click(); return true`);
  const jobs = await cups.waitJobs('Kasir', 2);
  const struk = jobs[1]!.data.toString('latin1');
  expect(struk).toContain('0812****7890');
  expect(struk).not.toContain('081234567890');
  expect(struk).toContain('Laminating KTP');
  const baris = struk.split('\n').map((b) => b.trim());
  const i = baris.indexOf('Terima Kasih');
  expect(i).toBeGreaterThan(0);
  // The closing lines of a service receipt, wrapped at the 58 mm paper's 32 columns.
  expect(baris.slice(i + 1, i + 3)).toEqual(['Simpan struk ini sebagai bukti', 'transaksi']);
  // A reprint does not open the drawer again.
  expect(jobs[1]!.data.subarray(-5).equals(Buffer.from([0x1b, 0x70, 0x00, 0x19, 0xfa]))).toBe(false);
});
