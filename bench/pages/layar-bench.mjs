#!/usr/bin/env node
// Store display benchmark, measured in the page as the display meets it at 1920×1080: a playlist of 60 slides
// with 150 images (40 posters with a 1600 px background and a 960 px photo, 15 full-screen 1600 px images, 5 price
// lists of 11 products with 128 px pictures), the local server over loopback.
//   - 200 answer → first slide shown: the disk cache emptied and the page reloaded, so the answer comes whole
//     and every image is fetched and stored; from the playlist answer's end (resource timing) to the frame after
//     the first slide has both its pictures drawn. Median and p95 of S samples.
//   - a 304 poll: the main-thread work it sets off: the script from the answer to the end of React's commit,
//     plus the next frame's rendering; a quiet moment's figures beside it.
//   - a fade: the longest task (the longest gap in a chain of zero-delay message tasks) and the longest frame
//     gap while a slide fades in.
// R runs (three unless told), every run reported, in Chromium (Debian's /usr/bin/chromium through
// playwright-core) and in the shell's WebKitGTK (full screen on the X display). Needs a 1920×1080 display:
//   BUILD_DIR=/work/main/build xvfb-run -a -s "-screen 0 1920x1080x24" node bench/pages/layar-bench.mjs [chromium|webkitgtk|all]
import { bukaShell, denganChromium, jalankan, jalankanDiHalaman, tidur, tungguSampai } from './bersama.mjs';

const R = Number(process.env.R ?? 3);
const S = Number(process.env.S ?? 8);
const P = Number(process.env.P ?? 6);
const F = Number(process.env.F ?? 6);

const stat = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return { median_ms: +s[s.length >> 1].toFixed(1), p95_ms: +s[Math.min(s.length - 1, Math.floor(s.length * 0.95))].toFixed(1), max_ms: +s[s.length - 1].toFixed(1), n: s.length };
};

async function json(url, init) {
  const r = await fetch(url, init);
  if (!r.ok) throw new Error(`${url} ${r.status} ${await r.text()}`);
  return r.json();
}
const kirim = (url, path, body) => json(url + path, { method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify(body) });

async function siapkan(url) {
  const t = Date.now();
  const email = `bench-layar-${t}@uji.id`;
  const r = await kirim(url, '/api/_test/seed', {
    users: [{ email, password: 'sandi-bench-123', name: 'Pemilik Bench' }],
    stores: [{
      name: 'Toko Bench', slug: `bench-layar-${t}`, owner: email, storeType: 'RETAIL',
      settings: { layarToko: { intervalPollMs: 5000, transisi: 'NONE' } },
      products: Array.from({ length: 55 }, (_, i) => ({ kode: `L${i}`, nama: `Barang Layar ${i}`, kategori: 'Umum', hargajual: 5000 + i * 250, sisa: 100 })),
    }],
  });
  const token = r.users[0].token;
  const storeId = r.stores[0].id;
  const warna = (i) => `#${((i * 2654435761) >>> 8 & 0x7f7f7f).toString(16).padStart(6, '0')}`;
  const gambar = (lebar, tinggi, i) => kirim(url, '/api/_test/signage/image', { storeId, lebar, tinggi, warna: warna(i), warna2: warna(i + 7) }).then((x) => x.path);
  for (let i = 0; i < 55; i++) {
    const avatar = await gambar(128, 128, i);
    await json(`${url}/api/mobile/products/L${i}`, { method: 'PUT', headers: { authorization: `Bearer ${token}`, 'x-store-id': storeId, 'content-type': 'application/json' }, body: JSON.stringify({ avatar }) });
  }
  const slides = [];
  for (let i = 0; i < 40; i++) {
    slides.push({ id: `p${i}`, jenis: 'POSTER', gambar: await gambar(960, 960, 100 + i), latarGambar: await gambar(1600, 900, 200 + i), label: 'Promo', judul: `Poster ${i}`, subjudul: 'Minggu ini saja', latar: ['EMERALD', 'MERAH', 'KUNING', 'BIRU', 'GELAP'][i % 5], produk: [`L${i % 55}`] });
    if (i % 8 === 7) slides.push({ id: `h${i >> 3}`, jenis: 'HARGA', judul: 'Daftar harga', kolom: 2, tampilGambar: true, produk: Array.from({ length: 11 }, (_, k) => `L${(i >> 3) * 11 + k}`) });
    if (i % 8 === 1 || i % 8 === 4 || i % 8 === 6) slides.push({ id: `g${slides.length}`, jenis: 'GAMBAR', gambar: await gambar(1600, 900, 300 + i), judul: `Gambar ${i}` });
  }
  if (slides.length !== 60) throw new Error(`${slides.length} slides`);
  const pasang = (durasiDetik) => kirim(url, '/api/_test/signage/slides', { storeId, slides: slides.map((s) => ({ ...s, durasiDetik })) });
  const opsi = (layarToko) => kirim(url, '/api/_test/store-settings', { storeId, set: { layarToko } });
  await pasang(600);
  const p = await json(`${url}/api/signage/playlist`, { headers: { 'x-signage-token': (await kirim(url, '/api/signage/pair', { kode: (await kirim(url, '/api/_test/signage/code', { storeId })).kode, deviceLabel: 'cek' })).token } });
  if (Object.keys(p.gambar).length !== 150) throw new Error(`${Object.keys(p.gambar).length} images in the playlist`);
  const { kode } = await kirim(url, '/api/_test/signage/code', { storeId });
  return { storeId, kode, pasang, opsi };
}

