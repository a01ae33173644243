#!/usr/bin/env node
// Table board poll benchmark, measured in the page (wide layout): a store of 200 tables with 150 open bills,
// this device on the board and four more devices polling the same board beside it. Per poll of the held
// version (the server answers "unchanged"): how many times the board and its tiles rendered (counted by the
// page's render counter) and the main-thread time the poll cost (gaps in a message-loop heartbeat running
// through the poll, beside the same window without a poll as the floor; in WebKitGTK the web process's
// main-thread CPU time, see below). Then, for scale, a poll right after
// another device changed one bill. Chromium (Debian's /usr/bin/chromium through playwright-core) and the
// shell's WebKitGTK. Needs a display:
//   BUILD_DIR=/work/main/build xvfb-run -a node bench/pages/meja-poll-bench.mjs [chromium|webkitgtk|all]
import { readdirSync, readFileSync } from 'node:fs';
import { bukaShell, denganChromium, jalankan, jalankanDiHalaman, muatUlangShell, seedToko, sesiLokal, sesiSekali, tidur, tungguSampai } from './bersama.mjs';

const N = Number(process.env.N ?? 30);
const M = '/api/mobile/pos/meja';

const stat = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return { median_ms: +s[s.length >> 1].toFixed(2), p95_ms: +s[Math.min(s.length - 1, Math.floor(s.length * 0.95))].toFixed(2), n: s.length };
};

async function json(url, init) {
  const r = await fetch(url, init);
  if (!r.ok) throw new Error(`${url} ${r.status} ${await r.text()}`);
  return r.json();
}

async function siapkan(url) {
  const t = Date.now();
  const email = `bench-poll-${t}@uji.id`;
  const meja = Array.from({ length: 200 }, (_, i) => ({ kode: `M${i + 1}`, area: i < 100 ? 'Dalam' : 'Teras' }));
  const r = await seedToko(url, {
    users: [{ email, password: 'sandi-bench-123', name: 'Pelayan Bench' }],
    stores: [{
      name: 'Resto Bench', slug: `bench-poll-${t}`, owner: email, storeType: 'FNB', settings: { layananMejaMode: 'MEJA' },
      meja: { area: [{ nama: 'Dalam' }, { nama: 'Teras' }], meja, stasiun: [{ nama: 'Dapur', bawaan: true }] },
      products: [{ kode: 'A', nama: 'Nasi', kategori: 'Makanan', hargajual: 20000, sisa: 1000 }, { kode: 'B', nama: 'Teh', kategori: 'Minuman', hargajual: 5000, sisa: 1000 }],
    }],
  });
  const token = r.users[0].token;
  const store = r.stores[0].id;
  const h = (dev) => ({ authorization: `Bearer ${token}`, 'x-store-id': store, 'x-device-id': dev, 'content-type': 'application/json' });
  const api = (method, path, body, dev = 'bench') => json(url + path, { method, headers: h(dev), body: body === undefined ? undefined : JSON.stringify(body) });
  const papan = (await api('GET', `${M}/papan`)).papan;
  const bills = [];
  for (let i = 0; i < 150; i++) {
    const id = (await api('POST', `${M}/buka`, { id: `b${i}`, jenis: 'DINE_IN', mejaId: papan.meja[i].id, label: null, pax: 2 })).pesanan.id;
    for (let j = 0; j < 4; j++) await api('POST', `${M}/${id}/item`, { id: `l${i}-${j}`, kode: j % 2 ? 'B' : 'A', qty: 1 + j });
    const ids = (await api('GET', `${M}/${id}`)).bill.items.slice(0, 2).map((x) => x.id);
    await api('POST', `${M}/${id}/kirim`, { id: `k${i}`, itemIds: ids });
    bills.push(id);
  }
  // Four other devices poll the board they hold, as a waiter's phone does, only faster.
  let jalan = true;
  const versi = (await api('GET', `${M}/papan`)).papan.versi;
  const pelari = Array.from({ length: 4 }, async (_, d) => {
    let v = versi;
    while (jalan) {
      const p = (await api('GET', `${M}/papan?versi=${v}`, undefined, `poll-${d}`)).papan;
      v = p.versi;
      await tidur(200);
    }
  });
  const henti = async () => {
    jalan = false;
    await Promise.all(pelari);
  };
  return { token, store, userId: r.users[0].id, api, bills, henti };
}

