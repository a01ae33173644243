#!/usr/bin/env node
// Backup and asset list benchmark of the cashier pages in Chromium (Debian's /usr/bin/chromium through
// playwright-core) and in the real shell (WebKitGTK), each against its own server: a store with rows in every
// table the backup exports (about 200,000 in all, 100,000 of them products) exported table by table and written
// into one ZIP by `buatZip` (its time, in Chromium the JS heap before and at its peak, the whole run from the
// button to the saved file), and a register of 3,000 assets (the first page
// shown, each next page). BENCH_RUNS runs (3 by default) on one seeded store, each from a freshly loaded page, so
// no run finds another's cached answers; every run is printed. Usage:
//   BUILD_DIR=/work/main/build node bench/pages/backup-bench.mjs [chromium|webkitgtk|all]
import { bukaShell, denganChromium, jalankan, jalankanDiHalaman, muatUlangShell, seedToko, sesiLokal, sesiSekali, tidur, tungguSampai } from './bersama.mjs';

// Rows over the store's tables, about 200,000 in all: the catalogue, customers, sales and purchases from the
// server's generators, the other tables from rows of their own (PER_TABEL scales those).
const PRODUK = Number(process.env.BENCH_PRODUK ?? 100_000);
const PER_TABEL = Number(process.env.BENCH_PER_TABEL ?? 5_000);
const ASET = Number(process.env.BENCH_ASET ?? 3_000);
const RUNS = Number(process.env.BENCH_RUNS ?? 3);

async function api(url, path, body, token, storeId) {
  const r = await fetch(url + path, {
    method: 'POST',
    headers: { 'content-type': 'application/json', ...(token ? { authorization: `Bearer ${token}`, 'x-store-id': storeId } : {}) },
    body: JSON.stringify(body),
  });
  if (!r.ok) throw new Error(`${path}: ${r.status} ${await r.text()}`);
  return r.json();
}

const kodeBarang = (i) => `BRG${String(1 + (i % PRODUK)).padStart(6, '0')}`;
const tgl = (i) => new Date(Date.UTC(2025, 0, 1) + (i % 700) * 86_400_000).toISOString().slice(0, 10);
const baris = (n, f) => Array.from({ length: n }, (_, i) => f(i));
// Free text as staff write it, so rows are as wide as a store's (about 40 MB of CSV over the archive's 200,000 rows).
const catatan = (i) =>
  `Catatan ${i + 1}: dicek oleh kepala toko, barang diterima lengkap dan sesuai faktur; sisa dibayar minggu depan lewat transfer. ` +
  'Dua dus penyok sudah difoto dan dilaporkan ke pemasok; retur dijadwalkan Senin lewat kurir yang sama, minta tanda terima gudang dan salinan faktur pajak. Hubungi Bu Rina bila ada selisih.';

