// The printer settings screen in the real shell over a private CUPS: it lists the queues, choosing one saves
// it, and the test print arrives byte for byte as the page built it; the drawer job is the pulse alone.
// Screenshots of the screen and of the receipt preview in WebKitGTK.
import { expect } from '@playwright/test';
import { test, type Shell } from '../lib/shell';
import { startCups, type PrivateCups } from '../cups/cups';
import { LEBAR_POTRET, TEMA_POTRET, potretShell, ukurShell } from '../lib/shots';
import { gantiTemaShell } from '../lib/tema';
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { LOGO_JS } from '../lib/logo';

const LEBAR = LEBAR_POTRET.filter((w) => w !== 1440);

let cupses: PrivateCups[] = [];
test.afterEach(() => {
  for (const c of cupses) c.stop();
  cupses = [];
});

const ada = (testId: string) => `return !!document.querySelector('[data-testid="${testId}"]')`;
const klik = (label: string) => `document.querySelector('[aria-label="${label}"]').click(); return true`;
const teksHalaman = 'return document.body.innerText';

async function tunggu(shell: Shell, skrip: string, apa: string) {
  await shell.until(() => shell.evaluate('main', skrip).catch(() => false), (v) => v === true, apa);
}

// The old page is marked before it goes, so a wait never answers from the page being left.
const halamanBaru = (testId: string) => `return !window.__halamanLama && !!document.querySelector('[data-testid="${testId}"]')`;
const bingkaiDigambar = 'await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))); return true';

async function buka(shell: Shell, jalur: string, siap: string) {
  await shell.evaluate('main', `window.__halamanLama = true; localStorage.setItem('kovra_uji', '1'); location.href = ${JSON.stringify(jalur)}; return true`);
  await tunggu(shell, halamanBaru(siap), jalur);
}

async function potretSemua(shell: Shell, nama: string, siap: string) {
  for (const tema of TEMA_POTRET) {
    await shell.evaluate('main', 'window.__halamanLama = true; return true');
    await gantiTemaShell(shell, tema);
    await tunggu(shell, halamanBaru(siap), `${nama} in ${tema}`);
    for (const lebar of LEBAR) {
      await ukurShell(shell, lebar);
      await shell.evaluate('main', bingkaiDigambar);
      await potretShell(shell, `${nama}-${tema}-${lebar}`);
    }
  }
}

