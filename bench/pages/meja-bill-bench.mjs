#!/usr/bin/env node
// Table-service bill benchmark, measured in the page as a waiter meets it (wide layout): a bill of 120 lines
// (100 sent in five rounds, 20 drafts) opened from the board with nothing of it held in the page's cache ->
// its last line visible (N runs, two such bills in turn). Median and p95, timed inside the page, in Chromium
// (Debian's /usr/bin/chromium through playwright-core) and in the shell's WebKitGTK, with where the time goes
// (the bill's answer in, the last line in the page, the frame after, all 120 lines drawn). Needs a display:
//   BUILD_DIR=/work/main/build xvfb-run -a node bench/pages/meja-bill-bench.mjs [chromium|webkitgtk|all]
// JEJAK=1 adds, for Chromium, the main thread's own time by kind of work (DevTools trace) and the script
// functions with the most own time (CPU profile), per open.
import { bukaShell, denganChromium, jalankan, jalankanDiHalaman, tidur, tungguSampai } from './bersama.mjs';

const N = Number(process.env.N ?? 30);
const M = '/api/mobile/pos/meja';

const stat = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return { median_ms: +s[s.length >> 1].toFixed(1), p95_ms: +s[Math.min(s.length - 1, Math.floor(s.length * 0.95))].toFixed(1), n: s.length };
};

async function json(url, init) {
  const r = await fetch(url, init);
  if (!r.ok) throw new Error(`${url} ${r.status} ${await r.text()}`);
  return r.json();
}

async function siapkan(url) {
  const t = Date.now();
  const email = `bench-meja-${t}@uji.id`;
  const r = await json(`${url}/api/_test/seed`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({
      users: [{ email, password: 'sandi-bench-123', name: 'Pelayan Bench' }],
      stores: [{
        name: 'Resto Bench', slug: `bench-meja-${t}`, owner: email, storeType: 'FNB', settings: { layananMejaMode: 'MEJA' },
        meja: { area: [{ nama: 'Dalam' }], meja: [{ kode: 'A1', area: 'Dalam' }, { kode: 'A2', area: 'Dalam' }], stasiun: [{ nama: 'Dapur', bawaan: true }] },
        products: Array.from({ length: 12 }, (_, i) => ({ kode: `P${i}`, nama: `Menu Bench ${i}`, kategori: 'Makanan', hargajual: 10000 + i * 1000, sisa: 1000 })),
      }],
    }),
  });
  const token = r.users[0].token;
  const store = r.stores[0].id;
  const api = (method, path, body) =>
    json(url + path, { method, headers: { authorization: `Bearer ${token}`, 'x-store-id': store, 'x-device-id': 'bench', 'content-type': 'application/json' }, body: body === undefined ? undefined : JSON.stringify(body) });
  const papan = (await api('GET', `${M}/papan`)).papan;
  const bills = [];
  for (const meja of papan.meja) {
    const id = (await api('POST', `${M}/buka`, { id: `b-${meja.kode}`, jenis: 'DINE_IN', mejaId: meja.id, label: null, pax: 6 })).pesanan.id;
    for (let i = 0; i < 120; i++) {
      await api('POST', `${M}/${id}/item`, { id: `${meja.kode}-${i}`, kode: `P${i % 12}`, qty: 1 + (i % 3), catatan: i % 7 === 0 ? 'Tidak pedas' : null });
      if (i % 20 === 19 && i < 100) {
        const drafts = (await api('GET', `${M}/${id}`)).bill.items.filter((x) => x.status === 'DRAFT').map((x) => x.id);
        await api('POST', `${M}/${id}/kirim`, { id: `${meja.kode}-k${i}`, itemIds: drafts });
      }
    }
    const items = (await api('GET', `${M}/${id}`)).bill.items;
    if (items.length !== 120) throw new Error(`bill of ${items.length} lines`);
    bills.push({ id, akhir: items[items.length - 1].id });
  }
  return { token, store, userId: r.users[0].id, bills };
}

const isiSesi = (s) => ({ kovra_uji: '1', qiro_onboarding_done: '1', qiro_session_token: s.token, qiro_user_id: s.userId, qiro_user_name: 'Pelayan Bench', qiro_store_id: s.store, qiro_store_name: 'Resto Bench' });