// Every other store table the backup exports, parents before their children (ids given where children point).
function barisTabel(owner) {
  const n = PER_TABEL;
  const inv = Math.round(n / 2);
  return [
    { table: 'expense_types', rows: baris(40, (i) => ({ kode: `JB${i + 1}`, nama: `Jenis biaya ${i + 1}` })) },
    { table: 'expenses', rows: baris(n, (i) => ({ kode: `JB${1 + (i % 40)}`, nama: `Biaya ${i + 1}`, biaya: 10_000 + (i % 90) * 1_000, tanggal: tgl(i), keterangan: catatan(i), user_id: owner, created_at: `${tgl(i)}T08:00:00Z` })) },
    { table: 'stock_moves', rows: baris(n, (i) => ({ arah: i % 2 ? 'IN' : 'OUT', nota: `SM${i + 1}`, user_id: owner, payload: { keterangan: catatan(i), items: baris(4, (k) => ({ kode: kodeBarang(i * 4 + k), qty: 1 + ((i + k) % 9) })) }, created_at: `${tgl(i)}T09:00:00Z` })) },
    { table: 'banks', rows: baris(5, (i) => ({ kode: `BANK${i + 1}`, nama: `Rekening ${i + 1}` })) },
    { table: 'purchase_payments', rows: baris(Math.round(n / 2), (i) => ({ purchase_id: 1 + i, jenis: 'BAYAR', tgl: tgl(i), jumlah: 50_000 + i, metode: 'TUNAI', created_at: `${tgl(i)}T10:00:00Z` })) },
    { table: 'invoices', rows: baris(inv, (i) => ({ id: i + 1, nota: `INV/BENCH/${i + 1}`, tanggal: tgl(i), transaction_type: 'RETAIL', pelanggan_kode: `PLG${1 + (i % 1000)}`, pelanggan_nama: `Pelanggan ${1 + (i % 1000)}`, subtotal: 120_000, total: 120_000, keterangan: catatan(i), kasir: 'Bench', created_at: `${tgl(i)}T11:00:00Z` })) },
    { table: 'invoice_lines', rows: baris(n, (i) => ({ invoice_id: 1 + (i % inv), kode: kodeBarang(i), nama: `Barang ${i + 1}`, jumlah: 2, skala_qty: 1, satuan: 'PCS', harga_satuan: 60_000, subtotal: 120_000 })) },
    { table: 'invoice_payments', rows: baris(Math.round(n / 2), (i) => ({ invoice_id: 1 + (i % inv), tgl: tgl(i), jumlah: 60_000, metode: 'TUNAI', oleh: 'Bench', created_at: `${tgl(i)}T12:00:00Z` })) },
    { table: 'surat_jalan', rows: baris(Math.round(inv / 5), (i) => ({ invoice_id: 1 + i, nosurat: `SJ/BENCH/${i + 1}`, tanggal: tgl(i), tujuan: 'Toko Sejahtera', alamat: 'Jl. Merdeka 1', nohp: '0812', notelp: '', driver: 'Andi', nopol: 'B 1234 CD', oleh: 'Bench', created_at: `${tgl(i)}T13:00:00Z` })) },
    { table: 'consigned_stock', rows: baris(Math.min(n, PRODUK), (i) => ({ salesman_id: owner, kode: kodeBarang(i), qty: 5, harga: 9_000 })) },
    { table: 'commissions', rows: baris(Math.round(n / 2), (i) => ({ salesman_id: owner, nota: `INV/BENCH/${1 + (i % inv)}`, jenis: 'RETAIL', nominal: 2_500, created_at: `${tgl(i)}T14:00:00Z` })) },
    { table: 'stock_lots', rows: baris(n, (i) => ({ kode: kodeBarang(i), batch: `B${i + 1}`, expired: tgl(i + 200), qty: 10, note: catatan(i), created_at: `${tgl(i)}T07:00:00Z` })) },
    { table: 'price_history', rows: baris(n, (i) => ({ kode: kodeBarang(i), field: 'hargajual', old_value: 10_000, new_value: 10_500, source: 'EDIT', changed_by: 'Bench', note: catatan(i), created_at: `${tgl(i)}T15:00:00Z` })) },
    { table: 'variant_parents', rows: baris(200, (i) => ({ kode: `IND${i + 1}`, nama: `Kaos ${i + 1}`, atribut: [{ nama: 'Ukuran', nilai: ['S', 'M', 'L'] }], created_at: '2025-01-01T00:00:00Z' })) },
    { table: 'option_groups', rows: baris(20, (i) => ({ id: `G${i + 1}`, nama: `Grup ${i + 1}`, tipe: 'SATU', wajib: 0, maks: 1, aktif: 1, pos: i })) },
    { table: 'option_items', rows: baris(100, (i) => ({ group_id: `G${1 + (i % 20)}`, id: `O${i + 1}`, nama: `Pilihan ${i + 1}`, aktif: 1, pos: i })) },
    { table: 'shopping_items', rows: baris(500, (i) => ({ nama: `Belanja ${i + 1}`, qty: 1 + (i % 5), catatan: catatan(i), created_at: '2025-01-01T00:00:00Z' })) },
    { table: 'shifts', rows: baris(5, (i) => ({ id: `SH${i + 1}`, name: `Shift ${i + 1}`, start_time: '08:00', end_time: '16:00', created_at: '2025-01-01T00:00:00Z' })) },
    { table: 'shift_schedules', rows: baris(n, (i) => ({ user_id: owner, shift_id: `SH${1 + (i % 5)}`, date: new Date(Date.UTC(2023, 0, 1) + Math.floor(i / 5) * 86_400_000).toISOString().slice(0, 10) })) },
    { table: 'attendance', rows: baris(n, (i) => ({ user_id: owner, check_in_ms: Date.UTC(2025, 0, 1) + i * 3_600_000, check_out_ms: Date.UTC(2025, 0, 1) + i * 3_600_000 + 1_800_000, source: 'APP' })) },
  ];
}