const isiAwal = { kovra_uji: '1', qiro_onboarding_done: '1' };

// The page's measuring kit: a wait on the DOM, and the chain of message tasks that sees where the main thread went.
const PASANG = `
if (!window.__bangku) {
  const b = (window.__bangku = {});
  b.tunggu = (pred, batas = 60000) => new Promise((res, gagal) => {
    let mo = null;
    const habis = setTimeout(() => { mo?.disconnect(); gagal(new Error('waited ' + batas + ' ms')); }, batas);
    const cek = () => { if (!pred()) return false; clearTimeout(habis); requestAnimationFrame(() => res(performance.now())); return true; };
    if (cek()) return;
    mo = new MutationObserver(() => { if (cek()) mo.disconnect(); });
    mo.observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true });
  });
  // Runs the chain for ms; answers its gaps between messages and its longest gap (ms).
  b.rantai = (ms) => new Promise((res) => {
    const ch = new MessageChannel();
    const t0 = performance.now();
    let akhir = t0, terlama = 0;
    const celah = [];
    ch.port1.onmessage = () => {
      const k = performance.now();
      celah.push(k - akhir);
      terlama = Math.max(terlama, k - akhir);
      akhir = k;
      if (k - t0 < ms) ch.port2.postMessage(0); else { ch.port1.close(); res({ celah, terlama }); }
    };
    ch.port2.postMessage(0);
  });
  // The work of one event as its own tasks: the script it sets off (its microtasks and React's commit, which
  // ends before a zero-delay timer posted with it runs), then the next frame's style, layout and paint (a
  // message posted from the frame callback arrives once the frame is drawn).
  b.kerja = () => new Promise((res) => {
    const t0 = performance.now();
    setTimeout(() => {
      const t1 = performance.now();
      requestAnimationFrame(() => {
        const t2 = performance.now();
        const ch = new MessageChannel();
        ch.port1.onmessage = () => { ch.port1.close(); res({ skrip: t1 - t0, bingkai: performance.now() - t2 }); };
        ch.port2.postMessage(0);
      });
    }, 0);
  });
  b.bingkai = (ms) => new Promise((res) => {
    const t0 = performance.now();
    let akhir = t0, terlama = 0;
    const f = (k) => { terlama = Math.max(terlama, k - akhir); akhir = k; if (k - t0 < ms) requestAnimationFrame(f); else res(terlama); };
    requestAnimationFrame(f);
  });
  b.el = (id) => document.querySelector('[data-testid="' + id + '"]');
  b.slideKini = () => [...document.querySelectorAll('[data-testid^="slide-"]')].map((e) => e.dataset.testid).pop() ?? null;
  // The first slide (a poster) is shown once its background and its photo are drawn from object URLs.
  b.posterSiap = (id) => { const e = b.el('slide-' + id); return !!e && (e.outerHTML.match(/blob:/g) ?? []).length >= 2; };
  const asli = window.fetch.bind(window);
  b.jawaban = [];
  window.fetch = async (...a) => {
    const r = await asli(...a);
    if (String(a[0]).includes('/api/signage/playlist')) {
      b.jawaban.push({ t: performance.now(), status: r.status });
      // The chain starts before the page's own code sees the answer, so all the work it causes is counted.
      const cb = b.saatPoll;
      b.saatPoll = null;
      cb?.(r.status);
    }
    return r;
  };
}
return true;`;

