// Downloads in the real shell (WebKitGTK): there is no browser to show them, so the shell saves each into
// the user's download folder under the offered name's last part, never over a file, and the page shows
// where it went; the page's save counts as done only once the file is written.
import { expect } from '@playwright/test';
import { existsSync, mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { makeHome, test, type Shell } from '../lib/shell';
import { LEBAR_POTRET, TEMA_POTRET, potretShell, ukurShell } from '../lib/shots';
import { gantiTemaShell } from '../lib/tema';
import { CSV_UJI, bacaCsv, bacaXlsx, teksPdf, xlsxUji } from '../lib/berkas-uji';

async function bukaHarness(shell: Shell, query = '') {
  await shell.waitFor((e) => e.kind === 'page-loaded' && e.label === 'main', 'main page');
  await shell.evaluate('main', `localStorage.setItem('kovra_uji', '1'); location.href = '/kasir/__uji-perkakas${query}'; return true`);
  await siap(shell);
}

async function siap(shell: Shell) {
  await shell.until(
    () => shell.evaluate('main', "return !!document.querySelector('[data-testid=\"uji-siap\"]')").catch(() => false),
    (v) => v === true,
    'toolkit harness',
  );
}

const klik = (label: string) =>
  `const b = [...document.querySelectorAll('[aria-label]')].find((e) => e.getAttribute('aria-label') === ${JSON.stringify(label)});
   if (!b) return false; setTimeout(() => b.click(), 20); return true`;

async function tekan(shell: Shell, label: string) {
  await shell.until(() => shell.evaluate('main', klik(label)), (v) => v === true, `button ${label}`);
}

async function ekspor(shell: Shell, format: string) {
  await tekan(shell, 'Ekspor');
  await tekan(shell, `Buka ${format}`);
}

const toast = (shell: Shell, teks: string) =>
  shell.until(() => shell.evaluate('main', `return document.body.innerText.includes(${JSON.stringify(teks)})`), (v) => v === true, `toast ${teks}`);

test('an export lands byte-exact in the download folder with its toast; a second one is numbered, the first kept', async ({ launch }) => {
  const shell = await launch();
  await bukaHarness(shell);
  const folder = join(shell.dir.home, 'Downloads');

  await ekspor(shell, 'CSV');
  await toast(shell, 'Berkas disimpan: lap-pos-.csv');
  const pertama = readFileSync(join(folder, 'lap-pos-.csv'));
  expect(pertama.equals(Buffer.from(CSV_UJI))).toBe(true);
  expect(bacaCsv(pertama)[2]).toEqual(['T-002', 'Kopi ☕ & "Roti"', '5000']);

  await ekspor(shell, 'CSV');
  await toast(shell, 'Berkas disimpan: lap-pos- (2).csv');
  expect(readFileSync(join(folder, 'lap-pos- (2).csv')).equals(Buffer.from(CSV_UJI))).toBe(true);
  expect(readFileSync(join(folder, 'lap-pos-.csv')).equals(pertama)).toBe(true);
  expect(readdirSync(folder).sort()).toEqual(['lap-pos- (2).csv', 'lap-pos-.csv']);
  const jurnal = (await shell.journal()).filter((e) => e.kind === 'download');
  expect(jurnal.map((e) => [e.window, e.ok, e.name])).toEqual([['main', true, 'lap-pos-.csv'], ['main', true, 'lap-pos- (2).csv']]);
});

test("the XDG download folder is used; an XLSX read back by a real reader; a link's folder part is dropped", async ({ launch }) => {
  const home = makeHome();
  mkdirSync(join(home.home, '.config'), { recursive: true });
  writeFileSync(join(home.home, '.config', 'user-dirs.dirs'), 'XDG_DOWNLOAD_DIR="$HOME/Unduhan"\n');
  const shell = await launch({ reuse: home });
  await bukaHarness(shell);
  const xlsx = await xlsxUji();
  const hasil = await shell.evaluate('main', `
    const p = window.__kovra.perkakas;
    return p.bagikanBinerSebagaiBerkas({ data: p.base64KeByte(${JSON.stringify(xlsx.toString('base64url'))}), namaBerkas: 'laporan/maret.xlsx',
      mimeType: 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet', dialogTitle: 'Laporan' });`);
  expect(hasil).toEqual({ ok: true, nama: 'laporan-maret.xlsx' });
  const saved = readFileSync(join(shell.dir.home, 'Unduhan', 'laporan-maret.xlsx'));
  expect(saved.equals(xlsx)).toBe(true);
  expect((await bacaXlsx(saved))[2]).toEqual(['Roti Bakar <Keju> & Co', 3, 60000]);
  expect(existsSync(join(shell.dir.home, 'Downloads'))).toBe(false);

  // A link that bypasses the page's own naming still cannot reach outside the folder.
  const teks = await shell.evaluate('main', `
    return new Promise((ok) => {
      window.addEventListener('kovra-unduhan', (e) => ok(JSON.parse(e.detail)), { once: true });
      const a = document.createElement('a');
      a.href = URL.createObjectURL(new Blob(['isi'], { type: 'text/plain' }));
      a.download = '../../keluar.txt';
      document.body.appendChild(a); a.click(); a.remove();
    });`);
  expect(teks).toMatchObject({ ok: true, pesan: '' });
  expect(readdirSync(join(shell.dir.home, 'Unduhan'))).toContain(teks.nama);
  expect(teks.nama).not.toContain('/');
  expect(existsSync(join(shell.dir.root, 'keluar.txt'))).toBe(false);
  expect(existsSync(join(shell.dir.home, 'keluar.txt'))).toBe(false);

  // The text variant lands as UTF-8.
  expect(await shell.evaluate('main', `return window.__kovra.perkakas.bagikanTeksSebagaiBerkas({ teks: 'Kopi ☕;5000\\n', namaBerkas: 'catatan.csv', mimeType: 'text/csv' })`))
    .toEqual({ ok: true, nama: 'catatan.csv' });
  expect(readFileSync(join(shell.dir.home, 'Unduhan', 'catatan.csv'), 'utf8')).toBe('Kopi ☕;5000\n');
});

test('two saves at once under one name get one file each, with their own names; a 4 MiB file lands whole', async ({ launch }) => {
  const shell = await launch();
  await bukaHarness(shell);
  const folder = join(shell.dir.home, 'Downloads');
  const dua = await shell.evaluate('main', `
    const p = window.__kovra.perkakas;
    return Promise.all(['satu', 'dua'].map((teks) => p.bagikanTeksSebagaiBerkas({ teks, namaBerkas: 'rekap.txt', mimeType: 'text/plain' })));`);
  expect(dua.map((h: any) => h.ok), JSON.stringify([dua, (await shell.journal()).filter((e) => e.kind === 'download')])).toEqual([true, true]);
  const nama = dua.map((h: any) => h.nama).sort();
  expect(nama).toEqual(['rekap (2).txt', 'rekap.txt']);
  expect(dua.map((h: any) => readFileSync(join(folder, h.nama), 'utf8'))).toEqual(['satu', 'dua']);

  // Every byte value, in a file far larger than one read of the blob.
  const besar = Buffer.alloc(4 * 1024 * 1024);
  for (let i = 0; i < besar.length; i++) besar[i] = (i * 2654435761) >>> 24;
  const h = await shell.evaluate('main', `
    const b = new Uint8Array(${besar.length});
    for (let i = 0; i < b.length; i++) b[i] = Math.imul(i, 2654435761) >>> 24;
    return window.__kovra.perkakas.bagikanBinerSebagaiBerkas({ data: b, namaBerkas: 'cadangan.bin', mimeType: 'application/octet-stream', dialogTitle: 'Cadangan' });`);
  expect(h).toEqual({ ok: true, nama: 'cadangan.bin' });
  expect(readFileSync(join(folder, 'cadangan.bin')).equals(besar)).toBe(true);
});

test('a download folder that cannot be made fails the save with an error toast; nothing claims success', async ({ launch }) => {
  const home = makeHome();
  mkdirSync(join(home.home, '.config'), { recursive: true });
  // The download folder's place is taken by a file.
  writeFileSync(join(home.home, 'bukan-folder'), 'x');
  writeFileSync(join(home.home, '.config', 'user-dirs.dirs'), 'XDG_DOWNLOAD_DIR="$HOME/bukan-folder/Unduhan"\n');
  const shell = await launch({ reuse: home });
  await bukaHarness(shell);
  await ekspor(shell, 'CSV');
  await toast(shell, 'Gagal menyimpan berkas: ');
  expect(await shell.evaluate('main', 'return document.body.innerText.includes("Berkas disimpan")')).toBe(false);
  const [d] = (await shell.journal()).filter((e) => e.kind === 'download');
  expect(d).toMatchObject({ window: 'main', ok: false });
  expect(d.error).toContain('tidak bisa dibuat');
});

test('"Bagikan PDF" of a table document without rows goes to the dialog\'s file printer; the PDF shows the title and "Tidak ada data."', async ({ launch }) => {
  const shell = await launch();
  await bukaHarness(shell, '?kosong=1');
  const since = (await shell.journal()).at(-1)!.seq;
  await tekan(shell, 'Bagikan PDF');
  await shell.waitFor((e) => e.seq > since && e.kind === 'print-dialog' && e.window === 'main', 'print dialog');
  await shell.until(() => shell.control('print-dialog', { op: 'list' }), (v) => v.length === 1, 'dialog listed');
  const pdf = join(shell.dir.root, 'laporan.pdf');
  await shell.until(() => shell.control('print-dialog', { op: 'pdf', path: pdf }), (v) => v.printed === true, 'file printer chosen');
  await shell.waitFor((e) => e.seq > since && e.kind === 'print-done', 'print job done');
  await shell.until(async () => existsSync(pdf) && readFileSync(pdf).length > 0, (v) => v, 'PDF written');
  const teks = teksPdf(pdf);
  expect(teks).toContain('Laporan Penjualan');
  expect(teks).toContain('Tidak ada data.');
  expect(teks).toContain('Warung Sari & Putra');
  expect(teks).not.toContain('Bagikan PDF');
});

test('screenshots in the shell: the report at every width, light and dark, with the export and filter sheets', async ({ launch }) => {
  test.setTimeout(180_000);
  const shell = await launch();
  await bukaHarness(shell);
  for (const tema of TEMA_POTRET) {
    await gantiTemaShell(shell, tema);
    await siap(shell);
    for (const lebar of LEBAR_POTRET) {
      await ukurShell(shell, lebar);
      await new Promise((r) => setTimeout(r, 400));
      await potretShell(shell, `perkakas-laporan-${tema}-${lebar}`);
      await tekan(shell, 'Ekspor');
      await toast(shell, 'Laporan Penjualan — pilih jenis berkas');
      await new Promise((r) => setTimeout(r, 400));
      await potretShell(shell, `perkakas-ekspor-${tema}-${lebar}`);
      await tekan(shell, 'Tutup Ekspor laporan');
      await shell.until(() => shell.evaluate('main', 'return document.body.innerText.includes("pilih jenis berkas")'), (v) => v === false, 'sheet closed');
      await tekan(shell, 'Filter, 0 filter aktif');
      await toast(shell, '7 hari terakhir');
      await new Promise((r) => setTimeout(r, 400));
      await potretShell(shell, `perkakas-filter-${tema}-${lebar}`);
      await tekan(shell, 'Tutup Filter');
      await shell.until(() => shell.evaluate('main', 'return document.body.innerText.includes("7 hari terakhir")'), (v) => v === false, 'filter sheet closed');
    }
  }
});