const PASANG = `
if (!window.__bangku) {
  const b = (window.__bangku = {});
  b.tunggu = (pred, batas = 30000) => new Promise((res, gagal) => {
    let mo = null;
    const habis = setTimeout(() => { mo?.disconnect(); gagal(new Error('waited ' + batas + ' ms')); }, batas);
    // The frame's own work (style, layout, paint) runs after its animation-frame callbacks: a task posted from
    // one runs after that frame is drawn.
    const cek = () => { if (!pred()) return false; b.dilihat = performance.now(); b.barisAda = document.querySelectorAll('[data-testid^="item-"]').length; clearTimeout(habis); requestAnimationFrame(() => { const t = performance.now(); setTimeout(() => { b.digambar = performance.now(); res(t); }, 0); }); return true; };
    if (cek()) return;
    mo = new MutationObserver(() => { if (cek()) mo.disconnect(); });
    mo.observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true });
  });
  b.el = (id) => [...document.querySelectorAll('[data-testid="' + id + '"]')].find((e) => e.getClientRects().length > 0 && !e.closest('[aria-hidden="true"]'));
}
return true;`;

async function ukur(s, ev) {
  await tungguSampai(() => ev(`return !!window.__kovraAkar?.router`).catch(() => false), 600, 'page harness');
  await ev(PASANG);
  const buka = [];
  // Where an open's time goes: the bill's answer in (its response end), the last line in the page (the commit
  // and what runs in it), and the frame after.
  const rinci = { minta: [], jawaban: [], baris: [], digambar: [], semua: [] };
  let render = {};
  for (let i = 0; i < N; i++) {
    const b = s.bills[i % 2];
    await ev(`window.__kovraAkar.router.navigate('/(app)/meja'); return true`);
    await tungguSampai(() => ev(`return !!window.__bangku.el('meja-A1')`).catch(() => false), 300, 'board');
    const r = await ev(`const b = window.__bangku;
      window.__kovraAkar.queryClient.removeQueries({ queryKey: ['meja-bill'] });
      window.__kovraAkar.queryClient.removeQueries({ predicate: (q) => JSON.stringify(q.queryKey).includes(${JSON.stringify(b.id)}) });
      performance.clearResourceTimings();
      window.__kovraRender = {};
      const t0 = performance.now();
      window.__kovraAkar.router.navigate({ pathname: '/(app)/meja-bill', params: { id: ${JSON.stringify(b.id)} } });
      const t = (await b.tunggu(() => !!b.el('item-${b.akhir}'))) - t0;
      // A long bill draws its lines below the fold in the frames after: when the last of all 120 is drawn.
      const pertama = { dilihat: b.dilihat, digambar: b.digambar, barisAda: b.barisAda };
      const semua = (await b.tunggu(() => document.querySelectorAll('[data-testid^="item-"]').length >= 120)) - t0;
      const j = performance.getEntriesByType('resource').find((e) => new URL(e.name).pathname.endsWith('/meja/${b.id}'));
      const render = window.__kovraRender;
      window.__kovraRender = undefined;
      return { t, jawaban: j ? j.responseEnd - t0 : null, minta: j ? j.requestStart - t0 : null, baris: pertama.dilihat - t0, digambar: pertama.digambar - t0, semua, render, barisAda: pertama.barisAda };`);
    buka.push(r.t);
    if (r.jawaban !== null) rinci.jawaban.push(r.jawaban);
    if (r.minta !== null) rinci.minta.push(r.minta);
    rinci.baris.push(r.baris);
    rinci.digambar.push(r.digambar);
    rinci.semua.push(r.semua);
    render = { ...r.render, baris_di_halaman: r.barisAda };
  }
  return { buka_bill_120: stat(buka), permintaan_keluar: rinci.minta.length ? stat(rinci.minta) : null, jawaban_masuk: rinci.jawaban.length ? stat(rinci.jawaban) : null, baris_terakhir_di_halaman: stat(rinci.baris), frame_digambar: stat(rinci.digambar), semua_120_baris: stat(rinci.semua), render_satu_buka: render };
}

/** The renderer main thread's own time (children taken out) by event name, per open; layouts split into those
 *  forced by a script and the frame's own. */