async function ukurSatu(muat, ev, s) {
  const harness = async () => {
    await tungguSampai(() => ev(`return !!window.__kovraAkar?.useLayarStore`).catch(() => false), 600, 'page harness', 50);
    await ev(PASANG);
  };
  // 200 → first slide: an empty disk cache and a fresh page each time.
  const pertama = [];
  for (let i = 0; i < S; i++) {
    await ev(`await caches.delete('kovra-layar'); return true`);
    await muat();
    await harness();
    const ms = await ev(`const b = window.__bangku;
      if (b.posterSiap('p0')) return null;
      const t1 = await b.tunggu(() => b.posterSiap('p0'));
      const e = performance.getEntriesByType('resource').filter((x) => x.name.includes('/api/signage/playlist')).pop();
      return e ? t1 - e.responseEnd : null;`);
    if (ms === null) throw new Error('the first slide showed before the measuring kit was in place');
    pertama.push(ms);
  }
  // 304 polls, and the same window with no poll for the baseline.
  const poll = [];
  const dasar = [];
  for (let i = 0; i < P; i++) {
    poll.push(await ev(`const b = window.__bangku;
      return await new Promise((r, gagal) => { b.saatPoll = (status) => status === 304 ? r(b.kerja()) : gagal(new Error('poll answered ' + status)); });`));
    dasar.push(await ev(`await new Promise((r) => setTimeout(r, 1500)); return await window.__bangku.kerja();`));
  }
  return { pertama, poll, dasar };
}

async function ukurPudar(ev, s) {
  await s.pasang(2);
  await s.opsi({ intervalPollMs: 60000, transisi: 'FADE' });
  const tugas = [];
  const bingkai = [];
  await tungguSampai(() => ev(`const m = window.__kovraAkar.useLayarStore.getState().tersimpan?.muatan; return m?.playlist.transisi === 'FADE' && m.slides[0].durasiDetik === 2`).catch(() => false), 300, 'the FADE playlist', 100);
  for (let i = 0; i < F; i++) {
    const r = await ev(`const b = window.__bangku;
      const kini = b.slideKini();
      await b.tunggu(() => b.slideKini() !== kini, 10000);
      const [c, f] = await Promise.all([b.rantai(800), b.bingkai(800)]);
      return { terlama: c.terlama, bingkai: f, w: innerWidth, h: innerHeight };`);
    if (r.w !== 1920 || r.h !== 1080) throw new Error(`the display is ${r.w}×${r.h}`);
    tugas.push(r.terlama);
    bingkai.push(r.bingkai);
  }
  await s.opsi({ intervalPollMs: 5000, transisi: 'NONE' });
  await s.pasang(600);
  return { tugas, bingkai };
}

