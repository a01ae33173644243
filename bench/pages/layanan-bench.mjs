#!/usr/bin/env node
// Services benchmark on a store of 2,000 service presets (300 of them phone credit) and 5,000 service orders:
// a search keystroke in the service catalogue until the frame showing its tiles in view is painted (narrowing to
// one preset, widening back to all; and widening until every row drawn past the view is there too), 20 each,
// median and p95; the order list from opening until its first page of 20 shows, 5 times; the
// stand-in's answer to that page, 50 requests, median and p95; and, with 10,000 service sales queued on the
// device and the server's checkout out of reach, "Catat Transaksi Layanan" until the sale's detail shows, 20
// times. In Chromium and in the shell's WebKitGTK:
//   BUILD_DIR=/work/main/build xvfb-run -a node bench/pages/layanan-bench.mjs [chromium|webkitgtk|all]
// HANYA=cari runs the search alone.
import { bukaShell, denganChromium, jalankan, jalankanDiHalaman, tungguSampai } from './bersama.mjs';

const N_PRESET = Number(process.env.N_PRESET ?? 2000);
const N_PULSA = Number(process.env.N_PULSA ?? 300);
const N_ORDER = Number(process.env.N_ORDER ?? 5000);
const N = Number(process.env.N_ULANG ?? 20);
const N_ANTRE = Number(process.env.N_ANTRE ?? 10000);
// HANYA=cari times the catalogue search alone (no orders seeded, nothing recorded).
const HANYA_CARI = process.env.HANYA === 'cari';
const stat = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return { median_ms: +s[s.length >> 1].toFixed(1), p95_ms: +s[Math.min(s.length - 1, Math.ceil(s.length * 0.95) - 1)].toFixed(1), n: s.length };
};

async function siapkan(url) {
  const t = Date.now();
  const owner = `bench-layanan-${t}@uji.id`;
  const talent = `bench-talent-${t}@uji.id`;
  const preset = [];
  for (let i = 0; i < N_PULSA; i++) preset.push({ id: `pulsa-${i}`, jenis: 'PULSA', nama: `Pulsa ${(i + 1) * 1000}`, nominalPokok: (i + 1) * 1000, modal: (i + 1) * 1000 + 300, hargajual: (i + 1) * 1000 + 2000 });
  for (let i = preset.length; i < N_PRESET; i++) preset.push({ id: `jasa-${i}`, jenis: 'JASA', nama: `Jasa Bench ${String(i).padStart(4, '0')}`, modal: 100, hargajual: 1000 + i });
  preset.push({ id: 'ac', jenis: 'JASA', nama: 'Servis AC', hargajual: 150000, perluJadwal: true });
  const r = await fetch(`${url}/api/_test/seed`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({
      users: [{ email: owner, password: 'sandi-bench-123', name: 'Pemilik Bench' }, { email: talent, password: 'sandi-bench-123', name: 'Rina' }],
      stores: [{ name: 'Toko Bench', slug: `bench-layanan-${t}`, owner, members: [{ email: talent, role: 'KASIR' }], layananPreset: preset }],
    }),
  });
  if (!r.ok) throw new Error(`seed ${r.status} ${await r.text()}`);
  const j = await r.json();
  const storeId = j.stores[0].id;
  const h = { authorization: `Bearer ${j.users[0].token}`, 'x-store-id': storeId, 'x-device-id': 'bench', 'content-type': 'application/json' };
  const jadwal = (i) => new Date(Date.UTC(2026, 0, 1) + i * 3_600_000).toISOString();
  for (let i = 0; i < (HANYA_CARI ? 0 : N_ORDER); i += 50)
    await Promise.all(
      Array.from({ length: Math.min(50, N_ORDER - i) }, async (_, k) => {
        const o = await fetch(`${url}/api/mobile/layanan/order`, {
          method: 'POST',
          headers: h,
          body: JSON.stringify({ action: 'create-order', clientId: `b${i + k}`, order: { produkId: 'ac', namaLayanan: 'Servis AC', jadwal: jadwal(i + k), pelanggan: `Pelanggan ${i + k}`, talentId: j.users[1].id } }),
        });
        if (!o.ok) throw new Error(`order ${o.status} ${await o.text()}`);
      }),
    );
  // The stand-in alone: the manager's first page of the active orders.
  const t0 = [];
  for (let i = 0; i < 50; i++) {
    const a = performance.now();
    await (await fetch(`${url}/api/mobile/layanan/order/manage`, { headers: h })).arrayBuffer();
    t0.push(performance.now() - a);
  }
  const sesi = { kovra_uji: '1', qiro_onboarding_done: '1', qiro_session_token: j.users[0].token, qiro_user_id: j.users[0].id, qiro_user_name: 'Pemilik Bench', qiro_store_id: storeId, qiro_store_name: 'Toko Bench' };
  return { sesi, kata: 'jasa bench 1234', standin_order_page: stat(t0) };
}