const isiSesi = (s) => sesiLokal({ token: s.token, userId: s.userId, nama: 'Pelayan Bench', storeId: s.store, storeName: 'Resto Bench' });

// One poll (or, with `kosong`, the same wait without one) under a heartbeat: every gap above 0.3 ms between
// two heartbeat messages is main-thread time something else took.
const SATU = (kosong, detak = true) => `
const qc = window.__kovraAkar.queryClient;
let sibuk = 0, akhir = performance.now(), hidup = ${detak};
const ch = new MessageChannel();
ch.port1.onmessage = () => { const t = performance.now(); const g = t - akhir; if (g > 0.3) sibuk += g; akhir = t; if (hidup) ch.port2.postMessage(0); };
if (hidup) ch.port2.postMessage(0);
const t0 = performance.now();
${kosong ? 'await new Promise((r) => setTimeout(r, 8));' : "await qc.refetchQueries({ queryKey: ['meja-papan'] }, { cancelRefetch: false });"}
const jaringan = performance.now() - t0;
await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 30)));
hidup = false;
ch.port1.close();
return { sibuk, jaringan, versi: qc.getQueryData(['meja-papan'])?.versi ?? null };`;

/**
 * CPU time (ms) so far of a process's main thread (its thread id is the process id), from /proc (user +
 * system, clock ticks of 10 ms). The main thread alone: JavaScriptCore's helper threads (collector, compiler)
 * at times run flat out for seconds after a screen loads, whatever the screen.
 */
