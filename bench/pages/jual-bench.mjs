#!/usr/bin/env node
// Selling benchmark on a 50,000-product catalogue, measured inside the cashier page as a cashier meets it:
//   scan     keyboard-wedge Enter -> the new line visible in the cart panel (200 scans of distinct products);
//            scan_dom: until the line is in the document (the rest of scan is style, layout and paint)
//   ulang    the same product scanned again -> its quantity shown one higher (100 scans, 5 products)
//            *_rinci: medians of where a scan's time went (worker messages timed in the page);
//            *_fase: medians and p95 of its phases in the page (Enter to the cart's change, React's render and
//            commit, the wait for the next frame, that frame's own work)
//            lookup_diam: the scan look-up alone in the same page, with no keys and no render
//            (cari_rinci: the same for a search, its first part holding the 300 ms wait; ubin, the tiles in the
//            document when its first row came; cari_pekerja, the worker's own part of the screen's searches;
//            cari_fase, medians and p95 of its phases)
//   bayar    F9 on the payment screen -> the success dialog shown, at the next frame (100 sales); each sale
//            starts once the previous one has been sent, as a cashier's next sale does;
//            bayar_opak: until it is drawn fully opaque (a fade-in ended)
//   cari     last keystroke of a search word -> its results shown, less the 300 ms wait after typing (60 words)
//   cetak    "Cetak Nota" pressed -> the job's bytes complete at a CUPS capture queue (50 receipts; shell only)
// Median and p95 per measure, in Chromium (Debian's /usr/bin/chromium through playwright-core, keys through
// the browser's input) and in the shell's WebKitGTK (real X key events through xdotool). Needs a display:
//   BUILD_DIR=/work/main/build xvfb-run -a node bench/pages/jual-bench.mjs [chromium|webkitgtk|all]
import { execFileSync } from 'node:child_process';
import { existsSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { bukaShell, denganChromium, jalankan, jalankanDiHalaman, root, tidur, tungguSampai } from './bersama.mjs';

const N_PRODUK = Number(process.env.N_PRODUK ?? 50_000);
const N_SCAN = Number(process.env.N_SCAN ?? 200);
const N_ULANG = Number(process.env.N_ULANG ?? 100);
const N_BAYAR = Number(process.env.N_BAYAR ?? 100);
const N_CARI = Number(process.env.N_CARI ?? 60);
const N_CETAK = Number(process.env.N_CETAK ?? 50);
const TUNDA_CARI = 300;

const stat = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return { median_ms: +s[s.length >> 1].toFixed(1), p95_ms: +s[Math.min(s.length - 1, Math.floor(s.length * 0.95))].toFixed(1), n: s.length };
};

async function seed(url) {
  const ujung = Date.now();
  const email = `bench-jual-${ujung}@uji.id`;
  const r = await fetch(`${url}/api/_test/seed`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({
      users: [{ email, password: 'sandi-bench-123', name: 'Kasir Bench' }],
      stores: [{ name: 'Toko Bench', slug: `bench-jual-${ujung}`, owner: email, generateProducts: N_PRODUK }],
    }),
  });
  if (!r.ok) throw new Error(`seed ${r.status} ${await r.text()}`);
  const j = await r.json();
  return {
    kovra_uji: '1',
    qiro_onboarding_done: '1',
    qiro_session_token: j.users[0].token,
    qiro_user_id: j.users[0].id,
    qiro_user_name: 'Kasir Bench',
    qiro_store_id: j.stores[0].id,
    qiro_store_name: 'Toko Bench',
    paired_printer_mac: 'Kasir',
    paired_printer_name: 'Kasir',
    paired_printer_width: '58mm',
  };
}

// The generated catalogue: BRG000001…, barcode 899 and ten digits, stock i % 50 (0 every fiftieth).
const kode = (i) => `BRG${String(i).padStart(6, '0')}`;
const barcode = (i) => `899${String(i).padStart(10, '0')}`;
const adaStok = (i) => i % 50 !== 0;