const skripCari = ({ kata }) => `
const stat = ${stat.toString()};
const el = document.querySelector('input[placeholder="Cari layanan…"]');
const set = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
const kartu = () => [...document.querySelectorAll('[data-testid^="kartu-layanan-"]')];
const n = () => kartu().length;
const diLayar = (e) => { const r = e.getBoundingClientRect(); return r.width > 0 && r.bottom > 0 && r.top < innerHeight; };
const nLayar = () => kartu().filter(diLayar).length;
// The catalogue draws the tiles in view and a little past them: "all" is the first window of the whole
// catalogue, its first tile the scheduled service. What the widened search shows is its tiles in view, as many as
// the settled page showed; every row it draws past the view is timed on its own.
// Settled: the same tiles for 20 frames running (the rows past the view come a frame after those in it).
for (let tetap = 0, lalu = -1; tetap < 20; ) {
  await new Promise((r) => requestAnimationFrame(r));
  const kini = n();
  tetap = kini === lalu ? tetap + 1 : 0;
  lalu = kini;
}
const semua = n();
const semuaLayar = nLayar();
const ac = () => !!document.querySelector('[data-testid="kartu-layanan-ac"]');
const tampak = () => ac() && nLayar() >= semuaLayar;
const digambar = () => ac() && n() >= semua;
const satu = () => n() === 1;
// From the keystroke until the first frame that holds the result is painted: each frame checks the page as it
// begins, and the frame that finds the result posts the end from its callback (a task that runs once that frame
// is painted). The frame callback is asked for before the keystroke, so it runs ahead of any the page asks for,
// and work the page posts for after that paint is not counted.
function ketik(teks, cek) {
  return new Promise((ok, gagal) => {
    const a = performance.now();
    const bingkai = () => {
      if (cek()) return void setTimeout(() => ok(performance.now() - a), 0);
      if (performance.now() - a > 30000) return gagal(new Error('search ' + JSON.stringify(teks) + ': ' + n() + ' tiles'));
      requestAnimationFrame(bingkai);
    };
    requestAnimationFrame(bingkai);
    set.call(el, teks);
    el.dispatchEvent(new Event('input', { bubbles: true }));
  });
}
const selesai = async (cek) => {
  for (const a = performance.now(); !cek(); await new Promise((r) => setTimeout(r, 0)))
    if (performance.now() - a > 30000) throw new Error('catalogue did not settle: ' + n() + ' tiles');
  await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
};
const sempit = [], lebar = [], lebarSemua = [];
await ketik(${JSON.stringify(kata)}, satu);
await ketik('', tampak);
await selesai(digambar);
for (let i = 0; i < ${N}; i++) {
  sempit.push(await ketik(${JSON.stringify(kata)}, satu));
  await selesai(satu);
  lebar.push(await ketik('', tampak));
  await selesai(digambar);
  await ketik(${JSON.stringify(kata)}, satu);
  await selesai(satu);
  lebarSemua.push(await ketik('', digambar));
  await selesai(digambar);
}
return { tiles_drawn: semua, tiles_in_view: semuaLayar, keystroke_narrow_to_one: stat(sempit), keystroke_widen_to_all: stat(lebar), keystroke_widen_all_rows_drawn: stat(lebarSemua) };`;

// 10,000 service sales queued on the device (a day old, never sent: the bench makes the server's checkout
// unreachable), then a one-line cart recorded with "Catat Transaksi Layanan" until its detail is drawn.
const skripAntre = `
const k = window.__kovraAkar;
const lama = new Date(Date.now() - 86_400_000).toISOString();
// The store sells no goods here: the device's waiting rows are its service sales.
const sudah = await k.db.getPendingCount();
const isi = (i) => ({ key: 'layanan-' + (1_600_000_000_000 + i), metode: 'TUNAI', items: [{ jenis: 'JASA', produkId: null, nama: 'Antre ' + i, qty: 1, hargajual: 1000, modal: 100, fee: 0, nominalPokok: 0 }] });
for (let i = sudah; i < ${N_ANTRE}; i += 500)
  await Promise.all(Array.from({ length: Math.min(500, ${N_ANTRE} - i) }, (_, j) => k.db.insertPendingService(isi(i + j).key, isi(i + j), lama)));
return await k.db.getPendingCount();`;