async function siapkanToko(url) {
  const t0 = Date.now();
  // The owner's id is needed by rows of other tables: the user first, the store with its rows second.
  const awal = await seedToko(url, { users: [{ email: 'bench@uji.id', password: 'sandi-bench-1', name: 'Bench' }] });
  const owner = awal.users[0].id;
  const seed = await seedToko(url, {
    users: [{ email: 'bench@uji.id', password: 'sandi-bench-1', name: 'Bench' }],
    stores: [{
      name: 'Toko Bench', owner: 'bench@uji.id', generateProducts: PRODUK,
      generateSales: { days: 50, perDay: Math.round((PER_TABEL * 4) / 50), lines: 8 }, generatePurchases: PER_TABEL,
      customers: baris(PER_TABEL * 2, (i) => ({ kode: `PLG${i + 1}`, nama: `Pelanggan ${i + 1}`, nohp: `0812${String(i).padStart(7, '0')}`, alamat: `Jl. Pasar Baru No. ${1 + (i % 300)}, RT ${1 + (i % 9)}/RW ${1 + (i % 7)}, Kelurahan Sukamaju, Kecamatan Sukajadi, Kota Bandung, Jawa Barat 40162, dekat Masjid Al-Ikhlas, pagar hijau` })),
      suppliers: baris(500, (i) => ({ kode: `SUP${i + 1}`, nama: `Pemasok ${i + 1}` })),
      tableRows: barisTabel(owner),
    }],
  });
  const s = { token: seed.users[0].token, userId: seed.users[0].id, storeId: seed.stores[0].id, nama: 'Bench', storeName: 'Toko Bench' };
  for (let i = 1; i <= ASET; i += 50)
    await Promise.all(
      Array.from({ length: Math.min(50, ASET - i + 1) }, (_, j) =>
        api(url, '/api/mobile/aset', { intent: 'create', nama: `Aset ${i + j}`, tanggalPerolehan: '2024-01-01', nilaiPerolehan: '1000000', umurManfaatBulan: 36 }, s.token, s.storeId),
      ),
    );
  // The first row of each page as the server orders them: the row whose showing ends a page's measure.
  const sasaran = [];
  for (let hal = 1; hal <= 4; hal++) {
    const r = await fetch(`${url}/api/mobile/aset?page=${hal}`, { headers: { authorization: `Bearer ${s.token}`, 'x-store-id': s.storeId } });
    const j = await r.json();
    sasaran.push(j.rows[0].nama);
    // Maintenance jobs on the first pages' assets, so that table holds rows too.
    if (hal <= 2)
      for (const a of j.rows)
        await api(url, `/api/mobile/aset/${a.id}/perawatan`, { intent: 'jadwal', jenis: 'Servis rutin', jatuhTempo: '2026-06-01', biaya: '150000' }, s.token, s.storeId);
  }
  // What the archive holds: its tables and their rows.
  const daftar = await (await fetch(`${url}/api/mobile/settings/backup`, { headers: { authorization: `Bearer ${s.token}`, 'x-store-id': s.storeId } })).json();
  return { s, sasaran, seedMs: Date.now() - t0, tabel: daftar.tables.length };
}