// In the page: a waiter for a condition on the document, the time of the last key of each kind, and the
// time of the last click, all on the page's own clock.
const PASANG = `
if (!window.__bangku) {
  const b = (window.__bangku = { enter: 0, f9: 0, ketik: 0 });
  b.tunggu = (pred) => new Promise((res) => {
    const cek = () => {
      if (!pred()) return false;
      b.dom = performance.now();
      b.ubin = document.querySelectorAll('[data-testid^="produk-"]').length;
      const toast = document.querySelector('[data-testid="toast"]');
      requestAnimationFrame(() => {
        const t = performance.now();
        b.raf = t;
        // A new message box made between the line and this frame: drawn in the same frame as the line.
        b.toastBaru = document.querySelector('[data-testid="toast"]') !== toast;
        // The task after the frame: its style, layout and paint are done by then.
        setTimeout(() => (b.usai = performance.now()), 0);
        res(t);
      });
      return true;
    };
    if (cek()) return;
    const mo = new MutationObserver(() => { if (cek()) mo.disconnect(); });
    mo.observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true });
  });
  // Drawn for the eye, not only in the page: every box from the element up fully opaque (a fade-in counts
  // when it has ended), checked once a frame.
  b.tungguOpak = (id) => new Promise((res) => {
    const opak = (el) => { for (let e = el; e; e = e.parentElement) if (Number(getComputedStyle(e).opacity) < 0.999) return false; return true; };
    const cek = () => { const el = document.querySelector('[data-testid="' + id + '"]'); if (el && el.getClientRects().length > 0 && getComputedStyle(el).visibility === 'visible' && opak(el)) res(performance.now()); else requestAnimationFrame(cek); };
    cek();
  });
  // Every message to and from a worker, on the page's clock (the database worker's round trips of a scan).
  b.jejak = [];
  const kirim = Worker.prototype.postMessage;
  const didengar = new WeakSet();
  Worker.prototype.postMessage = function (m, ...r) {
    if (!didengar.has(this)) {
      didengar.add(this);
      // The event's own time: when the main thread took the answer up, before the page's listener (and the
      // microtasks after it, a render included) ran.
      this.addEventListener('message', (e) => b.jejak.push({ t: e.timeStamp, k: 'jawab', id: e.data && e.data.id }));
    }
    // q: the statement's head, to tell which work a sale's write was sent beside.
    const q = m && (m.op === 'sql' ? m.sql : m.op === 'tx' ? m.langkah?.[0]?.sql : m.op === 'cari' ? m.w : undefined);
    b.jejak.push({ t: performance.now(), k: 'kirim', op: m && m.op, id: m && m.id, q: typeof q === 'string' ? q.replace(/\s+/g, ' ').slice(0, 48) : undefined });
    return kirim.call(this, m, ...r);
  };
  // The cart's last change (a listener after the page's own: the store's set, before React renders it).
  window.__kovraAkar?.useCartStore.subscribe(() => (b.ubah = performance.now()));
  window.addEventListener('keydown', (e) => {
    if (e.key === 'Enter') (b.enter = performance.now()), (b.enterEv = e.timeStamp), (b.ubah = 0), (b.usai = 0);
    else if (e.key === 'F9') {
      b.f9 = performance.now();
      b.f9ev = e.timeStamp;
      // Whether the success dialog was already in the page (built ahead, hidden) when F9 came.
      b.siaga = !!document.querySelector('[data-testid="dialog-sukses"]');
    }
    else if (e.key.length === 1) b.ketik = performance.now();
  }, true);
}
return true;`;
const ada = (id) => `!!document.querySelector('[data-testid="${id}"]')`;
// In the page and drawn: a box with a size, not hidden (a dialog may be built before it is shown).
const tampak = (id) =>
  `(() => { const el = document.querySelector('[data-testid="${id}"]'); return !!el && el.getClientRects().length > 0 && getComputedStyle(el).visibility === 'visible'; })()`;

// Where one scan's time went, from the worker messages after its Enter: until the first look-up was sent,
// in the worker's round trips, between them, and from the last answer to the line in the document.
const pecahDari = (awal) => `const b = window.__bangku; const mulai = b.${awal}; const j = b.jejak.filter((x) => x.t >= mulai && x.t <= b.dom).sort((x, y) => x.t - y.t); b.jejak = [];
const kirim = j.filter((x) => x.k === 'kirim'); const jawab = j.filter((x) => x.k === 'jawab');
if (!kirim.length) return { awal: b.dom - mulai, db: 0, antara: 0, akhir: 0, n: 0 };
let db = 0; for (let i = 0; i < Math.min(kirim.length, jawab.length); i++) db += jawab[i].t - kirim[i].t;
const akhir = b.dom - (jawab.length ? jawab[jawab.length - 1].t : kirim[kirim.length - 1].t);
const awal = kirim[0].t - mulai;
return { awal, db, antara: b.dom - mulai - awal - db - akhir, akhir, n: kirim.length, ops: kirim.map((x) => x.op).join(',') };`;
const PECAH = pecahDari('enter');
// A scan's phases on the page's clock: the Enter event waiting for the main thread (before the measure starts),
// the gap from the last code key, Enter to the cart's change, that change to the line in the document (React's
// render and commit), to the next frame, and through that frame's own work; toast_baru: 1 when the scan's message box
// was made before that frame (drawn with the line), 0 when after (its median says which most scans had).
const FASE = `await new Promise((ok) => setTimeout(ok, 0)); const b = window.__bangku;
return { antre: b.enter - b.enterEv, jeda_kunci: b.enter - b.ketik, ke_keranjang: b.ubah ? b.ubah - b.enter : NaN, render: b.ubah ? b.dom - b.ubah : NaN,
  ke_bingkai: b.raf - b.dom, bingkai: b.usai ? b.usai - b.raf : NaN, toast_baru: b.toastBaru ? 1 : 0, total: b.raf - b.enter };`;
