#!/usr/bin/env node
// Products benchmark on a 50,000-product catalogue, measured inside the page as staff meet it:
//   buka        "Kelola Barang" opened -> its first rows shown (50 runs)
//   urut_stok   "Stok paling sedikit" chosen -> the list in that order shown (50 runs)
//   cari        a search word applied -> its rows shown, after the 300 ms wait (50 runs); its breakdown: to the
//               worker's query sent, the query, to the rows in the document, to their frame
//   cari_stok   the offline line-editor search (the device's catalogue) for a word (50 runs)
//   masuk_*     a 50-line stock in saved -> its toast, online and queued (offline) (N_MASUK runs each, 15 unless
//               set), with a breakdown: press -> the toast in the document (of which the server's health check)
//               -> the frame that shows it, and the seconds each form cost the run
//   impor_*     a 10,000-row XLSX: analysis, apply, and the products listed after "Lihat Kelola Barang" (N_IMPOR
//               runs, 5 unless set)
// N_ULANG sets the runs of the first four (50 unless set).
// p95 (and median) per measure, in Chromium and in the shell's WebKitGTK. Needs a display:
//   BUILD_DIR=/work/main/build xvfb-run -a node bench/pages/barang-bench.mjs [chromium|webkitgtk|all]
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { deflateRawSync } from 'node:zlib';
import { bukaShell, denganChromium, jalankan, jalankanDiHalaman, tidur, tungguSampai } from './bersama.mjs';

const N_PRODUK = Number(process.env.N_PRODUK ?? 50_000);
const N = Number(process.env.N_ULANG ?? 50);
const N_MASUK = Number(process.env.N_MASUK ?? 15);
const N_IMPOR = Number(process.env.N_IMPOR ?? 5);
// HANYA=masuk_antre,impor (comma-separated measures) runs those alone, for profiling one of them.
const HANYA = process.env.HANYA ? new Set(process.env.HANYA.split(',')) : null;
const ikut = (k) => !HANYA || HANYA.has(k);

const stat = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return { median_ms: +s[s.length >> 1].toFixed(1), p95_ms: +s[Math.min(s.length - 1, Math.floor(s.length * 0.95))].toFixed(1), n: s.length };
};

async function seed(url) {
  const t = Date.now();
  const email = `bench-barang-${t}@uji.id`;
  const r = await fetch(`${url}/api/_test/seed`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ users: [{ email, password: 'sandi-bench-123', name: 'Staf Bench' }], stores: [{ name: 'Toko Bench', slug: `bench-barang-${t}`, owner: email, generateProducts: N_PRODUK }] }),
  });
  if (!r.ok) throw new Error(`seed ${r.status} ${await r.text()}`);
  const j = await r.json();
  return { kovra_uji: '1', qiro_onboarding_done: '1', qiro_session_token: j.users[0].token, qiro_user_id: j.users[0].id, qiro_user_name: 'Staf Bench', qiro_store_id: j.stores[0].id, qiro_store_name: 'Toko Bench' };
}

