// Reports and the cash drawer in the real shell (WebKitGTK) on the demo store: the counter-sales report and the
// profit and loss exported as XLSX and PDF land in the download folder byte for byte as the stand-in answered
// them; the drawer is opened, records a movement, and closes 5,000 short after its question.
import { expect } from '@playwright/test';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { test, type Shell } from '../lib/shell';
import { type Sesi } from '../lib/jual';
import { masukDemoShell } from '../lib/masuk-shell';
import { LEBAR_POTRET, TEMA_POTRET, potretShell, ukurShell } from '../lib/shots';
import { gantiTemaShell } from '../lib/tema';
import { teksPdf } from '../lib/berkas-uji';
import { addFault, clearFaults } from '../lib/qiro';

const js = (shell: Shell, skrip: string) => shell.evaluate('main', skrip);
async function tunggu(shell: Shell, skrip: string, apa: string, ms = 30_000) {
  await shell.until(() => js(shell, skrip).catch(() => false), (v) => v === true, apa, ms);
}
const ada = (id: string) => `return !!document.querySelector('[data-testid="${id}"]')`;
// Money is written with a no-break space; the texts here with a plain one.
const teks = (t: string) => `return document.body.innerText.replace(/\u00a0/g, ' ').includes(${JSON.stringify(t)})`;
const klikLabel = (label: string) =>
  `const b = [...document.querySelectorAll('[aria-label]')].filter((e) => e.getAttribute('aria-label') === ${JSON.stringify(label)} && e.offsetParent !== null).at(-1);
   if (!b) return false; setTimeout(() => b.click(), 20); return true`;
const klik = (id: string) => `const el = [...document.querySelectorAll('[data-testid="${id}"]')].find((e) => e.offsetParent !== null);
  if (!el) return false; el.click(); return true`;
const isi = (id: string, nilai: string) => `const el = [...document.querySelectorAll('[data-testid="${id}"]')].find((e) => e.offsetParent !== null);
  const set = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(el), 'value').set; set.call(el, ${JSON.stringify(nilai)});
  el.dispatchEvent(new Event('input', { bubbles: true })); return true`;
const bingkai = 'await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))); return true';

async function tekan(shell: Shell, label: string) {
  await shell.until(() => js(shell, klikLabel(label)), (v) => v === true, `button ${label}`);
}

async function keRute(shell: Shell, rute: string, siap: string) {
  await js(shell, `window.__kovraAkar.router.navigate(${JSON.stringify(rute)}); return true`);
  await tunggu(shell, ada(siap), rute);
}

/** `buka` runs after each theme change (it reloads the page), to open a sheet before the shots. */
async function potretSemua(shell: Shell, nama: string, siap: string, buka?: () => Promise<void>) {
  for (const tema of TEMA_POTRET) {
    await js(shell, 'window.__lama = true; return true');
    await gantiTemaShell(shell, tema);
    if (buka) await buka();
    await tunggu(shell, `return !window.__lama && !!document.querySelector('[data-testid="${siap}"]')`, `${nama} in ${tema}`);
    for (const lebar of LEBAR_POTRET) {
      await ukurShell(shell, lebar);
      await js(shell, bingkai);
      await js(shell, 'await new Promise((r) => setTimeout(r, 600)); return true');
      await potretShell(shell, `${nama}-${tema}-${lebar}`);
    }
  }
  await ukurShell(shell, 1280);
}

async function bukaDemo(launch: (o: any) => Promise<Shell>) {
  const shell = await launch({ env: { QIRO_SEED_DEMO: '1', QIRO_TEST_CONTROL: '1' } });
  return { shell, ...(await masukDemoShell(shell)) };
}

/** The last export request of the page to `path`, fetched again: the bytes the stand-in answers for it. */
async function halamanMinta(server: { url: string }, path: string): Promise<any[]> {
  return ((await (await fetch(`${server.url}/api/_test/requests?path=${encodeURIComponent(path)}&method=GET`)).json()).requests as any[]).filter(
    (x) => !String(x.headers['user-agent'] ?? '').startsWith('node'),
  );
}

async function asliTerakhir(server: { url: string }, sesi: Sesi, path: string, sebelum: number) {
  const r = (await halamanMinta(server, path)).slice(sebelum);
  if (r.length !== 1) throw new Error(`${r.length} new export requests`);
  const q = new URLSearchParams(r[0].query);
  const j = await (await fetch(`${server.url}${path}?${q}`, { headers: { authorization: `Bearer ${sesi.token}`, 'x-store-id': sesi.storeId } })).json();
  return { nama: j.fileName as string, bytes: Buffer.from(j.base64, 'base64') };
}