const ringkasFase = (xs) => {
  const kunci = Object.keys(xs[0] ?? {});
  const per = (f) => Object.fromEntries(kunci.map((k) => [k, f(stat(xs.map((x) => x[k]).filter(Number.isFinite)))]));
  return { median: per((s) => s.median_ms), p95: per((s) => s.p95_ms) };
};

// One sale's road from F9, on the page's clock: the key event to the pay handler (kunci), to the sale's
// write posted (kirim), to the worker beginning it (ke_pekerja, with its wait in the worker's queue), the
// write itself (pekerja), to the page taking its answer up (ke_halaman), to the dialog in the document
// (render), to the next frame (bingkai) and through that frame's own work (gambar). The worker's times come
// from its transaction profile (absent: NaN).
const JALAN_BAYAR = `const b = window.__bangku; const j = b.jejak.filter((x) => x.t >= b.f9 && x.t <= b.dom);
const tx = j.find((x) => x.k === 'kirim' && x.op === 'tx');
const jawab = tx && j.find((x) => x.k === 'jawab' && x.id === tx.id);
const px = (await window.__kovraAkar.db.profilTransaksi?.(false)) ?? [];
const w = px.filter((x) => x.pada !== undefined).pop();
const pada = w ? w.pada - performance.timeOrigin : NaN, usai = w ? w.usai - performance.timeOrigin : NaN;
await new Promise((ok) => setTimeout(ok, 0));
return { kunci: b.f9 - b.f9ev, kirim: tx ? tx.t - b.f9 : NaN, ke_pekerja: tx ? pada - tx.t : NaN, pekerja: usai - pada,
  ke_halaman: jawab ? jawab.t - usai : NaN, render: jawab ? b.dom - jawab.t : NaN, bingkai: b.raf - b.dom, gambar: b.usai - b.raf,
  jawab: jawab ? jawab.t - b.f9 : NaN, total: b.raf - b.f9, pesan: j.filter((x) => x.k === 'kirim').length,
  w_begin: w ? w.mulaiMs : NaN, w_langkah: w ? w.jalanMs + w.ikatMs : NaN, w_commit: w ? w.commitMs : NaN,
  w_idb_minta: w?.vfs ? w.vfs.permintaanMs : NaN, w_idb_selesai: w?.vfs ? w.vfs.selesaiMs : NaN, w_idb_tx: w?.vfs ? w.vfs.transaksiIdb : NaN, siaga: b.siaga ? 1 : 0,
  lain: b.jejak.filter((x) => x.k === 'kirim' && x !== tx && x.t >= b.f9 - 300 && x.t <= b.dom).map((x) => { const a = b.jejak.find((y) => y.k === 'jawab' && y.id === x.id);
    return x.op + (x.q ? ' ' + x.q : '') + ' @' + (x.t - b.f9).toFixed(0) + (a ? '..' + (a.t - b.f9).toFixed(0) : '..?'); }).join(' | ') };`;
const rinci = (xs) => Object.fromEntries(['awal', 'db', 'antara', 'akhir', 'n'].map((k) => [k, stat(xs.map((x) => x[k])).median_ms]));