const skripRekam = `
const stat = ${stat.toString()};
const k = window.__kovraAkar;
const tampak = (id) => [...document.querySelectorAll('[data-testid="' + id + '"]')].filter((e) => e.offsetParent !== null);
const batas = performance.now() + 300_000;
const tunggu = async (cek, apa) => {
  while (!cek()) {
    if (performance.now() > batas) throw new Error(apa + ': ' + location.pathname + ' ' + document.body.innerText.slice(0, 300));
    await new Promise((x) => setTimeout(x, 0));
  }
};
const t = [];
for (let i = 0; i < ${N} + 1; i++) {
  k.router.navigate('/(app)/layanan');
  await tunggu(() => tampak('layar-layanan').length && !tampak('layar-detail-layanan').length, 'catalogue');
  const s = k.useServiceCartStore.getState();
  s.clearCart();
  const nama = 'Rekam Bench ' + Date.now() + '-' + i;
  s.addManual({ jenis: 'JASA', produkId: null, nama, qty: 1, skalaQty: 1, nominalPokok: 0, modal: 100, hargajual: 1500, fee: 0, feeMode: null, perluJadwal: false, order: null, tujuan: null, provider: null });
  await tunggu(() => tampak('catat-layanan').length && document.body.innerText.includes(nama), 'cart');
  await new Promise((x) => requestAnimationFrame(() => setTimeout(x, 0)));
  const a = performance.now();
  tampak('catat-layanan')[0].click();
  await tunggu(() => tampak('layar-detail-layanan').some((e) => e.innerText.includes(nama)), 'detail');
  await new Promise((x) => requestAnimationFrame(() => setTimeout(x, 0)));
  // The first round warms the detail screen's code; it is not counted.
  if (i > 0) t.push(performance.now() - a);
}
return { queued_after: await k.db.getPendingCount(), ...stat(t) };`;

// The server's checkout dropped: queued sales stay queued and a recording sends nothing.
async function checkoutPutus(url) {
  const r = await fetch(`${url}/api/_test/faults`, {
    method: 'POST',
    headers: { 'content-type': 'application/json', 'x-qiro-uji': '1' },
    body: JSON.stringify({ path: '/api/mobile/layanan/checkout', mode: 'drop' }),
  });
  if (!r.ok) throw new Error(`fault ${r.status} ${await r.text()}`);
}

// From the navigation until the first page's cards in view are drawn (the list draws only those: as many as
// the first, unmeasured opening settled on); the list's cache is dropped each time.
const skripOrder = `
const stat = ${stat.toString()};
const r = window.__kovraAkar.router;
// Screens left in the stack stay in the document, hidden: only drawn cards count.
const n = () => [...document.querySelectorAll('[data-testid^="order-ORD"]')].filter((e) => e.offsetParent !== null).length;
const batas = performance.now() + 120_000;
const tunggu = async (cek, apa) => {
  while (!cek()) {
    if (performance.now() > batas) throw new Error('order list, ' + apa + ': ' + location.pathname + ' ' + n() + ' of ' + document.querySelectorAll('[data-testid^="order-ORD"]').length + ' ' + JSON.stringify(window.__kovraAkar.queryClient.getQueryCache().findAll({ queryKey: ['manage-orders'] }).map((q) => [q.queryKey, q.state.status, q.state.fetchStatus, q.getObserversCount(), q.state.data?.pages?.length, q.state.data?.pages?.[0]?.orders?.length])) + ' ' + [...document.querySelectorAll('[data-testid="layar-kelola-order"]')].map((e) => JSON.stringify(e.getBoundingClientRect())).join(';') + ' terlihat=' + terlihat);
    await new Promise((x) => setTimeout(x, 0));
  }
};
const keluar = async () => {
  r.navigate('/(app)/layanan');
  await tunggu(() => document.querySelector('[data-testid="layar-layanan"]') && !n(), 'away');
  window.__kovraAkar.queryClient?.removeQueries?.({ queryKey: ['manage-orders'] });
};
await keluar();
r.navigate('/(app)/order-manage');
let terlihat = -1;
await tunggu(() => n() > 0, 'first');
terlihat = n();
for (let diam = performance.now(); performance.now() - diam < 1000; await new Promise((x) => setTimeout(x, 50)))
  if (n() !== terlihat) { terlihat = n(); diam = performance.now(); }
const t = [];
for (let i = 0; i < 5; i++) {
  await keluar();
  const a = performance.now();
  r.navigate('/(app)/order-manage');
  await tunggu(() => n() >= terlihat, 'round ' + i);
  await new Promise((x) => requestAnimationFrame(() => setTimeout(x, 0)));
  t.push(performance.now() - a);
}
return { cards_drawn: terlihat, ...stat(t) };`;