// A 10,000-row XLSX (inline strings), made here.
function xlsx(rows, awalan) {
  const crcT = new Uint32Array(256).map((_, n) => { let c = n; for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1; return c >>> 0; });
  const crc = (b) => { let c = 0xffffffff; for (const x of b) c = crcT[(c ^ x) & 0xff] ^ (c >>> 8); return (c ^ 0xffffffff) >>> 0; };
  let sheet = '<worksheet><sheetData><row r="1"><c t="inlineStr"><is><t>Kode</t></is></c><c t="inlineStr"><is><t>Nama Barang</t></is></c><c t="inlineStr"><is><t>Harga Jual</t></is></c><c t="inlineStr"><is><t>Stok</t></is></c></row>';
  for (let i = 1; i <= rows; i++) sheet += `<row r="${i + 1}"><c t="inlineStr"><is><t>${awalan}${i}</t></is></c><c t="inlineStr"><is><t>Barang Impor ${awalan} ${i}</t></is></c><c><v>${1000 + i}</v></c><c><v>${i % 7}</v></c></row>`;
  sheet += '</sheetData></worksheet>';
  const isi = {
    'xl/workbook.xml': '<workbook xmlns:r="r"><sheets><sheet name="Barang" sheetId="1" r:id="rId1"/></sheets></workbook>',
    'xl/_rels/workbook.xml.rels': '<Relationships><Relationship Id="rId1" Target="worksheets/sheet1.xml"/></Relationships>',
    'xl/worksheets/sheet1.xml': sheet,
  };
  const lokal = [], pusat = [];
  let pos = 0;
  for (const [nama, teks] of Object.entries(isi)) {
    const raw = Buffer.from(teks), z = deflateRawSync(raw), n = Buffer.from(nama), c = crc(raw);
    const h = Buffer.alloc(30); h.writeUInt32LE(0x04034b50, 0); h.writeUInt16LE(20, 4); h.writeUInt16LE(8, 8); h.writeUInt32LE(c, 14); h.writeUInt32LE(z.length, 18); h.writeUInt32LE(raw.length, 22); h.writeUInt16LE(n.length, 26);
    const d = Buffer.alloc(46); d.writeUInt32LE(0x02014b50, 0); d.writeUInt16LE(20, 4); d.writeUInt16LE(20, 6); d.writeUInt16LE(8, 10); d.writeUInt32LE(c, 16); d.writeUInt32LE(z.length, 20); d.writeUInt32LE(raw.length, 24); d.writeUInt16LE(n.length, 28); d.writeUInt32LE(pos, 42);
    lokal.push(h, n, z); pusat.push(d, n); pos += 30 + n.length + z.length;
  }
  const cd = Buffer.concat(pusat), e = Buffer.alloc(22);
  e.writeUInt32LE(0x06054b50, 0); e.writeUInt16LE(3, 8); e.writeUInt16LE(3, 10); e.writeUInt32LE(cd.length, 12); e.writeUInt32LE(pos, 16);
  return Buffer.concat([...lokal, cd, e]).toString('base64');
}

// In the page: a waiter on the document (answers the time of the frame after the condition holds).
const PASANG = `
if (!window.__bangku) {
  const b = (window.__bangku = {});
  // Every wait has a bound: a lost press or a screen that never came fails the run with what it waited for.
  b.tunggu = (pred, apa = 'condition', batas = 30000) => new Promise((res, gagal) => {
    let mo = null;
    const habis = setTimeout(() => { mo?.disconnect(); gagal(new Error(apa + ': not seen in ' + batas + ' ms; page: ' + document.body.innerText.slice(0, 240).replace(/\\s+/g, ' '))); }, batas);
    const cek = () => { if (!pred()) return false; clearTimeout(habis); b.terlihatPada = performance.now(); requestAnimationFrame(() => res(performance.now())); return true; };
    if (cek()) return;
    mo = new MutationObserver(() => { if (cek()) mo.disconnect(); });
    mo.observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true });
  });
  // For the bench's own steps (seeding lines): answered as soon as the condition holds, without the frame.
  b.tungguSaja = (pred, apa = 'condition', batas = 30000) => new Promise((res, gagal) => {
    if (pred()) return res(true);
    const habis = setTimeout(() => { mo.disconnect(); gagal(new Error(apa + ': not seen in ' + batas + ' ms; page: ' + document.body.innerText.slice(0, 240).replace(/\\s+/g, ' '))); }, batas);
    const mo = new MutationObserver(() => { if (pred()) { mo.disconnect(); clearTimeout(habis); res(true); } });
    mo.observe(document.body, { subtree: true, childList: true });
  });
  // The server's health check timed (start and end), for the queued save's breakdown.
  if (!window.__fetchAsli) {
    window.__fetchAsli = window.fetch;
    window.fetch = function (u, i) {
      const alamat = String(u?.url ?? u);
      const sehat = alamat.includes('/api/health');
      const stok = alamat.includes('/api/mobile/stock/moves') && String(i?.method ?? '').toUpperCase() === 'POST';
      const t0 = performance.now();
      const p = window.__fetchAsli.call(this, u, i);
      const b = window.__bangku;
      if (sehat) p.then(() => b?.health.push([t0, performance.now()]), () => b?.health.push([t0, performance.now()]));
      // The stock route's send: until its answer's headers (the body is read by the caller right after).
      if (stok) p.then(() => b?.kirimStok.push([t0, performance.now()]), () => b?.kirimStok.push([t0, performance.now()]));
      return p;
    };
  }
  b.health = [];
  b.kirimStok = [];
  // The database worker's searches timed (sent, answered), for the search's breakdown; and the queue's insert.
  b.kueri = [];
  if (!Worker.prototype.__kirimAsli) {
    const kirim = (Worker.prototype.__kirimAsli = Worker.prototype.postMessage);
    const dikirim = new Map();
    Worker.prototype.postMessage = function (m, ...r) {
      const sql = m && m.op === 'sql' && typeof m.sql === 'string' ? m.sql : '';
      // The stock save's own statements: its expiry check and the queue's insert.
      const tanda = sql.startsWith('INSERT INTO pending_tulis') ? 'antre' : sql.startsWith('SELECT kode FROM products WHERE batch_tracked') ? 'periksa' : null;
      if (m && (m.op === 'saring' || m.op === 'cari' || tanda)) {
        if (!this.__diukur) {
          this.__diukur = true;
          this.addEventListener('message', (e) => { const a = dikirim.get(e.data?.id); if (a) { dikirim.delete(e.data.id); window.__bangku?.kueri.push([a[0], a[1], performance.now()]); } });
        }
        dikirim.set(m.id, [tanda ?? m.op, performance.now()]);
      }
      return kirim.call(this, m, ...r);
    };
  }
  b.terlihat = (sel) => [...document.querySelectorAll(sel)].find((e) => e.getClientRects().length > 0);
  b.klik = (sel, apa) => { const e = b.terlihat(sel); if (!e) throw new Error(apa + ': nothing to press'); e.click(); };
  b.daftar = () => b.terlihat('[data-testid="daftar-barang"]');
  b.teks = () => b.daftar()?.innerText ?? '';
}
return true;`;