async function unduh(shell: Shell, server: { url: string }, sesi: Sesi, format: string, path: string) {
  const sebelum = (await halamanMinta(server, path)).length;
  await tekan(shell, 'Ekspor');
  await tekan(shell, `Buka ${format}`);
  const asli = await shell.until(async () => {
    try {
      const a = await asliTerakhir(server, sesi, path, sebelum);
      return (await js(shell, teks(`Berkas disimpan: ${a.nama}`))) ? a : null;
    } catch {
      return null;
    }
  }, (a) => a !== null, `download ${format}`);
  const file = join(shell.dir.home, 'Downloads', asli!.nama);
  expect(readFileSync(file).equals(asli!.bytes), `${format} bytes`).toBe(true);
  return { file, bytes: asli!.bytes };
}

test('reports exported from WebKitGTK land byte for byte; the drawer opened, moved and closed short', async ({ launch }) => {
  test.setTimeout(600_000);
  const { shell, server, sesi } = await bukaDemo(launch);
  await ukurShell(shell, 1280);
  const kini = new Date();
  const awal = `${kini.getFullYear()}-${String(kini.getMonth() + 1).padStart(2, '0')}-01`;
  const r = await fetch(`${server.url}/api/_test/report-sales`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ storeId: sesi.storeId, count: 60, start: awal, days: 1, total: 12500 }),
  });
  expect(r.status).toBe(200);

  await keRute(shell, '/(app)/report-view?kind=pos', 'kaki-laporan');
  await tunggu(shell, teks('gulir untuk memuat lagi'), 'first page with more to come');
  const xlsx = await unduh(shell, server, sesi, 'Excel (.xlsx)', '/api/mobile/reports/pos/export');
  const baris = await (async () => {
    const ExcelJS = (await import('exceljs')).default;
    const wb = new ExcelJS.Workbook();
    await wb.xlsx.load(xlsx.bytes as never);
    return wb.worksheets[0]!.rowCount;
  })();
  expect(baris).toBeGreaterThanOrEqual(61);
  const pdf = await unduh(shell, server, sesi, 'PDF', '/api/mobile/reports/pos/export');
  expect(teksPdf(pdf.file)).toMatch(/Laporan Kasir[\s\S]*Nota\s+Tanggal\s+Kasir/);
  await potretSemua(shell, 'laporan-pos', 'kaki-laporan');

  await keRute(shell, '/(app)/reports', 'kartu-laba-bersih');
  const lrx = await unduh(shell, server, sesi, 'Excel (.xlsx)', '/api/mobile/admin/reports/export');
  expect(lrx.bytes.subarray(0, 2).toString()).toBe('PK');
  const lrp = await unduh(shell, server, sesi, 'PDF', '/api/mobile/admin/reports/export');
  expect(teksPdf(lrp.file)).toMatch(/Laba Rugi[\s\S]*Laba Bersih/);
  await potretSemua(shell, 'laba-rugi', 'kartu-laba-bersih');

  // The drawer: open with 100,000, a deposit of 20,000, then counted 5,000 short.
  await keRute(shell, '/(app)/kas', 'kartu-buka-laci');
  await js(shell, isi('kas-modal', '100000'));
  await js(shell, klik('kas-buka'));
  await tunggu(shell, ada('kartu-laci-terbuka'), 'drawer open');
  await js(shell, isi('kas-nominal', '20000'));
  await js(shell, klik('kas-mutasi'));
  await tunggu(shell, teks('Mutasi kas dicatat.'), 'movement toast');
  await tunggu(shell, teks('Rp 80.000'), 'expected 80,000');
  await potretSemua(shell, 'kas-buka', 'kartu-laci-terbuka');
  await js(shell, isi('kas-fisik', '75000'));
  await js(shell, klik('kas-tutup'));
  await tunggu(shell, teks('Seharusnya Rp 80.000, dihitung Rp 75.000, selisih −Rp 5.000.'), 'close question');
  await tekan(shell, 'Tutup Laci');
  await tunggu(shell, teks('Laci ditutup — kurang Rp 5.000.'), 'closed short');
  await tunggu(shell, ada('kartu-buka-laci'), 'drawer closed');
  await potretSemua(shell, 'kas-tutup', 'kartu-buka-laci');
});