const cpuMs = (pid) => {
  const f = readFileSync(`/proc/${pid}/task/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
  return (Number(f[11]) + Number(f[12])) * 10;
};

/** The shell's web content process (WebKitGTK runs the page there), found among the shell's descendants. */
function prosesWeb(akar) {
  const anak = new Map();
  for (const n of readdirSync('/proc').filter((x) => /^\d+$/.test(x))) {
    try {
      const ppid = Number(readFileSync(`/proc/${n}/stat`, 'utf8').split(') ')[1].split(' ')[1]);
      anak.set(ppid, [...(anak.get(ppid) ?? []), Number(n)]);
    } catch {
      /* gone */
    }
  }
  const antre = [akar];
  while (antre.length) {
    const p = antre.shift();
    for (const c of anak.get(p) ?? []) {
      if (readFileSync(`/proc/${c}/comm`, 'utf8').trim().startsWith('WebKitWebProces')) return c;
      antre.push(c);
    }
  }
  return null;
}

async function ukur(s, ev, pidWeb = null) {
  await tungguSampai(() => ev(`return !!document.querySelector('[data-testid="meja-M200"]')`).catch(() => false), 600, 'board of 200 tables');
  // Start-up settles first (rights, the first catalogue sync a few seconds in, the first poll of the held
  // version): six seconds, then two quiet seconds without a render of the board.
  await tidur(6_000);
  for (let i = 0; i < 10; i++) {
    await ev(`window.__kovraRender = {}; return true`);
    await tidur(2_000);
    if (!(await ev(`return window.__kovraRender['papan-meja'] ?? 0`))) break;
  }
  const sibuk = [];
  const diam = [];
  const jaringan = [];
  await ev(`window.__kovraRender = {}; return true`);
  let cpuPoll = 0;
  let renderSebelum = 0;
  const renderPada = [];
  let cpuDiam = 0;
  for (let i = 0; i < N; i++) {
    const c0 = pidWeb ? cpuMs(pidWeb) : 0;
    const a = await ev(SATU(false, !pidWeb));
    const c1 = pidWeb ? cpuMs(pidWeb) : 0;
    sibuk.push(a.sibuk);
    jaringan.push(a.jaringan);
    diam.push((await ev(SATU(true, !pidWeb))).sibuk);
    const r = await ev(`return window.__kovraRender['papan-meja'] ?? 0`);
    if (r > renderSebelum) renderPada.push(i);
    renderSebelum = r;
    const c2 = pidWeb ? cpuMs(pidWeb) : 0;
    cpuPoll += c1 - c0;
    cpuDiam += c2 - c1;
  }
  const render = await ev(`return window.__kovraRender`);
  // A poll right after another device changed one bill's guests (the board answer is new, one table changed).
  const ubah = [];
  const renderUbah = [];
  for (let i = 0; i < 10; i++) {
    const id = s.bills[i];
    const v = (await s.api('GET', `${M}/${id}`)).bill.pesanan.versi;
    await s.api('POST', `${M}/${id}/pax`, { versi: v, pax: 3 + (i % 5), label: null }, 'lain');
    await ev(`window.__kovraRender = {}; return true`);
    const c0 = pidWeb ? cpuMs(pidWeb) : 0;
    const a = (await ev(SATU(false, !pidWeb))).sibuk;
    ubah.push(pidWeb ? cpuMs(pidWeb) - c0 : a);
    renderUbah.push(await ev(`return window.__kovraRender`));
  }
  return {
    poll_tidak_berubah: {
      render_papan: render['papan-meja'] ?? 0,
      render_ubin: render['meja-tile'] ?? 0,
      render_pada_poll: renderPada,
      ...(pidWeb
        ? // WebKitGTK's message loop does not run back to back, so its gaps are no measure there: the web
          // process's main-thread CPU time per poll instead, beside the same windows without a poll.
          { cpu_utas_utama_per_poll_ms: +(cpuPoll / N).toFixed(2), cpu_utas_utama_tanpa_poll_ms: +(cpuDiam / N).toFixed(2) }
        : { utas_utama: stat(sibuk), tanpa_poll: stat(diam) }),
      jaringan: stat(jaringan),
    },
    poll_setelah_ubah: { [pidWeb ? 'cpu_utas_utama' : 'utas_utama']: stat(ubah), render_ubin_per_poll: renderUbah.map((r) => r['meja-tile'] ?? 0) },
  };
}

async function chromium() {
  return denganChromium({ awalan: 'bench-poll-', env: { QIRO_TEST_CONTROL: '1' } }, async ({ url, browser }) => {
    const s = await siapkan(url);
    try {
      const ctx = await browser.newContext({ viewport: { width: 1280, height: 900 } });
      const page = await ctx.newPage();
      await sesiSekali(page, isiSesi(s));
      await page.goto(`${url}/kasir/meja`);
      return await ukur(s, (b) => jalankanDiHalaman(page, b));
    } finally {
      await s.henti();
    }
  });
}

async function webkitgtk() {
  const sh = await bukaShell({ awalan: 'bench-poll-shell-', env: { QIRO_TEST_CONTROL: '1' } });
  let s = null;
  try {
    s = await siapkan(sh.url);
    await sh.ctl('window', { label: 'main', op: 'resize', width: 1280, height: 900, force: true });
    await muatUlangShell(sh, isiSesi(s), 'Boolean(window.__kovraAkar?.router)');
    await sh.ev(`window.__kovraAkar.router.navigate('/(app)/meja'); return true`);
    return await ukur(s, sh.ev, prosesWeb(sh.proc.pid));
  } finally {
    await s?.henti();
    await sh.tutup();
  }
}

await jalankan({ chromium, webkitgtk }, 'aim: an unchanged poll renders nothing and costs ≤ 5 ms of main thread');