test('choose a CUPS queue, test print byte-exact, drawer pulse; screenshots', async ({ launch }) => {
  test.setTimeout(180_000);
  const cups = startCups(['--default', 'Dapur', 'Kasir', 'Dapur']);
  cupses.push(cups);
  const shell = await launch({ env: cups.env });
  await shell.waitFor((e) => e.kind === 'page-loaded' && e.label === 'main', 'main page');
  await buka(shell, '/kasir/__uji-cetak?layar=printer', 'layar-pengaturan-printer');
  expect(await shell.evaluate('main', teksHalaman)).toContain(
    'Printer dipasang lewat Pengaturan Windows. Setelah terpasang, tekan “Pindai Printer Terpasang” untuk memilihnya di sini.',
  );
  await potretSemua(shell, 'pengaturan-printer-kosong', 'printer-kosong');

  await shell.evaluate('main', klik('Pindai Printer Terpasang'));
  await tunggu(shell, ada('daftar-printer'), 'printer list');
  expect(await shell.evaluate('main', `return [...document.querySelectorAll('[data-testid="daftar-printer"] [role="button"]')].map((b) => b.getAttribute('aria-label'))`))
    .toEqual(['Pilih printer Dapur', 'Pilih printer Kasir']);
  await shell.evaluate('main', klik('Pilih printer Kasir'));
  await tunggu(shell, ada('printer-terhubung'), 'saved printer card');
  expect(await shell.evaluate('main', teksHalaman)).toContain('Terhubung ke Kasir');
  expect(await shell.evaluate('main', `
    const kv = window.__kovra.kv;
    return [await kv.ambilAman('paired_printer_mac'), await kv.ambilAman('paired_printer_name')];`)).toEqual(['Kasir', 'Kasir']);

  await shell.evaluate('main', klik('Test Print'));
  const [job] = await cups.waitJobs('Kasir', 1);
  expect(cups.jobs('Dapur')).toHaveLength(0);
  expect(await shell.until(() => shell.evaluate('main', teksHalaman), (t) => t.includes('Struk uji coba terkirim ke printer'), 'success toast'))
    .toContain('Struk uji coba terkirim ke printer');
  // The time the page stamped, read back from the slip, rebuilds the same bytes in the page.
  const m = /(\d\d)\/(\d\d)\/(\d{4}) +(\d\d):(\d\d):(\d\d)\n/.exec(job.data.toString('latin1'))!;
  expect(m).toBeTruthy();
  const harap: number[] = await shell.evaluate('main', `
    const c = window.__kovra.cetak;
    const waktu = new Date(${m[3]}, ${Number(m[2]) - 1}, ${Number(m[1])}, ${Number(m[4])}, ${Number(m[5])}, ${Number(m[6])});
    return Array.from(c.jobStruk(c.buildReceiptText(c.TOKO_UJI, c.transaksiUji(waktu), c.BARIS_UJI, '58mm')));`);
  expect([...job.data]).toEqual(harap);
  expect(job.data.toString('latin1')).toContain('TOKO CONTOH KOVRA');
  expect(job.data.toString('latin1')).toContain('Koneksi Sukses!');

  expect(await shell.evaluate('main', 'return await window.__kovra.cetak.printerService.openCashDrawer()')).toEqual({ ok: true });
  const jobs = await cups.waitJobs('Kasir', 2);
  expect([...jobs[1].data]).toEqual([0x1b, 0x70, 0x00, 0x19, 0xfa]);

  // With the logo switch on: the stored logo is rastered by WebKitGTK's own scaler and printed first.
  const dicetak = async (logoJs: string) => {
    const n = cups.jobs('Kasir').length;
    const teks: number[] = await shell.evaluate('main', `
      const { cetak, db, kv } = window.__kovra;
      await kv.simpanAman('print_logo_enabled', '1');
      const url = ${logoJs};
      await db.setSyncMeta('receipt_logo_base64', url.slice(url.indexOf(',') + 1));
      const t = cetak.transaksiUji(new Date(2026, 11, 16, 10, 4, 5));
      const r = await cetak.printerService.printSavedReceipt(cetak.TOKO_UJI, t, cetak.BARIS_UJI);
      if (!r.ok) throw new Error(r.message);
      return Array.from(cetak.jobStruk(cetak.buildReceiptText(cetak.TOKO_UJI, t, cetak.BARIS_UJI, '58mm')));`);
    const jobs = await cups.waitJobs('Kasir', n + 1);
    return { job: jobs[n].data, tanpaLogo: Buffer.from(teks) };
  };
  const logo = await dicetak(LOGO_JS);
  const emas = readFileSync(resolve(import.meta.dirname, '../../kasir/features/cetak/golden/logo-300x150-128.bin'));
  const awal = 8; // ESC @, ESC t 0, ESC a 1
  expect([...logo.job.subarray(awal, awal + 8)]).toEqual([0x1d, 0x76, 0x30, 0x00, 0x10, 0x00, 0x40, 0x00]);
  const raster = logo.job.subarray(awal, awal + emas.length);
  let beda = 0;
  for (let i = 8; i < emas.length; i++) for (let b = raster[i] ^ emas[i]; b; b &= b - 1) beda++;
  test.info().annotations.push({ type: 'raster', description: `WebKitGTK: ${beda} of ${(emas.length - 8) * 8} dots differ from the Chromium golden` });
  expect(beda).toBeLessThan((emas.length - 8) * 8 * 0.02);
  expect(Buffer.concat([logo.job.subarray(0, awal), logo.job.subarray(awal + emas.length + 1)]).equals(logo.tanpaLogo)).toBe(true);
  // 601 dots tall at 128 wide: left out, the receipt still prints.
  const tinggi = await dicetak(`(() => { const k = document.createElement('canvas'); k.width = 128; k.height = 601; return k.toDataURL('image/png'); })()`);
  expect(tinggi.job.equals(tinggi.tanpaLogo)).toBe(true);

  await potretSemua(shell, 'pengaturan-printer-tersimpan', 'printer-terhubung');
  await buka(shell, '/kasir/__uji-cetak', 'uji-pratinjau');
  await potretSemua(shell, 'pratinjau-struk', 'uji-pratinjau');
});