/** The measures, over a driver: ev (page script body), ketik (text), tombol (a key), cetak (optional). */
async function ukur(d) {
  // A read of what the page already recorded, asked again when WebKitGTK answers an awaited evaluation with
  // "Unsupported result type" instead of its value (now and then, with no pattern): the answer is the same.
  const baca = async (script) => {
    for (let i = 0; ; i++) {
      try {
        return await d.ev(script);
      } catch (e) {
        if (i >= 4 || !/Unsupported result type/.test(String(e?.message))) throw e;
      }
    }
  };
  const hasil = {};
  await d.ev(PASANG);
  const fokusCari = () => d.ev(`document.querySelector('[data-testid="cari-kasir"]').focus(); return true`);
  const kosongkan = () => d.ev(`window.__kovraAkar.useCartStore.getState().clearCart(); return true`);

  // The scan look-up alone, at rest in the same page (no keys, no render): the worker's own share.
  hasil.lookup_diam = stat(await baca(`const xs = []; for (let i = 0; i < 60; i++) { const t = performance.now(); await window.__kovraAkar.db.findProductByScan('899' + String(1000 + i * 37).padStart(10, '0')); xs.push(performance.now() - t); } return xs.slice(10)`));
  console.error(d.nama, 'look-up at rest', JSON.stringify(hasil.lookup_diam));

  // Scans: distinct products, the cart emptied every 20 lines (a long receipt, not a warehouse).
  await kosongkan();
  await fokusCari();
  await d.profil?.mulai();
  const scan = [];
  const scanDom = [];
  const scanPecah = [];
  const scanFase = [];
  let i = 7;
  for (let n = 0; n < N_SCAN + 5; n++) {
    if (n % 20 === 0) {
      await kosongkan();
      await fokusCari();
      await tidur(50);
    }
    do i += 97; while (!adaStok(i % N_PRODUK) || i % N_PRODUK === 0);
    const p = i % N_PRODUK;
    await d.ev(`window.__bangku.janji = window.__bangku.tunggu(() => ${ada('baris-' + kode(p))}); return true`);
    await d.ketik(barcode(p));
    await d.tombol('Enter');
    const ms = await baca(`return (await window.__bangku.janji) - window.__bangku.enter`);
    const msDom = await baca(`return window.__bangku.dom - window.__bangku.enter`);
    const pecah = await baca(PECAH);
    const fase = await baca(FASE);
    if (n >= 5) scan.push(ms), scanDom.push(msDom), scanPecah.push(pecah), scanFase.push(fase);
    if (process.env.BENCH_LOG) console.error('scan', n, p, ms.toFixed(1), JSON.stringify(Object.fromEntries(Object.entries(fase).map(([k, v]) => [k, +v.toFixed(1)]))));
  }
  await d.profil?.akhir('scan', scan.length + 5);
  hasil.scan = stat(scan);
  hasil.scan_dom = stat(scanDom);
  hasil.scan_rinci = rinci(scanPecah);
  console.error(d.nama, 'scan', JSON.stringify(hasil.scan), 'dom', JSON.stringify(hasil.scan_dom), 'medians', JSON.stringify(hasil.scan_rinci), scanPecah[0]?.ops);
  hasil.scan_fase = ringkasFase(scanFase);
  console.error(d.nama, 'scan phases', JSON.stringify(hasil.scan_fase));

  // Repeated scans: one product five times over 20 scans each, its quantity field read back (stock 49 each).
  const ulang = [];
  const ulangPecah = [];
  const ulangFase = [];
  await d.profil?.mulai();
  for (let n = 0; n < N_ULANG + 5; n++) {
    const p = 49 + 50 * (3 + Math.floor(n / 20));
    const ke = (n % 20) + 1;
    if (ke === 1) {
      await kosongkan();
      await fokusCari();
      await tidur(50);
    }
    await d.ev(`window.__bangku.janji = window.__bangku.tunggu(() => document.querySelector('[data-testid="qty-${kode(p)}"]')?.value === '${ke}'); return true`);
    await d.ketik(barcode(p));
    await d.tombol('Enter');
    const ms = await baca(`return (await window.__bangku.janji) - window.__bangku.enter`);
    const pecah = await baca(PECAH);
    const fase = await baca(FASE);
    if (ke > 1 && n >= 5) ulang.push(ms), ulangPecah.push(pecah), ulangFase.push(fase);
    if (process.env.BENCH_LOG) console.error('ulang', n, p, ms.toFixed(1), JSON.stringify(Object.fromEntries(Object.entries(fase).map(([k, v]) => [k, +v.toFixed(1)]))));
  }
  await d.profil?.akhir('ulang', N_ULANG + 5);
  hasil.ulang = stat(ulang);
  hasil.ulang_rinci = rinci(ulangPecah);
  console.error(d.nama, 'ulang', JSON.stringify(hasil.ulang), 'medians', JSON.stringify(hasil.ulang_rinci));
  hasil.ulang_fase = ringkasFase(ulangFase);
  console.error(d.nama, 'ulang phases', JSON.stringify(hasil.ulang_fase));

  // Searches: a word typed at once; from its last key to the first row of its results, less the wait.
  const kata = ['kopi', 'teh', 'gula susu', 'roti 12', 'beras', 'mie', 'minyak', 'sabun', 'sampo 4', 'susu kopi'];
  const cari = [];
  const cariPecah = [];
  await d.ev(`await window.__kovraAkar.db.profilCari?.(true); return true`);
  const profilKerja = [];
  await d.profil?.mulai();
  for (let n = 0; n < N_CARI; n++) {
    const w = kata[n % kata.length] + (n >= kata.length ? ` ${n}` : '');
    const pertama = await baca(`return (await window.__kovraAkar.db.searchProducts(${JSON.stringify(w)}, 'all', 1500, 0))[0]?.kode ?? null`);
    await d.ev(`document.querySelector('[data-testid="cari-kasir"]').focus(); return true`);
    await d.tombol('ctrl+a');
    const syarat = pertama
      ? `document.querySelector('[data-testid^="produk-"]')?.getAttribute('data-testid') === 'produk-${pertama}'`
      : `!document.querySelector('[data-testid^="produk-"]')`;
    await d.ev(`window.__bangku.janji = window.__bangku.tunggu(() => document.querySelector('[data-testid="cari-kasir"]').value === ${JSON.stringify(w)} && ${syarat}); return true`);
    await d.ketik(w);
    const ms = await baca(`return (await Promise.race([window.__bangku.janji, new Promise((r) => setTimeout(() => r(NaN), 10000))])) - window.__bangku.ketik`);
    if (!Number.isFinite(ms)) {
      const keadaan = await d.ev(`return { nilai: document.querySelector('[data-testid="cari-kasir"]').value, halaman: [...document.querySelectorAll('[data-testid^="produk-"]')].slice(0, 4).map((e) => e.getAttribute('data-testid')), n: document.querySelectorAll('[data-testid^="produk-"]').length, gulir: [...document.querySelectorAll('*')].filter((e) => e.scrollTop > 0).map((e) => e.scrollTop), posisi: [...document.querySelectorAll('[data-testid^="produk-"]')].slice(0, 6).map((e) => Math.round(e.getBoundingClientRect().top)), idx: [...document.querySelectorAll('[data-testid^="produk-"]')].findIndex((e) => e.getAttribute('data-testid') === 'produk-${pertama}'), teks: [...document.querySelectorAll('[data-testid^="produk-"]')].slice(0, 3).map((e) => e.textContent.slice(0, 60)), db: (await window.__kovraAkar.db.searchProducts(${JSON.stringify(w)}, 'all', 1500, 0)).slice(0, 4).map((p) => p.kode + ' ' + p.nama) }`);
      throw new Error(`search "${w}" never showed ${pertama}: ${JSON.stringify(keadaan)}`);
    }
    cari.push(Math.max(0, ms - TUNDA_CARI));
    cariPecah.push({ ...(await baca(pecahDari('ketik'))), ubin: await baca('return window.__bangku.ubin'), bingkai: await baca('return window.__bangku.raf - window.__bangku.dom') });
    const x = cariPecah[cariPecah.length - 1];
    if (process.env.BENCH_LOG) {
      // What the worker kept so far (the previous search's rest of the page, this one's look-up by the
      // benchmark, this one's first screenful), read after the measure; kept on for the next.
      const pk = JSON.parse(await d.ev(`return JSON.stringify((await window.__kovraAkar.db.profilCari?.(true)) ?? [])`));
      profilKerja.push(...pk);
      const layar = pk.filter((y) => y.offset === 0 && y.limit < 1500).pop();
      const dalam = layar ? ` worker ${(layar.versiMs + layar.pilihMs + layar.bacaMs).toFixed(1)} (rank ${layar.pilihMs.toFixed(1)}, rows ${layar.bacaMs.toFixed(1)}, ${layar.baris})` : '';
      console.error('cari', w, ms.toFixed(1), 'db', x.db.toFixed(1), 'akhir', x.akhir.toFixed(1) + dalam);
    }
  }
  await d.profil?.akhir('cari', N_CARI);
  // The worker's own part of the screen's searches (its first screenful, and the rest of the page after the
  // paint), means in ms: the change counter, the ranking, the rows read; the benchmark's own look-ups of the
  // first row (1,500 rows) are left out.
  profilKerja.push(...JSON.parse(await d.ev(`return JSON.stringify((await window.__kovraAkar.db.profilCari?.(false)) ?? [])`)));
  const rata = (ys, f) => +(ys.reduce((a, y) => a + y[f], 0) / Math.max(1, ys.length)).toFixed(2);
  const ringkas = (ys) => ({ n: ys.length, versi: rata(ys, 'versiMs'), pilih: rata(ys, 'pilihMs'), baca: rata(ys, 'bacaMs'), baris: rata(ys, 'baris'), sql: ys.filter((y) => y.sql).length });
  hasil.cari_pekerja = { awal: ringkas(profilKerja.filter((x) => x.offset === 0 && x.limit < 1500)), sisa: ringkas(profilKerja.filter((x) => x.offset > 0)) };
  console.error(d.nama, 'cari in the worker', JSON.stringify(hasil.cari_pekerja));
  hasil.cari_setelah_tunda = stat(cari);
  hasil.cari_rinci = { ...rinci(cariPecah), ubin: stat(cariPecah.map((x) => x.ubin)).median_ms };
  console.error(d.nama, 'cari', JSON.stringify(hasil.cari_setelah_tunda), 'medians (awal includes the wait)', JSON.stringify(hasil.cari_rinci), cariPecah[0]?.ops);
  // Medians and p95 of a search's phases: its last key to the search sent (less the wait), the worker's round
  // trip, the answer taken up to the first tile in the document (render, commit and the list's layout), to the
  // next frame.
  hasil.cari_fase = ringkasFase(cariPecah.map((x) => ({ kirim: x.awal - TUNDA_CARI, db: x.db, render: x.akhir, ke_bingkai: x.bingkai })));
  console.error(d.nama, 'cari phases', JSON.stringify(hasil.cari_fase));
  await d.ev(`document.querySelector('[data-testid="cari-kasir"]').focus(); return true`);
  await d.tombol('ctrl+a');
  await d.tombol('BackSpace');
  // Real key events arrive when the web view gets to them: a late BackSpace would land in the payment screen's
  // amount field (its text selected on focus) and empty it.
  await d.ev(`await window.__bangku.tunggu(() => document.querySelector('[data-testid="cari-kasir"]').value === ''); return true`);

  // Sales: three lines, the payment screen, the exact amount, then F9; the dialog closed each time. A sale
  // starts when the previous one has left the queue: at a till the next customer's items take seconds to
  // scan, and the previous sale's upload (a local server here) is long done by then.
  const terkirim = `const db = window.__kovraAkar.db; await new Promise((ok) => { const cek = async () => { if ((await db.getAllTransactions()).every((r) => r.status === 'SYNCED')) ok(); else setTimeout(cek, 50); }; cek(); }); return true`;
  const bayar = [];
  const bayarOpak = [];
  const bayarPecah = [];
  const cetak = [];
  // BENCH_LOG: each sale's road from F9, with the worker's own account of the sale's transaction.
  const bayarJalan = process.env.BENCH_LOG ? [] : null;
  await d.profil?.mulai();
  for (let n = 0; n < N_BAYAR; n++) {
    await d.ev(terkirim);
    await d.ev(`const s = window.__kovraAkar.useCartStore.getState(); s.clearCart();
      for (const k of ['BRG000011', 'BRG000012', 'BRG000013']) s.addItem({ kode: k, nama: k, harga: 5000, hargabeli: 4000, sisa: 40, skalaQty: 1 });
      s.setPaymentAmount(15000);
      window.__kovraAkar.router.navigate('/(app)/payment'); return true`);
    await d.ev(`await window.__bangku.tunggu(() => ${ada('layar-pembayaran')} && document.activeElement?.getAttribute('aria-label') === 'Jumlah bayar'); return true`);
    if (bayarJalan) await d.ev(`await window.__kovraAkar.db.profilTransaksi?.(true); return true`);
    await d.ev(`window.__bangku.janji = window.__bangku.tunggu(() => ${tampak('dialog-sukses')}); window.__bangku.opak = window.__bangku.tungguOpak('dialog-sukses'); return true`);
    await d.tombol('F9');
    bayar.push(await baca(`return (await window.__bangku.janji) - window.__bangku.f9`));
    if (bayarJalan) bayarJalan.push(await baca(JALAN_BAYAR));
    bayarPecah.push(await baca(pecahDari('f9')));
    bayarOpak.push(await baca(`return (await window.__bangku.opak) - window.__bangku.f9`));
    if (d.cetak && n < N_CETAK) cetak.push(await d.cetak(n));
    await d.ev(`document.querySelector('[data-testid="sukses-selesai"]').click(); return true`);
    await d.ev(`await window.__bangku.tunggu(() => ${ada('layar-kasir')} && !${ada('dialog-sukses')}); return true`);
  }
  await d.profil?.akhir('bayar', N_BAYAR);
  hasil.bayar = stat(bayar);
  hasil.bayar_opak = stat(bayarOpak);
  hasil.bayar_rinci = rinci(bayarPecah);
  console.error(d.nama, 'bayar', JSON.stringify(hasil.bayar), 'medians', JSON.stringify(hasil.bayar_rinci), bayarPecah[0]?.ops);
  if (bayarJalan?.length) {
    const kunci = Object.keys(bayarJalan[0]).filter((k) => typeof bayarJalan[0][k] === 'number');
    const per = (f) => Object.fromEntries(kunci.map((k) => [k, f(stat(bayarJalan.map((x) => x[k] ?? NaN).filter(Number.isFinite)))]));
    hasil.bayar_jalan = { median: per((s) => s.median_ms), p95: per((s) => s.p95_ms) };
    console.error(d.nama, 'bayar road (median)', JSON.stringify(hasil.bayar_jalan.median));
    console.error(d.nama, 'bayar road (p95 of each part)', JSON.stringify(hasil.bayar_jalan.p95));
    for (const [n, x] of bayarJalan.entries()) if (x.total > 30) console.error('bayar slow', n, JSON.stringify(x));
    // lain: the other database work sent from 300 ms before F9 to the dialog (sent..answered, ms after F9).
    for (const [n, x] of bayarJalan.entries()) console.error('bayar sale', n, JSON.stringify(x));
  }
  if (cetak.length) hasil.cetak = stat(cetak);
  return hasil;
}