function ringkasJejak(ev, n) {
  const utama = ev.find((e) => e.ph === 'M' && e.name === 'thread_name' && e.args?.name === 'CrRendererMain');
  const xs = ev.filter((e) => e.ph === 'X' && utama && e.pid === utama.pid && e.tid === utama.tid && e.dur > 0).sort((a, b) => a.ts - b.ts || b.dur - a.dur);
  const sendiri = new Map();
  const tumpuk = [];
  const SKRIP = new Set(['FunctionCall', 'EvaluateScript', 'v8.callFunction', 'TimerFire', 'FireAnimationFrame', 'EventDispatch', 'RunMicrotasks', 'v8.run']);
  for (const e of xs) {
    while (tumpuk.length && tumpuk.at(-1).akhir <= e.ts) tumpuk.pop();
    const induk = tumpuk.at(-1);
    if (induk) induk.anak += e.dur;
    const paksa = e.name === 'Layout' || e.name === 'UpdateLayoutTree' ? (tumpuk.some((t) => SKRIP.has(t.e.name)) ? ' (forced)' : ' (frame)') : '';
    tumpuk.push({ e, akhir: e.ts + e.dur, anak: 0, nama: e.name + paksa });
    e.__t = tumpuk.at(-1);
  }
  for (const e of xs) sendiri.set(e.__t.nama, (sendiri.get(e.__t.nama) ?? 0) + (e.dur - e.__t.anak) / 1000);
  return Object.fromEntries([...sendiri].sort((a, b) => b[1] - a[1]).slice(0, 16).map(([k, v]) => [k, +(v / n).toFixed(2)]));
}

/** The script functions with the most own time in a CPU profile, per open. */
function ringkasProfil(p, n) {
  const simpul = new Map(p.nodes.map((x) => [x.id, x]));
  const waktu = new Map();
  for (let i = 0; i < p.samples.length; i++) {
    const x = simpul.get(p.samples[i]);
    const f = x.callFrame;
    const k = `${f.functionName || '(anon)'} ${f.url.split('/').pop()}:${f.lineNumber}:${f.columnNumber}`;
    waktu.set(k, (waktu.get(k) ?? 0) + (p.timeDeltas[i + 1] ?? 0) / 1000);
  }
  return Object.fromEntries([...waktu].sort((a, b) => b[1] - a[1]).slice(0, 30).map(([k, v]) => [k, +(v / n).toFixed(2)]));
}

async function chromium() {
  return denganChromium({ awalan: 'bench-meja-', env: { QIRO_TEST_CONTROL: '1' } }, async ({ url, browser }) => {
    const s = await siapkan(url);
    const ctx = await browser.newContext({ viewport: { width: 1280, height: 900 } });
    await ctx.addInitScript((isi) => {
      if (sessionStorage.getItem('bench')) return;
      sessionStorage.setItem('bench', '1');
      for (const [k, v] of Object.entries(isi)) localStorage.setItem(k, v);
    }, isiSesi(s));
    const page = await ctx.newPage();
    await page.goto(`${url}/kasir/meja`);
    if (!process.env.JEJAK) return ukur(s, (b) => jalankanDiHalaman(page, b));
    // JEJAK=1: a DevTools trace of the runs, summed up as the main thread's own time by kind of work.
    const cdp = await ctx.newCDPSession(page);
    const ev = [];
    cdp.on('Tracing.dataCollected', (d) => ev.push(...d.value));
    await cdp.send('Tracing.start', { categories: 'devtools.timeline,disabled-by-default-devtools.timeline,v8.execute', transferMode: 'ReportEvents' });
    await cdp.send('Profiler.enable');
    await cdp.send('Profiler.setSamplingInterval', { interval: 200 });
    await cdp.send('Profiler.start');
    const hasil = await ukur(s, (b) => jalankanDiHalaman(page, b));
    const { profile } = await cdp.send('Profiler.stop');
    const selesai = new Promise((r) => cdp.once('Tracing.tracingComplete', r));
    await cdp.send('Tracing.end');
    await selesai;
    return { ...hasil, jejak: ringkasJejak(ev, N), fungsi: ringkasProfil(profile, N) };
  });
}

async function webkitgtk() {
  const sh = await bukaShell({ awalan: 'bench-meja-shell-', env: { QIRO_TEST_CONTROL: '1' } });
  try {
    const s = await siapkan(sh.url);
    await sh.ctl('window', { label: 'main', op: 'resize', width: 1280, height: 900, force: true });
    await sh.ev(`for (const [k, v] of Object.entries(${JSON.stringify(isiSesi(s))})) localStorage.setItem(k, v); setTimeout(() => location.reload(), 0); return true`).catch(() => null);
    await tidur(1_500);
    await tungguSampai(() => sh.ev('return !!window.__kovraAkar?.router').catch(() => false), 600, 'page harness after reload');
    return await ukur(s, sh.ev);
  } finally {
    await sh.tutup();
  }
}

await jalankan({ chromium, webkitgtk }, 'target: a bill of 120 lines opens in ≤ 250 ms');