const siapKatalog = `return document.querySelectorAll('[data-testid^="kartu-layanan-"]').length > 0 && !!document.querySelector('input[placeholder="Cari layanan…"]')`;

const chromium = () =>
  denganChromium({ env: { QIRO_TEST_CONTROL: '1' } }, async ({ url, browser }) => {
    const data = await siapkan(url);
    const page = await browser.newPage({ viewport: { width: 1280, height: 900 } });
    page.on('crash', () => console.error('page crashed'));
    await page.addInitScript((isi) => {
      if (sessionStorage.getItem('isi')) return;
      sessionStorage.setItem('isi', '1');
      for (const [k, v] of Object.entries(isi)) localStorage.setItem(k, v);
    }, data.sesi);
    await page.goto(`${url}/kasir/layanan`);
    await page.waitForFunction((s) => new Function(s)(), siapKatalog, { timeout: 120_000 });
    const cari = await jalankanDiHalaman(page, skripCari(data));
    if (HANYA_CARI) return { presets: N_PRESET + 1, search: cari };
    const order = await jalankanDiHalaman(page, skripOrder);
    await checkoutPutus(url);
    const antre = await jalankanDiHalaman(page, skripAntre);
    const rekam = await jalankanDiHalaman(page, skripRekam);
    return { presets: N_PRESET + 1, orders: N_ORDER, search: cari, order_list_first_page: order, standin_order_page: data.standin_order_page, queued: antre, record_to_detail: rekam };
  });

async function webkitgtk() {
  const { url, ctl, ev, tutup } = await bukaShell({ awalan: 'bench-layanan-shell-', env: { QIRO_TEST_CONTROL: '1' } });
  // Answers travel as JSON text: WebKitGTK now and then refuses an awaited object ("Unsupported result type").
  const jalan = async (body) => JSON.parse(await ev(`const hasil = await (async () => {${body}})(); return JSON.stringify(hasil)`));
  try {
    await ctl('window', { label: 'main', op: 'unmaximize' });
    await ctl('window', { label: 'main', op: 'resize', width: 1280, height: 900, force: true });
    const data = await siapkan(url);
    // The session is written once the first page has settled on the intro, then read by a reload: written
    // earlier, the starting page's own restoration finds no store and asks for one.
    await tungguSampai(() => ev(`return location.pathname.endsWith('/onboarding')`).catch(() => false), 300, 'the intro did not show');
    await ev(`for (const [k, v] of Object.entries(${JSON.stringify(data.sesi)})) localStorage.setItem(k, v); window.__lama = true; location.reload(); return true`).catch(() => null);
    await tungguSampai(() => ev(`return !window.__lama && !!window.__kovraAkar?.useAuthStore.getState().isAuthenticated`).catch(() => false), 600, 'no session after the reload');
    await ev(`window.__kovraAkar.router.navigate('/(app)/layanan'); return true`);
    await tungguSampai(() => ev(siapKatalog).catch(() => false), 1200, 'the service catalogue did not open');
    const cari = await jalan(skripCari(data));
    if (HANYA_CARI) return { presets: N_PRESET + 1, search: cari };
    const order = await jalan(skripOrder);
    await checkoutPutus(url);
    const antre = await jalan(skripAntre);
    const rekam = await jalan(skripRekam);
    return { presets: N_PRESET + 1, orders: N_ORDER, search: cari, order_list_first_page: order, standin_order_page: data.standin_order_page, queued: antre, record_to_detail: rekam };
  } finally {
    await tutup();
  }
}

await jalankan(
  { chromium, webkitgtk },
  'aim: with 2,000 presets (300 credit) a catalogue search shows within 100 ms; with 5,000 orders the order list shows a page within 500 ms and the stand-in answers it at p95 ≤ 50 ms; with 10,000 sales queued "Catat Transaksi Layanan" shows the detail at p95 ≤ 300 ms',
);
