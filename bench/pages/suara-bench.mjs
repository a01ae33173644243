#!/usr/bin/env node
// Voice benchmark, in Chromium and in the shell's WebKitGTK:
//   cocok        `cocokkanPerintah` over 120 screens, 60 screen-map elements and 20 screen actions, per utterance
//   hasil        stop -> result: a 2 s WebM recording (espeak-ng) sent from the page to the stand-in, heard, matched
// and in the stand-in itself (engine-independent):
//   transkripsi  one transcription of 5 s of speech (server time seen by the client over loopback)
// Median and p95 per measure. Needs the program folder:  BUILD_DIR=/work/main/build node bench/pages/suara-bench.mjs [chromium|webkitgtk|all]
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { bukaShell, denganChromium, jalankan, jalankanDiHalaman, root } from './bersama.mjs';

const N = Number(process.env.N_SUARA ?? 200);
const N_REKAM = Number(process.env.N_REKAM ?? 20);
const stat = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return { median_ms: +s[s.length >> 1].toFixed(2), p95_ms: +s[Math.min(s.length - 1, Math.floor(s.length * 0.95))].toFixed(2), n: s.length };
};

// The command engine as one script for the page.
const MESIN = execFileSync(join(root, 'kasir/node_modules/.bin/esbuild'), [
  join(root, 'kasir/lib/suara/index.ts'), '--bundle', '--format=iife', '--global-name=MesinSuara', `--alias:@=${join(root, 'kasir')}`,
], { encoding: 'utf8' });

const dir = mkdtempSync(join(tmpdir(), 'bench-suara-'));
function rekaman(nama, teks, detik) {
  const wav = join(dir, `${nama}.wav`);
  const webm = join(dir, `${nama}.webm`);
  execFileSync('espeak-ng', ['-v', 'id', '-w', wav, teks]);
  execFileSync('ffmpeg', ['-loglevel', 'error', '-y', '-i', wav, '-af', `apad=whole_dur=${detik}`, '-ar', '48000', '-c:a', 'libopus', '-b:a', '32k', webm]);
  return readFileSync(webm).toString('base64');
}
const DUA_DETIK = rekaman('dua', 'tambah dua kopi susu', 2);
const LIMA_DETIK = rekaman('lima', 'buka kasir lalu tambah dua kopi susu lalu bayar tunai lalu buka laporan penjualan', 5);

async function kirim(url, path, body, headers = {}) {
  const r = await fetch(url + path, { method: 'POST', headers: { 'content-type': 'application/json', ...headers }, body: JSON.stringify(body) });
  if (!r.ok) throw new Error(`${path} ${r.status} ${await r.text()}`);
  return r.json();
}
async function tokoBench(url) {
  const n = Date.now().toString(36);
  const s = await kirim(url, '/api/_test/seed', {
    users: [{ email: `o-${n}@bench.id`, password: 'pemilik-123', name: 'Pemilik' }],
    stores: [{ name: 'Toko Bench', slug: `bench-suara-${n}`, owner: `o-${n}@bench.id`, products: [{ kode: 'KS', nama: 'Kopi Susu', hargajual: 18000, hargabeli: 9000, sisa: 9 }] }],
  });
  return { authorization: `Bearer ${s.users[0].token}`, 'x-store-id': s.stores[0].id };
}