async function semuaRun(muat, ev, s) {
  const run = [];
  for (let k = 0; k < R; k++) {
    const { pertama, poll, dasar } = await ukurSatu(muat, ev, s);
    const { tugas, bingkai } = await ukurPudar(ev, s);
    // A quiet moment's figures (a bare timer and an unchanged frame) are the floor the poll's are read against.
    const d = { skrip: stat(dasar.map((x) => x.skrip)).median_ms, bingkai: stat(dasar.map((x) => x.bingkai)).median_ms };
    run.push({
      pertama_200_ke_slide: stat(pertama),
      poll_304_kerja_utas: { ...stat(poll.map((x) => x.skrip + x.bingkai)), skrip: stat(poll.map((x) => x.skrip)), bingkai: stat(poll.map((x) => x.bingkai)), diam: d },
      pudar_tugas_terlama: stat(tugas),
      pudar_celah_bingkai_terlama: stat(bingkai),
    });
  }
  return run;
}

async function chromium() {
  return denganChromium({ awalan: 'bench-layar-', env: { QIRO_TEST_CONTROL: '1' } }, async ({ url, browser }) => {
    const s = await siapkan(url);
    const ctx = await browser.newContext({ viewport: { width: 1920, height: 1080 } });
    await ctx.addInitScript((isi) => { for (const [k, v] of Object.entries(isi)) localStorage.setItem(k, v); }, isiAwal);
    const page = await ctx.newPage();
    await page.goto(`${url}/kasir/layar-pair`);
    await tungguSampai(() => page.evaluate(() => !!window.__kovraAkar?.useLayarStore).catch(() => false), 600, 'page harness');
    await page.evaluate((kode) => window.__kovraAkar.useLayarStore.getState().pasangkan(kode), s.kode);
    const ev = (b) => jalankanDiHalaman(page, b);
    await tungguSampai(() => ev(`return !!document.querySelector('[data-testid="layar-toko"]')`).catch(() => false), 600, 'display');
    return semuaRun(() => page.reload(), ev, s);
  });
}

async function webkitgtk() {
  const sh = await bukaShell({ awalan: 'bench-layar-shell-', env: { QIRO_TEST_CONTROL: '1' } });
  try {
    const s = await siapkan(sh.url);
    const muat = async () => {
      await sh.ev(`window.__lama = true; setTimeout(() => location.reload(), 0); return true`).catch(() => null);
      await tungguSampai(() => sh.ev('return !window.__lama && !!window.__kovraAkar?.useLayarStore').catch(() => false), 600, 'page after reload', 20);
    };
    await sh.ev(`for (const [k, v] of Object.entries(${JSON.stringify(isiAwal)})) localStorage.setItem(k, v); window.__lama = true; location.replace('/kasir/layar-pair'); return true`).catch(() => null);
    await tungguSampai(() => sh.ev('return !window.__lama && !!window.__kovraAkar?.useLayarStore').catch(() => false), 600, 'page harness');
    await sh.ev(`await window.__kovraAkar.useLayarStore.getState().pasangkan(${JSON.stringify(s.kode)}); return true`);
    await tungguSampai(() => sh.ev(`return !!document.querySelector('[data-testid="layar-toko"]')`).catch(() => false), 600, 'display');
    // Without a window manager on the X display, full screen does not resize the window: it is sized by hand.
    await sh.ctl('window', { label: 'main', op: 'resize', width: 1920, height: 1080, force: true });
    await tungguSampai(() => sh.ev(`return innerWidth === 1920 && innerHeight === 1080`).catch(() => false), 300, 'full screen 1920×1080');
    return await semuaRun(muat, sh.ev, s);
  } finally {
    await sh.tutup();
  }
}

await jalankan({ chromium, webkitgtk }, 'targets: 200 answer → first slide p95 ≤ 4 s; a 304 poll ≤ 20 ms of main-thread work; no task over 50 ms during a fade at 1920×1080');