// Measured inside the page, in either engine: from the navigation to the first page's first row on screen, then
// from the scroll to the list's end to the next page's first row on screen (checked every animation frame).
const ukurAset = (sasaran) => `
  const cari = (t) => { const w = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    for (let x = w.nextNode(); x; x = w.nextNode()) if (x.nodeValue === t) return x; return null; };
  // Until the row is on screen; with a scroller, it is scrolled to its end at every frame meanwhile, as a user
  // who keeps scrolling (the rows of a page render in batches, so one scroll may end short of the list's end).
  const tunggu = (t, gulung) => new Promise((ok, gagal) => { const batas = performance.now() + 30000;
    const f = () => {
      if (cari(t)) return ok(performance.now());
      if (performance.now() > batas) return gagal(new Error('not shown: ' + t));
      if (gulung) { gulung.scrollTop = gulung.scrollHeight; gulung.dispatchEvent(new Event('scroll')); }
      requestAnimationFrame(f);
    };
    f(); });
  // The list's own scroller: the nearest ancestor of a row that scrolls.
  const penggulung = (t) => { let n = cari(t)?.parentElement;
    while (n && !(n.scrollHeight > n.clientHeight + 1 && /auto|scroll/.test(getComputedStyle(n).overflowY))) n = n.parentElement;
    return n ?? document.scrollingElement; };
  performance.setResourceTimingBufferSize(10000);
  const sasaran = ${JSON.stringify(sasaran)};
  const a0 = performance.now();
  window.__kovraAkar.router.navigate('/(app)/assets');
  const pertama = (await tunggu(sasaran[0])) - a0;
  const berikut = [];
  const rinci = [];
  // Where a page's time went: its own request (asked, first byte, end), the catalogue pull in flight meanwhile,
  // and the longest gap between two frames (the page's own thread busy).
  const r1 = (x) => +x.toFixed(0);
  for (let hal = 1; hal < sasaran.length; hal++) {
    await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
    const el = penggulung(sasaran[hal - 1]);
    const t = performance.now();
    let celah = 0, tadi = t, jalan = true;
    const f = () => { const n = performance.now(); celah = Math.max(celah, n - tadi); tadi = n; if (jalan) requestAnimationFrame(f); };
    requestAnimationFrame(f);
    const ms = (await tunggu(sasaran[hal], el)) - t;
    jalan = false;
    berikut.push(+ms.toFixed(1));
    const res = performance.getEntriesByType('resource');
    const milik = res.filter((x) => x.name.includes('/api/mobile/aset') && x.name.includes('page=' + (hal + 1))).at(-1);
    const sync = res.filter((x) => x.name.includes('/pos/sync') && x.startTime < t + ms && x.responseEnd > t - 1000);
    // The catalogue pull's own phases (the page's marks) that overlap this page's wait.
    const tarik = performance.getEntriesByType('measure').filter((x) => x.name.startsWith('kovra-tarikKatalog:') && x.startTime < t + ms && x.startTime + x.duration > t)
      .map((x) => ({ fase: x.name.slice(19), mulai: r1(x.startTime - t), selesai: r1(x.startTime + x.duration - t) }));
    rinci.push({ hal: hal + 1, ms: +ms.toFixed(1), celah_bingkai_ms: r1(celah), sinkron_berjalan: !!window.__kovraAkar.useSyncStore?.getState().syncing,
      aset: milik ? { minta: r1(milik.startTime - t), byte_pertama: r1(milik.responseStart - t), selesai: r1(milik.responseEnd - t) } : null,
      sync: sync.map((x) => ({ mulai: r1(x.startTime - t), byte_pertama: r1(x.responseStart - t), selesai: r1(x.responseEnd - t), kb: Math.round((x.encodedBodySize || x.transferSize || 0) / 1024) })), tarik });
  }
  // Every pull of this page so far, from the navigation to the list: when each phase ran.
  const tarikan = performance.getEntriesByType('measure').filter((x) => x.name.startsWith('kovra-tarikKatalog:'))
    .map((x) => ({ fase: x.name.slice(19), mulai: r1(x.startTime - a0), ms: r1(x.duration) }));
  return { pertama: +pertama.toFixed(1), berikut, rinci, tarikan };`;

async function chromium() {
  return denganChromium({ awalan: 'bench-backup-', env: { QIRO_TEST_CONTROL: '1' } }, async ({ url, browser }) => {
    const { s, sasaran, seedMs, tabel } = await siapkanToko(url);
    const runs = [];
    const { statSync } = await import('node:fs');
    for (let run = 1; run <= RUNS; run++) {
      // Backup from the button to the file.
      const ctx = await browser.newContext({ acceptDownloads: true, viewport: { width: 1280, height: 900 } });
      const page = await ctx.newPage();
      await sesiSekali(page, sesiLokal(s));
      await page.goto(`${url}/kasir/settings-backup`);
      await page.getByTestId('backup-semua').waitFor({ timeout: 60_000 });
      await page.getByTestId('backup-password').fill('sandi-bench-1');
      const cdp = await ctx.newCDPSession(page);
      await cdp.send('HeapProfiler.collectGarbage');
      const heap = async () => (await cdp.send('Runtime.getHeapUsage')).usedSize;
      const sebelum = await heap();
      let puncak = sebelum;
      let jalan = true;
      const sampel = (async () => {
        while (jalan) {
          puncak = Math.max(puncak, await heap().catch(() => 0));
          await tidur(20);
        }
      })();
      const mulai = Date.now();
      const unduh = page.waitForEvent('download', { timeout: 300_000 });
      await page.getByTestId('backup-semua').click();
      const d = await unduh;
      const berkas = await d.path();
      const runMs = Date.now() - mulai;
      jalan = false;
      await sampel;
      const arsipBytes = statSync(berkas).size;
      const zipMs = await page.evaluate(() => performance.getEntriesByName('kovra-buatZip').at(-1)?.duration ?? null);
      await ctx.close();

      // The asset list from a freshly loaded page.
      const ctx2 = await browser.newContext({ viewport: { width: 1280, height: 900 } });
      const p2 = await ctx2.newPage();
      await sesiSekali(p2, sesiLokal(s));
      await p2.goto(`${url}/kasir/`);
      await p2.waitForFunction(() => window.__kovraAkar, null, { timeout: 60_000 });
      const aset = await jalankanDiHalaman(p2, ukurAset(sasaran));
      await ctx2.close();
      runs.push({
        run,
        arsip_bytes: arsipBytes,
        buatZip_ms: zipMs === null ? null : +zipMs.toFixed(1),
        heap_sebelum_mb: +(sebelum / 1048576).toFixed(1),
        heap_puncak_mb: +(puncak / 1048576).toFixed(1),
        backup_run_ms: runMs,
        aset_halaman_pertama_ms: aset.pertama,
        aset_halaman_berikut_ms: aset.berikut,
        aset_rinci: aset.rinci,
        tarikan_sejak_navigasi: aset.tarikan,
      });
    }
    return { produk: PRODUK, tabel, aset_jumlah: ASET, seed_ms: seedMs, runs };
  });
}