// In the page: the corpus and the timing of the matcher; then the stop -> result road over fetch.
const UKUR_COCOK = (n) => `
  const M = window.MesinSuara;
  const layar = Array.from({ length: 120 }, (_, i) => ({ key: 'l' + i, label: ['Laporan', 'Stok', 'Data', 'Riwayat', 'Biaya', 'Pelanggan'][i % 6] + ' ' + ['Harian', 'Gudang', 'Barang', 'Kasir', 'Toko', 'Sales', 'Retur', 'Mutasi', 'Supplier', 'Aset'][Math.floor(i / 6) % 10] + ' ' + i, route: '/l' + i }));
  const elemen = Array.from({ length: 60 }, (_, i) => ({ id: 'el-' + i, peran: ['tombol', 'baris', 'chip', 'isian', 'produk', 'sakelar'][i % 6], label: ['Simpan', 'Kopi Susu', 'Teh Manis', 'Harga', 'Diskon', 'Pajak'][i % 6] + ' ' + i, kelas: 'aman', jalankan: () => {} }));
  const aksi = Array.from({ length: 20 }, (_, i) => ({ kunci: 'a' + i, label: 'Aksi ' + i, frasa: ['jalankan aksi ' + i, 'aksi nomor ' + i], jalankan: () => {} }));
  const ucapan = ['buka laporan harian', 'tambah dua kopi susu', 'tekan simpan 12', 'isi harga jadi dua belas ribu', 'jalankan aksi 7', 'cari teh manis', 'pilih yang kedua', 'nyalakan pajak', 'berapa stok gula', 'kembali'];
  const ms = [];
  for (let i = 0; i < ${n}; i++) {
    const t = performance.now();
    M.cocokkanPerintah(ucapan[i % ucapan.length], { layar, aksi, elemen, keadaan: {} });
    ms.push(performance.now() - t);
  }
  return ms;`;
const UKUR_HASIL = (url, h, b64, n) => `
  const M = window.MesinSuara;
  const layar = [{ key: 'kasir', label: 'Kasir', route: '/kasir' }];
  const elemen = [{ id: 'p1', peran: 'produk', label: 'Kopi Susu', kelas: 'aman', jalankan: () => {} }];
  const ms = [];
  for (let i = 0; i < ${n}; i++) {
    const t = performance.now();
    const r = await fetch(${JSON.stringify(url)} + '/api/ai/suara/transkripsi', { method: 'POST', headers: ${JSON.stringify({ 'content-type': 'application/json', ...h })}, body: JSON.stringify({ audioBase64: ${JSON.stringify(b64)}, mimetype: 'audio/webm' }) });
    const j = await r.json();
    const hasil = M.cocokkanPerintah(j.teks ?? '', { layar, elemen });
    ms.push(performance.now() - t);
    if (i === 0) window.__terdengar = [j.teks, hasil.jenis];
  }
  return { ms, terdengar: window.__terdengar };`;

async function transkripsi(url, h) {
  const ms = [];
  let teks = '';
  for (let i = 0; i < N_REKAM; i++) {
    const t = performance.now();
    teks = (await kirim(url, '/api/ai/suara/transkripsi', { audioBase64: LIMA_DETIK, mimetype: 'audio/webm' }, h)).teks;
    ms.push(performance.now() - t);
  }
  return { ...stat(ms.slice(1)), terdengar: teks };
}

await jalankan(
  {
    chromium: () =>
      denganChromium({ awalan: 'bench-suara-', env: { QIRO_TEST_CONTROL: '1' } }, async ({ url, browser }) => {
        const h = await tokoBench(url);
        const page = await (await browser.newContext()).newPage();
        await page.goto(url + '/api/health');
        await page.addScriptTag({ content: MESIN });
        const cocok = stat(await jalankanDiHalaman(page, UKUR_COCOK(N)));
        const r = await jalankanDiHalaman(page, UKUR_HASIL(url, h, DUA_DETIK, N_REKAM));
        return { cocok, hasil: { ...stat(r.ms.slice(1)), terdengar: r.terdengar }, transkripsi_5s: await transkripsi(url, h) };
      }),
    webkitgtk: async () => {
      const s = await bukaShell({ awalan: 'bench-suara-shell-', env: { QIRO_TEST_CONTROL: '1' } });
      try {
        const h = await tokoBench(s.url);
        await s.ev(`${MESIN}; window.MesinSuara = MesinSuara; return true`);
        const cocok = stat(await s.ev(UKUR_COCOK(N)));
        const r = await s.ev(UKUR_HASIL(s.url, h, DUA_DETIK, N_REKAM));
        return { cocok, hasil: { ...stat(r.ms.slice(1)), terdengar: r.terdengar } };
      } finally {
        await s.tutup();
      }
    },
  },
  'targets: cocok p95 <= 2 ms; hasil (stop -> result, 2 s) p95 <= 800 ms; transkripsi of 5 s <= 300 ms',
);