// One script in the page, bounded from outside too: an evaluation the page never answers (a blocked main
// thread, a reload under it) fails the run naming its stage instead of holding it.
const BATAS_EV_MS = 240_000;
const berbatas = (ev) => (script, apa = 'script') => {
  let t;
  return Promise.race([ev(script), new Promise((_, gagal) => { t = setTimeout(() => gagal(new Error(`${apa}: no answer from the page in ${BATAS_EV_MS} ms`)), BATAS_EV_MS); })]).finally(() => clearTimeout(t));
};
// The stand-in's log under a data folder: its last lines (health checks and page files left out), for a failure.
function logServer(dir, n = 40) {
  const cari = (d) => {
    for (const f of readdirSync(d)) {
      const p = join(d, f);
      if (statSync(p).isDirectory()) { const x = cari(p); if (x) return x; } else if (f === 'qiro.log') return p;
    }
    return null;
  };
  try {
    const p = dir && cari(dir);
    return p ? readFileSync(p, 'utf8').split('\n').filter((l) => l && !/ GET \/(api\/health|kasir\/)/.test(l)).slice(-n) : [];
  } catch {
    return [];
  }
}
const jejak = (mesin, apa) => process.stderr.write(`[barang-bench ${mesin} ${new Date().toISOString().slice(11, 19)}] ${apa}\n`);