// PROFIL=1: a DevTools performance trace over each measure (Chromium only), summed per kind of main-thread
// and worker work and divided by the number of attempts; inclusive times (a script's forced layout counts in
// both), with the tracing's own overhead in them. PROFIL_BERKAS=/path/prefix also keeps each measure's whole
// trace, with JavaScript samples, as prefix-<measure>.json: one F9 or one scan read task by task (which task
// the write's answer waited behind), not only summed.
const JENIS_JEJAK = ['RunTask', 'EventDispatch', 'FunctionCall', 'TimerFire', 'FireAnimationFrame', 'RunMicrotasks', 'V8.GC_SCAVENGER', 'MajorGC', 'MinorGC',
  'UpdateLayoutTree', 'Layout', 'PrePaint', 'Paint', 'Layerize', 'Commit', 'HitTest', 'ParseHTML', 'EvaluateScript'];
function profilChromium(browser, page) {
  return {
    mulai: () =>
      browser.startTracing(page, {
        categories: [...(process.env.PROFIL_BERKAS ? ['disabled-by-default-v8.cpu_profiler'] : []), 'devtools.timeline', 'disabled-by-default-devtools.timeline', 'toplevel', 'v8', 'v8.execute'],
      }),
    akhir: async (nama, n) => {
      const mentah = String(await browser.stopTracing());
      if (process.env.PROFIL_BERKAS) writeFileSync(`${process.env.PROFIL_BERKAS}-${nama}.json`, mentah);
      const { traceEvents } = JSON.parse(mentah);
      const utas = new Map();
      for (const e of traceEvents) if (e.ph === 'M' && e.name === 'thread_name') utas.set(`${e.pid}:${e.tid}`, e.args.name);
      const jumlah = {};
      for (const e of traceEvents) {
        if (e.ph !== 'X' || !JENIS_JEJAK.includes(e.name)) continue;
        const u = utas.get(`${e.pid}:${e.tid}`) ?? '';
        const mana = u === 'CrRendererMain' ? 'utama' : /DedicatedWorker/.test(u) ? 'pekerja' : null;
        if (!mana) continue;
        const k = `${mana} ${e.name}`;
        jumlah[k] = (jumlah[k] ?? 0) + (e.dur ?? 0) / 1000;
      }
      const per = Object.fromEntries(Object.entries(jumlah).sort((a, b) => b[1] - a[1]).map(([k, v]) => [k, +(v / n).toFixed(2)]));
      console.error('profil', nama, 'ms per attempt', JSON.stringify(per));
    },
  };
}