// WebKitGTK: the shell saves the archive through its own download handler into the download folder; the run
// ends when the screen reports the saved file (the page hears of it only once it is written).
async function webkitgtk() {
  const sh = await bukaShell({ awalan: 'bench-backup-shell-', env: { QIRO_TEST_CONTROL: '1' } });
  try {
    const { s, sasaran, seedMs, tabel } = await siapkanToko(sh.url);
    const muatUlang = () => muatUlangShell(sh, sesiLokal(s));
    const runs = [];
    for (let run = 1; run <= RUNS; run++) {
      await muatUlang();
      await sh.ev(`window.__kovraAkar.router.navigate('/(app)/settings-backup'); return true`);
      await tungguSampai(async () => (await sh.ev(`return !!document.querySelector('[data-testid="backup-semua"]')`).catch(() => false)) === true, 600, 'backup screen');
      await sh.ev(`const el = document.querySelector('[data-testid="backup-password"]');
        Object.getOwnPropertyDescriptor(Object.getPrototypeOf(el), 'value').set.call(el, 'sandi-bench-1');
        el.dispatchEvent(new Event('input', { bubbles: true })); return true`);
      await tungguSampai(async () => (await sh.ev(`return document.querySelector('[data-testid="backup-semua"]').getAttribute('aria-disabled') !== 'true'`).catch(() => false)) === true, 100, 'button enabled');
      const sebelum = (await sh.ctl('journal', { since: 0 })).filter((e) => e.kind === 'download').length;
      const hasil = await sh.ev(`const t0 = performance.now();
        document.querySelector('[data-testid="backup-semua"]').click();
        await new Promise((ok, gagal) => { const batas = t0 + 300000;
          const f = () => document.body.innerText.includes('tabel tersimpan') ? ok() : performance.now() > batas ? gagal(new Error('not saved')) : setTimeout(f, 20); f(); });
        return { runMs: performance.now() - t0, zipMs: performance.getEntriesByName('kovra-buatZip').at(-1)?.duration ?? null };`);
      const unduhan = (await sh.ctl('journal', { since: 0 })).filter((e) => e.kind === 'download');
      const simpan = unduhan.at(-1);
      if (unduhan.length !== sebelum + 1 || !simpan.ok) throw new Error(`the archive was not saved: ${JSON.stringify(simpan)}`);
      const { statSync } = await import('node:fs');
      const arsipBytes = statSync(simpan.path).size;

      await muatUlang();
      const aset = await sh.ev(ukurAset(sasaran));
      runs.push({
        run,
        arsip_bytes: arsipBytes,
        buatZip_ms: hasil.zipMs === null ? null : +hasil.zipMs.toFixed(1),
        backup_run_ms: Math.round(hasil.runMs),
        aset_halaman_pertama_ms: aset.pertama,
        aset_halaman_berikut_ms: aset.berikut,
        aset_rinci: aset.rinci,
        tarikan_sejak_navigasi: aset.tarikan,
      });
    }
    return { produk: PRODUK, tabel, aset_jumlah: ASET, seed_ms: seedMs, runs, catatan: 'no JS heap figure: WebKitGTK exposes none to the page' };
  } finally {
    await sh.tutup();
  }
}

await jalankan({ chromium, webkitgtk }, 'targets: buatZip ≤ 1 s, run ≤ 15 s; assets first page ≤ 300 ms, next page ≤ 200 ms');