async function ukur(d0) {
  const d = { ...d0, ev: berbatas(d0.ev) };
  const log = (apa) => jejak(d.mesin, apa);
  const hasil = {};
  // The first full pull may still be settling the page (its boot gates); measure once it rests.
  await tidur(3_000);
  await tungguSampai(() => d.ev('return !!window.__kovraAkar?.router').catch(() => false), 600, 'page harness');
  await d.ev(PASANG);
  const nav = (r) => d.ev(`window.__kovraAkar.router.navigate(${JSON.stringify(r)}); return true`, `navigate ${r}`);
  const ke = async (r, tanda) => { await nav(r); await tungguSampai(() => d.ev(`return ${tanda}`), 300, `${r} did not open`); };

  // Open: from the home screen to the first rows drawn; the list query dropped each time so it reads again.
  if (ikut('buka')) {
    log('buka');
    const buka = [];
    for (let i = 0; i < N + 2; i++) {
      await ke('/(app)/kasir', `!!document.querySelector('[data-testid="layar-kasir"]')`);
      await d.ev(`window.__kovraAkar.queryClient.removeQueries({ queryKey: ['products'] }); return true`);
      const ms = await d.ev(`const t0 = performance.now(); window.__kovraAkar.router.navigate('/(app)/products');
        const t1 = await window.__bangku.tunggu(() => /BRG\\d{6}/.test(window.__bangku.teks()), 'list open ${i}'); return t1 - t0;`, `buka ${i}`);
      if (i >= 2) buka.push(ms);
    }
    hasil.buka = stat(buka);
  }

  // Sort and search go through the list hook's own state, as the sheet's choice and the search box set it.
  if (ikut('urut_stok') || ikut('cari')) {
    log('urut_stok');
    const urut = [], cari = [], cariRinci = {};
    for (let i = 0; i < N + 2; i++) {
      await d.ev(`window.__kovraAkar.queryClient.removeQueries({ queryKey: ['products'] }); return true`);
      // Only the sheet's own choices (radios): the toolbar's sort button carries the current choice's name too, and
      // a press on it instead of the choice changes nothing, so the list never reorders.
      const ms = await d.ev(`const b = window.__bangku;
        const pilihan = (label) => b.terlihat('[role="radio"][aria-label="' + label + '"]');
        const pilih = ${i % 2 === 0 ? "'Stok paling sedikit'" : "'Nama A–Z'"};
        await b.tunggu(() => !pilihan('Stok paling sedikit'), 'sort ${i}: the last sort sheet gone', 15000);
        const tombol = [...document.querySelectorAll('[role="button"]')].find((e) => e.getClientRects().length > 0 && /^Urutkan/.test(e.getAttribute('aria-label') ?? ''));
        if (!tombol) throw new Error('sort ${i}: no "Urutkan" button');
        tombol.click();
        await b.tunggu(() => pilihan(pilih)?.getAttribute('aria-checked') === 'false', 'sort ${i}: the sort sheet with ' + pilih + ' not chosen yet', 15000);
        const sebelum = b.teks();
        const t1 = performance.now();
        pilihan(pilih).click();
        const t2 = await b.tunggu(() => { const t = b.teks(); return t !== sebelum && /BRG\\d{6}/.test(t); }, 'sort ${i}: the list in ' + pilih + ' order');
        return t2 - t1;`, `urut ${i}`);
      if (i >= 2 && i % 2 === 0) urut.push(ms);
    }
    hasil.urut_stok = stat(urut);
    log('cari');
    for (let i = 0; i < N + 2; i++) {
      // The generated catalogue's names: word(i % 10), word(i / 10 % 10), i.
      const W = ['Beras', 'Gula', 'Kopi', 'Teh', 'Susu', 'Roti', 'Mie', 'Minyak', 'Sabun', 'Sampo'];
      const k = 1 + ((i * 7919) % (N_PRODUK - 1));
      const kata = `${W[k % 10]} ${W[Math.floor(k / 10) % 10]} ${k}`;
      const [ms, rinci] = await d.ev(`const b = window.__bangku; const el = b.terlihat('[data-testid="cari-barang"]');
        if (!el) throw new Error('search ${i}: no search box');
        const set = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
        b.kueri = [];
        set.call(el, ${JSON.stringify(kata)}); el.dispatchEvent(new Event('input', { bubbles: true }));
        const t0 = performance.now();
        const t1 = await b.tunggu(() => b.teks().includes(${JSON.stringify(kata)}), 'search ${i} for ${kata}');
        const q = b.kueri.filter(([op, a]) => op === 'saring' && a >= t0).pop();
        // Past the wait: to the query sent, the query in the worker, then to the rows in the document and their frame.
        return [t1 - t0 - 300, q ? [q[1] - t0 - 300, q[2] - q[1], b.terlihatPada - q[2], t1 - b.terlihatPada] : null];`, `cari ${i}`);
      if (i >= 2) {
        cari.push(ms);
        if (rinci) for (const [k, v] of ['ke_kueri', 'kueri', 'ke_dokumen', 'ke_bingkai'].entries()) (cariRinci[v] ??= []).push(rinci[k]);
      }
    }
    hasil.cari = stat(cari);
    hasil.cari_rincian = Object.fromEntries(Object.entries(cariRinci).map(([k, v]) => [k, stat(v)]));
  }

  // The line editor's offline search: the device's catalogue, as cariBarangStok falls back to it.
  if (ikut('cari_stok')) {
    log('cari_stok');
    const cs = [];
    for (let i = 0; i < N + 2; i++) {
      const ms = await d.ev(`const t0 = performance.now(); await window.__kovraAkar.db.searchProducts(${JSON.stringify(['gula', 'kopi 12', 'teh susu', 'beras 4', 'sabun'][i % 5])}, null, 8, 0, { semuaJenis: true }); return performance.now() - t0;`, `cari_stok ${i}`);
      if (i >= 2) cs.push(ms);
    }
    hasil.cari_stok = stat(cs);

    }
  if (ikut('masuk_online') || ikut('masuk_antre')) {
    // A 50-line stock in. The lines come through the form's route, one at a time, as "Tambah stok" on the product
    // list seeds them (typing 50 searches would spend half a minute a form); then the save is pressed once the
    // button is enabled for all 50 (a press on a disabled button is lost and the toast never comes).
    const isiBaris = (i) => `const b = window.__bangku;
      await b.tunggu(() => !b.terlihat('[data-testid^="baris-stok-"]') && !/Stok masuk dicatat|Disimpan di perangkat/.test(document.body.innerText), 'stock in ${i}: an empty form and no toast left', 15000);
      for (let k = 0; k < 50; k++) {
        const kode = 'BRG' + String(1 + ((k * 997 + ${i}) % ${N_PRODUK - 1})).padStart(6, '0');
        window.__kovraAkar.router.setParams({ kode, nama: 'Barang ' + kode, sisa: '0', skala: '1', t: '${i}-' + k + '-' + Date.now() });
        await b.tungguSaja(() => !!document.querySelector('[data-testid="baris-stok-' + kode + '"]'), 'stock in ${i}: line ' + (k + 1) + ' (' + kode + ')', 15000);
      }
      await b.tunggu(() => { const t = b.terlihat('[data-testid="simpan-stok-masuk"]'); return !!t && t.getAttribute('aria-disabled') !== 'true' && /\\(50 barang\\)/.test(t.innerText); }, 'stock in ${i}: the save button enabled for 50 lines', 30000);
      return true;`;
    for (const [nama, offline] of [['masuk_online', false], ['masuk_antre', true]].filter(([n]) => ikut(n))) {
      log(nama);
      const xs = [];
      // Where the time goes: press -> the toast in the document (of which the health check), then -> its frame.
      const rinci = { dom: [], health: [], bingkai: [], tahap: {} };
      const t0Mode = Date.now();
      for (let i = 0; i < N_MASUK; i++) {
        // The form's line search may draw after the form itself on a busy machine: wait for it to be visible.
        await ke('/(app)/stock-in-form', `[...document.querySelectorAll('[data-testid="cari-barang-stok"]')].some((e) => e.getClientRects().length > 0)`);
        await d.ev(isiBaris(i), `${nama} ${i}: lines`);
        if (offline) await d.offline(true);
        try {
          const [ms, dom, sehat, tahap] = await d.ev(`const b = window.__bangku; b.health = []; b.kirimStok = []; b.kueri = []; const t0 = performance.now();
            b.klik('[data-testid="simpan-stok-masuk"]', 'stock in ${i}: save');
            const t1 = await b.tunggu(() => ${offline ? '/Disimpan di perangkat/' : '/Stok masuk dicatat/'}.test(document.body.innerText), '${nama} ${i}: its toast');
            const dom = b.terlihatPada - t0;
            const sehat = b.health.filter(([a]) => a >= t0 && a <= t1).reduce((n, [a, z]) => n + (z - a), 0);
            // The steps to the toast: press -> the expiry check sent, the check in the worker, -> the stock route's
            // send starts, its answer, -> the queue's insert sent, the insert in the worker, -> the toast in the
            // document (null where a step did not happen).
            const periksa = b.kueri.find(([op, a]) => op === 'periksa' && a >= t0);
            const kirim = b.kirimStok.find(([a]) => a >= t0), sisip = b.kueri.find(([op, a]) => op === 'antre' && a >= t0);
            const selang = (a, z) => (a !== undefined && z !== undefined ? z - a : null);
            const akhir = sisip?.[2] ?? kirim?.[1];
            const tahap = [selang(t0, periksa?.[1]), selang(periksa?.[1], periksa?.[2]), selang(periksa?.[2] ?? t0, kirim?.[0]), selang(kirim?.[0], kirim?.[1]),
              selang(kirim?.[1], sisip?.[1]), selang(sisip?.[1], sisip?.[2]), selang(akhir, akhir === undefined ? undefined : b.terlihatPada)];
            // The form empties and goes back just after its toast: the next form opens once this one has left.
            await b.tunggu(() => !b.terlihat('[data-testid="form-stok-masuk"]'), '${nama} ${i}: the form left', 15000);
            return [t1 - t0, dom, sehat, tahap];`, `${nama} ${i}`);
          xs.push(ms);
          rinci.dom.push(dom);
          rinci.bingkai.push(ms - dom);
          rinci.health.push(sehat);
          for (const [k, v] of ['ke_periksa', 'periksa', 'ke_kirim', 'kirim', 'ke_antre', 'antre', 'ke_toast'].entries()) if (tahap[k] !== null) (rinci.tahap[v] ??= []).push(tahap[k]);
        } finally {
          if (offline) await d.offline(false);
        }
      }
      hasil[nama] = stat(xs);
      hasil[nama + '_rincian'] = { toast_di_dokumen: stat(rinci.dom), health: stat(rinci.health), ke_bingkai: stat(rinci.bingkai), tahap: Object.fromEntries(Object.entries(rinci.tahap).map(([k, v]) => [k, stat(v)])), detik_per_form: +((Date.now() - t0Mode) / 1000 / N_MASUK).toFixed(2) };
    }
  }

  // Import of 10,000 rows: the file given to the picker, then analysis, apply and the list.
  if (ikut('impor')) {
    log('impor');
    const an = [], ap = [], li = [];
    // Each import adds 10,000 products: a failure ends the imports (named with its number and the products the
    // store then held) and the run still reports what it measured.
    for (let i = 0; i < N_IMPOR; i++) try {
      if (i % 10 === 0) log(`impor ${i}`);
      const awalan = `IMP${Date.now() % 100000}X${i}`;
      // The screen keeps its last result while it stays mounted: each import starts from a fresh page.
      await d.ev('window.__bangku = null; setTimeout(() => location.reload(), 0); return true').catch(() => null);
      await tidur(1_500);
      await tungguSampai(() => d.ev('return !!window.__kovraAkar?.router').catch(() => false), 600, 'page harness after reload');
      await d.ev(PASANG);
      await ke('/(app)/impor-barang', `!!document.querySelector('[data-testid="pilih-berkas"]')`);
      await d.ev(`const bytes = Uint8Array.from(atob(${JSON.stringify(xlsx(10_000, awalan))}), (c) => c.charCodeAt(0));
        const kirim = HTMLInputElement.prototype.__asli ?? HTMLInputElement.prototype.dispatchEvent;
        HTMLInputElement.prototype.__asli = kirim;
        HTMLInputElement.prototype.dispatchEvent = function (e) {
          if (this.type !== 'file' || e.type !== 'click') return kirim.call(this, e);
          const dt = new DataTransfer(); dt.items.add(new File([bytes], 'barang.xlsx', { type: 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet' }));
          this.files = dt.files; return kirim.call(this, new Event('change', { bubbles: true }));
        };
        return true;`, `impor ${i}: the file`);
      const r = await d.ev(`const b = window.__bangku;
        const t0 = performance.now(); b.klik('[data-testid="pilih-berkas"]', 'import ${i}: pick');
        const t1 = await b.tunggu(() => document.body.innerText.includes('10000 barang siap diimpor'), 'import ${i}: the analysis', 120000);
        await b.tunggu(() => { const t = b.terlihat('[data-testid="impor-terapkan"]'); return !!t && t.getAttribute('aria-disabled') !== 'true'; }, 'import ${i}: apply enabled', 15000);
        b.klik('[data-testid="impor-terapkan"]', 'import ${i}: apply');
        const t2 = await b.tunggu(() => document.body.innerText.includes('10000 barang diimpor'), 'import ${i}: the result', 120000);
        const lihat = [...document.querySelectorAll('[role="button"]')].find((e) => e.getClientRects().length > 0 && e.textContent === 'Lihat Kelola Barang');
        if (!lihat) throw new Error('import ${i}: no "Lihat Kelola Barang"');
        lihat.click();
        const t3 = performance.now();
        window.__kovraAkar.queryClient.removeQueries({ queryKey: ['products'] });
        const nama = 'Barang Impor ${awalan} 1';
        const t4 = await b.tunggu(() => !!b.daftar(), 'import ${i}: Kelola Barang', 60000);
        // Listed at once under the name order ("Barang Impor …" sorts early): no search needed, nor its wait.
        if (b.teks().includes(nama)) return [t1 - t0, t2 - t1, t4 - t3];
        const set = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
        const el = b.terlihat('[data-testid="cari-barang"]');
        if (!el) throw new Error('import ${i}: no search box');
        set.call(el, ${JSON.stringify(awalan + '1')}); el.dispatchEvent(new Event('input', { bubbles: true }));
        const t5 = await b.tunggu(() => b.teks().includes(nama), 'import ${i}: the imported product listed', 60000);
        set.call(el, ''); el.dispatchEvent(new Event('input', { bubbles: true }));
        return [t1 - t0, t2 - t1, Math.max(t4, t5 - 300) - t3];`, `impor ${i}`);
      an.push(r[0]); ap.push(r[1]); li.push(r[2]);
    } catch (e) {
      hasil.impor_gagal = { ke: i + 1, produk_sebelumnya: N_PRODUK + 10_000 * i, pesan: String(e?.message ?? e).slice(0, 400) };
      // What the network and the server saw: the browser's failed requests (Chromium) and the stand-in's log.
      if (d.gagalJaringan) hasil.impor_gagal.permintaan_gagal = d.gagalJaringan().slice(-10);
      hasil.impor_gagal.log_server = logServer(d.dirServer);
      log(`impor ${i} failed: ${hasil.impor_gagal.pesan}`);
      break;
    }
    if (an.length) {
      hasil.impor_analisa = stat(an);
      hasil.impor_terapkan = stat(ap);
      hasil.impor_tampil = stat(li);
    }
  }
  log('done');
  return hasil;
}