const chromium = () =>
  denganChromium({ awalan: 'bench-jual-', env: { QIRO_TEST_CONTROL: '1' }, args: ['--disable-gpu'] }, async ({ url, browser }) => {
    const isi = await seed(url);
    const page = await browser.newPage({ viewport: { width: 1280, height: 860 } });
    if (process.env.BENCH_LOG) {
      page.on('console', (m) => console.error('page:', m.text()));
      page.on('crash', () => console.error('page crashed'));
      page.on('close', () => console.error('page closed'));
    }
    await page.addInitScript((isi) => {
      if (sessionStorage.getItem('bench')) return;
      sessionStorage.setItem('bench', '1');
      for (const [k, v] of Object.entries(isi)) localStorage.setItem(k, v);
    }, isi);
    await page.goto(`${url}/kasir/kasir`);
    const ev = (body) => jalankanDiHalaman(page, body);
    for (let i = 0; ; i++) {
      const n = await page.evaluate(async () => (await window.__kovraAkar?.db.getProductCount().catch(() => -1)) ?? -2).catch(() => -3);
      if (n >= N_PRODUK) break;
      if (process.env.BENCH_LOG && i % 10 === 0) console.error('catalogue', n, page.url());
      if (i > 600) throw new Error(`catalogue not pulled (${n})`);
      await tidur(500);
    }
    await page.getByTestId('cari-kasir').waitFor();
    return ukur({
      nama: 'chromium',
      profil: process.env.PROFIL ? profilChromium(browser, page) : undefined,
      ev,
      ketik: (t) => page.keyboard.type(t),
      tombol: (k) => page.keyboard.press({ 'ctrl+a': 'Control+A', BackSpace: 'Backspace' }[k] ?? k),
    });
  });

