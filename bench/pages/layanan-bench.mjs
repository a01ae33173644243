#!/usr/bin/env node
// Services benchmark on a store of 2,000 service presets (300 of them phone credit) and 5,000 service orders:
// a search keystroke in the service catalogue until its tiles show (narrowing to one preset, widening back to
// all), 20 each, median and p95; the order list from opening until its first page of 20 shows, 5 times; and the
// stand-in's answer to that page, 50 requests, median and p95. In Chromium and in the shell's WebKitGTK:
//   BUILD_DIR=/work/main/build xvfb-run -a node bench/pages/layanan-bench.mjs [chromium|webkitgtk|all]
import { bukaShell, denganChromium, jalankan, jalankanDiHalaman, tungguSampai } from './bersama.mjs';

const N_PRESET = Number(process.env.N_PRESET ?? 2000);
const N_PULSA = Number(process.env.N_PULSA ?? 300);
const N_ORDER = Number(process.env.N_ORDER ?? 5000);
const N = Number(process.env.N_ULANG ?? 20);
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
  for (let i = 0; i < N_ORDER; i += 50)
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
const n = () => document.querySelectorAll('[data-testid^="kartu-layanan-"]').length;
const bingkai = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
const semua = n();
async function ketik(teks, harap) {
  const a = performance.now();
  set.call(el, teks);
  el.dispatchEvent(new Event('input', { bubbles: true }));
  while (n() !== harap) await new Promise((r) => setTimeout(r, 0));
  await bingkai();
  return performance.now() - a;
}
const sempit = [], lebar = [];
await ketik(${JSON.stringify(kata)}, 1);
await ketik('', semua);
for (let i = 0; i < ${N}; i++) {
  sempit.push(await ketik(${JSON.stringify(kata)}, 1));
  lebar.push(await ketik('', semua));
}
return { tiles_all: semua, keystroke_narrow_to_one: stat(sempit), keystroke_widen_to_all: stat(lebar) };`;

// From the navigation until the first page's 20 cards are drawn; the list's cache is dropped each time.
const skripOrder = `
const stat = ${stat.toString()};
const r = window.__kovraAkar.router;
// Screens left in the stack stay in the document, hidden: only drawn cards count.
const n = () => [...document.querySelectorAll('[data-testid^="order-ORD"]')].filter((e) => e.offsetParent !== null).length;
const batas = performance.now() + 120_000;
const tunggu = async (cek) => {
  while (!cek()) {
    if (performance.now() > batas) throw new Error('order list: ' + location.pathname + ' ' + n() + ' ' + document.body.innerText.slice(0, 300));
    await new Promise((x) => setTimeout(x, 0));
  }
};
const t = [];
for (let i = 0; i < 5; i++) {
  r.navigate('/(app)/layanan');
  await tunggu(() => document.querySelector('[data-testid="layar-layanan"]') && !n());
  window.__kovraAkar.queryClient?.removeQueries?.({ queryKey: ['manage-orders'] });
  const a = performance.now();
  r.navigate('/(app)/order-manage');
  await tunggu(() => n() >= 20);
  await new Promise((x) => requestAnimationFrame(() => setTimeout(x, 0)));
  t.push(performance.now() - a);
}
return stat(t);`;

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
    const order = await jalankanDiHalaman(page, skripOrder);
    return { presets: N_PRESET + 1, orders: N_ORDER, search: cari, order_list_first_page: order, standin_order_page: data.standin_order_page };
  });

async function webkitgtk() {
  const { url, ev, tutup } = await bukaShell({ env: { QIRO_TEST_CONTROL: '1' } });
  try {
    const data = await siapkan(url);
    await ev(`for (const [k, v] of Object.entries(${JSON.stringify(data.sesi)})) localStorage.setItem(k, v); location.href = '${url}/kasir/layanan'; return true`);
    await tungguSampai(() => ev(siapKatalog).catch(() => false), 1200, 'the service catalogue did not open');
    const cari = await ev(skripCari(data));
    const order = await ev(skripOrder);
    return { presets: N_PRESET + 1, orders: N_ORDER, search: cari, order_list_first_page: order, standin_order_page: data.standin_order_page };
  } finally {
    await tutup();
  }
}

await jalankan(
  { chromium, webkitgtk },
  'aim: with 2,000 presets (300 credit) a catalogue search shows within 100 ms; with 5,000 orders the order list shows a page within 500 ms and the stand-in answers it at p95 ≤ 50 ms',
);