async function chromium() {
  return denganChromium({ awalan: 'bench-barang-', env: { QIRO_TEST_CONTROL: '1' } }, async ({ url, browser, home }) => {
    const ls = await seed(url);
    const ctx = await browser.newContext({ viewport: { width: 1280, height: 860 } });
    const page = await ctx.newPage();
    // Every failed request with its error and how long it had been on its way.
    const gagal = [], mulai = new WeakMap();
    page.on('request', (r) => mulai.set(r, Date.now()));
    page.on('requestfailed', (r) => gagal.push({ pada: new Date().toISOString().slice(11, 23), metode: r.method(), url: r.url().replace(url, '').slice(0, 120), galat: r.failure()?.errorText, ms: Date.now() - (mulai.get(r) ?? Date.now()) }));
    await page.addInitScript((isi) => { if (!sessionStorage.getItem('b')) { sessionStorage.setItem('b', '1'); for (const [k, v] of Object.entries(isi)) localStorage.setItem(k, v); } }, ls);
    await page.goto(`${url}/kasir`);
    await page.waitForFunction(async (n) => (await window.__kovraAkar?.db.getProductCount().catch(() => 0)) >= n, N_PRODUK, { timeout: 600_000, polling: 500 });
    return ukur({ mesin: 'chromium', ev: (s) => jalankanDiHalaman(page, s), offline: (v) => ctx.setOffline(v), gagalJaringan: () => gagal, dirServer: home });
  });
}