async function webkitgtk() {
  // A private CUPS with a capture queue: the receipt's bytes are timed to the moment they are complete there.
  const cupsd = (...a) => execFileSync('bash', [join(root, 'tests/cups/cupsd.sh'), ...a], { stdio: 'pipe' });
  const { dir, proc, url, ctl, ev, tutup } = await bukaShell({
    awalan: 'bench-jual-shell-',
    env: { QIRO_TEST_CONTROL: '1' },
    siapkan: (dir) => {
      const cupsDir = join(dir, 'cups');
      cupsd('start', cupsDir, '--default', 'Kasir', 'Kasir');
      return { CUPS_SERVER: join(cupsDir, 'cups.sock'), CUPS_SERVERROOT: join(cupsDir, 'client') };
    },
    bereskan: (dir) => cupsd('stop', join(dir, 'cups')),
  });
  const xdo = (...a) => execFileSync('xdotool', a, { encoding: 'utf8' }).trim();
  try {
    await ctl('window', { label: 'main', op: 'unmaximize' });
    await ctl('window', { label: 'main', op: 'resize', width: 1280, height: 860, force: true });
    const isi = await seed(url);
    await tungguSampai(() => ev(`return location.pathname.endsWith('/onboarding')`).catch(() => false), 300, 'the intro did not show');
    await ev(`for (const [k, v] of Object.entries(${JSON.stringify(isi)})) localStorage.setItem(k, v); window.__lama = true; location.reload(); return true`).catch(() => null);
    await tungguSampai(() => ev(`return !window.__lama && !!window.__kovraAkar?.useAuthStore.getState().isAuthenticated`).catch(() => false), 600, 'no session after the reload');
    await ev(`window.__kovraAkar.router.navigate('/(app)/kasir'); return true`);
    await tungguSampai(
      () => ev(`return (await window.__kovraAkar.db.getProductCount()) >= ${N_PRODUK} && !!document.querySelector('[data-testid="cari-kasir"]')`).catch(() => false),
      3000,
      'catalogue not pulled',
    );
    const ids = xdo('search', '--onlyvisible', '--pid', String(proc.pid)).split('\n').filter(Boolean);
    const luas = (w) => { const g = /Geometry: (\d+)x(\d+)/.exec(xdo('getwindowgeometry', w)); return g ? +g[1] * +g[2] : 0; };
    xdo('windowfocus', '--sync', ids.sort((a, b) => luas(b) - luas(a))[0]);
    const keluar = join(dir, 'cups', 'out', 'Kasir');
    const jumlahJob = () => (existsSync(keluar) ? readdirSync(keluar).filter((f) => f.endsWith('.bin')).length : 0);
    return await ukur({
      nama: 'webkitgtk',
      ev,
      ketik: (t) => xdo('type', '--delay', '1', t),
      tombol: (k) => xdo('key', k === 'Enter' ? 'Return' : k),
      cetak: async () => {
        const sebelum = jumlahJob();
        const t0 = await ev(`const t = performance.timeOrigin + performance.now(); document.querySelector('[data-testid="cetak-nota"]').click(); return t`);
        while (jumlahJob() <= sebelum) await tidur(2);
        const ms = Date.now() - t0;
        // Polled rather than awaited in the page: WebKitGTK now and then answers an awaited evaluation that
        // spans the print with "Unsupported result type" instead of its value.
        await tungguSampai(
          () => ev(`return document.querySelector('[data-testid="cetak-nota"]')?.getAttribute('aria-busy') !== 'true'`).catch(() => false),
          2000,
          'the print did not end',
          5,
        );
        return ms;
      },
    });
  } finally {
    await tutup();
  }
}

await jalankan({ chromium, webkitgtk }, 'aim: scan p95 <= 20 ms, ulang p95 <= 16 ms, bayar p95 <= 50 ms (WebKitGTK) / 33 ms (Chromium), cetak <= 500 ms, cari <= 33 ms after the wait');