test('an expense written in WebKitGTK while the server cannot be reached waits in the queue and is recorded once', async ({ launch }) => {
  test.setTimeout(300_000);
  const { shell, server, sesi } = await bukaDemo(launch);
  await ukurShell(shell, 1280);
  const api = (path: string, body: unknown) =>
    fetch(`${server.url}${path}`, { method: 'POST', headers: { authorization: `Bearer ${sesi.token}`, 'x-store-id': sesi.storeId, 'content-type': 'application/json' }, body: JSON.stringify(body) });
  expect((await api('/api/mobile/expense-types', { intent: 'create', kode: '', nama: 'Listrik Toko' })).status).toBe(200);
  const dicatat = async () =>
    ((await (await fetch(`${server.url}/api/_test/writes`)).json()).expenses as any[]).filter((e) => e.storeId === sesi.storeId && e.nama === 'Token listrik');

  // The server is cut off for this path: the save waits on the device.
  await addFault(server, { path: '/api/mobile/admin/expenses', method: 'POST', mode: 'cut' });
  await keRute(shell, '/(app)/expenses', 'layar-biaya');
  await tekan(shell, 'Catat biaya baru');
  await tunggu(shell, ada('lembar-catat-biaya'), 'expense sheet');
  await js(shell, isi('biaya-nama', 'Token listrik'));
  await js(shell, klik('biaya-tipe'));
  await tunggu(shell, `const o = [...document.querySelectorAll('[role="option"]')].find((e) => e.innerText.trim() === 'Listrik Toko'); if (!o) return false; o.click(); return true`, 'type option');
  await js(shell, isi('biaya-nominal', '150000'));
  await tekan(shell, 'Simpan Biaya');
  await tunggu(shell, teks('Disimpan di perangkat — terkirim saat online'), 'queued toast');
  await tunggu(shell, teks('Biaya operasional · Token listrik · Rp 150.000'), 'queue card');
  expect(await dicatat()).toHaveLength(0);
  const [baris] = await js(shell, `return window.__kovraAkar.db.getTulisBelumBeres(['BIAYA'])`);
  await potretSemua(shell, 'biaya-antre', 'antrean-tulis');

  // Back: the resend records it once under the row's id, and the list shows it.
  await clearFaults(server);
  // Once the server is back a sync round may send it before the card's button is pressed; either way it is recorded once.
  await shell.until(async () => (await js(shell, klikLabel('Coba kirim lagi'))) === true || (await dicatat()).length > 0, (v) => v === true, 'resend');
  await shell.until(async () => (await dicatat()).length, (n) => n === 1, 'recorded');
  expect((await dicatat())[0].idempotencyKey).toBe(baris.id);
  await tunggu(shell, `return !document.querySelector('[data-testid="antrean-tulis"]')`, 'queue card gone');
  await tunggu(shell, `return !!document.querySelector('[data-testid="daftar-biaya"]') && document.querySelector('[data-testid="daftar-biaya"]').innerText.includes('Token listrik')`, 'listed');
  await js(shell, 'return window.__kovraAkar.sinkronkanSekarang?.() ?? true').catch(() => null);
  await js(shell, 'await new Promise((r) => setTimeout(r, 800)); return true');
  expect(await dicatat()).toHaveLength(1);
  await potretSemua(shell, 'biaya-daftar', 'daftar-biaya');
});

test('expense types, commissions and store analysis in WebKitGTK: their content and screenshots', async ({ launch }) => {
  test.setTimeout(400_000);
  const { shell, server, sesi } = await bukaDemo(launch);
  await ukurShell(shell, 1280);
  const kini = new Date();
  const hari = `${kini.getFullYear()}-${String(kini.getMonth() + 1).padStart(2, '0')}-01T10:00:00Z`;
  const rows = [
    { storeId: sesi.storeId, salesmanId: sesi.userId, nota: 'SL-101', jenis: 'LAPANGAN', nominal: 4000, createdAt: hari },
    { storeId: sesi.storeId, salesmanId: sesi.userId, nota: 'INV-102', jenis: 'RETAIL', nominal: 1000, createdAt: hari },
  ];
  expect((await fetch(`${server.url}/api/_test/commissions`, { method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify({ rows }) })).status).toBe(200);

  await keRute(shell, '/(app)/expense-types', 'layar-tipe-biaya');
  const bukaLembar = async () => {
    // Once the types are loaded (the sheet proposes the next code from them).
    await tunggu(shell, `return !window.__lama && /\\d+ tipe\\b/.test(document.body.innerText)`, 'types loaded');
    await tekan(shell, 'Tambah tipe');
    await tunggu(shell, `const el = document.querySelector('[data-testid="tipe-kode"]'); return !!el && /^TB\\d{3}$/.test(el.value)`, 'proposed code');
  };
  await bukaLembar();
  await potretSemua(shell, 'tipe-biaya-lembar', 'lembar-tipe-biaya', bukaLembar);

  await keRute(shell, '/(app)/komisi', 'layar-komisi');
  await tunggu(shell, teks('2 nota · diakru Rp 5.000 · belum tertagih Rp 5.000'), 'commission summary');
  await tunggu(shell, ada('nota-komisi-SL-101'), 'commission note');
  await potretSemua(shell, 'komisi', 'nota-komisi-SL-101');

  await keRute(shell, '/(app)/store-analysis', 'layar-analisis');
  await tunggu(shell, teks('72 / 100'), 'score');
  const lebar = await js(shell, `const e = document.querySelector('[data-testid="dimensi-stok"] [data-testid="batang-isi"]');
    return e.getBoundingClientRect().width / e.parentElement.getBoundingClientRect().width`);
  expect(lebar).toBeCloseTo(0.02, 2);
  await potretSemua(shell, 'analisis-toko', 'temuan-KRITIS');
});