async function webkitgtk() {
  const s0 = await bukaShell({ awalan: 'bench-barang-shell-', env: { QIRO_TEST_CONTROL: '1' } });
  const s = { ...s0, ev: berbatas(s0.ev) };
  try {
    const ls = await seed(s.url);
    await s.ev(`for (const [k, v] of Object.entries(${JSON.stringify(ls)})) localStorage.setItem(k, v); location.reload(); return true`).catch(() => null);
    await tungguSampai(async () => (await s.ev(`return (await window.__kovraAkar?.db.getProductCount().catch(() => 0)) ?? 0`).catch(() => 0)) >= N_PRODUK, 6000, 'catalogue', 100);
    await s.ctl('window', { label: 'main', op: 'resize', width: 1280, height: 860, force: true });
    // Offline in the shell: the server's stock route fails as an unreachable one does.
    const offline = async (v) => {
      await fetch(`${s.url}/api/_test/faults`, v
        ? { method: 'POST', headers: { 'content-type': 'application/json', 'x-qiro-uji': '1' }, body: JSON.stringify({ path: '/api/mobile/stock/moves', mode: 'status', status: 503 }) }
        : { method: 'DELETE', headers: { 'x-qiro-uji': '1' } });
    };
    return await ukur({ mesin: 'webkitgtk', ev: s.ev, offline, dirServer: s.dir });
  } finally {
    await s0.tutup();
  }
}

await jalankan({ chromium, webkitgtk }, 'targets (p95): buka ≤ 300, urut_stok ≤ 250, cari ≤ 100, cari_stok ≤ 100, masuk_online ≤ 500, masuk_antre ≤ 150, impor_analisa ≤ 2000, impor_terapkan ≤ 5000, impor_tampil ≤ 3000 ms');
