#!/usr/bin/env node
// Table-service printing benchmark, in the shell (WebKitGTK) against a private CUPS with capture queues
// (a job counts once its bytes are complete at the queue):
//   kirim_lokal  "Kirim ke dapur" pressed on a bill of a store without stations -> the waiter's own kitchen
//                ticket complete at the queue (the shell is the waiter's device)
//   kirim_hub    "Kirim ke dapur" pressed on a waiter's device (Chromium on the shell's server) -> the station
//                ticket complete at the queue of the hub (the shell on the hub screen, passes 3 s apart)
//   antre_50     50 station tickets waiting (ten bills, five rounds each), the hub switched on -> all 50 at the
//                queue and marked printed on the server
// Needs a display and the program folder from scripts/build.sh:
//   BUILD_DIR=/work/main/build xvfb-run -a node bench/pages/meja-cetak-bench.mjs
import { execFileSync } from 'node:child_process';
import { existsSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { bukaChromium, bukaShell, root, tidur, tungguSampai } from './bersama.mjs';

const N_LOKAL = Number(process.env.N_LOKAL ?? 20);
const N_HUB = Number(process.env.N_HUB ?? 10);
const M = '/api/mobile/pos/meja';

const stat = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return { median_ms: Math.round(s[s.length >> 1]), p95_ms: Math.round(s[Math.min(s.length - 1, Math.floor(s.length * 0.95))]), maks_ms: Math.round(s[s.length - 1]), n: s.length };
};

async function json(url, init) {
  const r = await fetch(url, init);
  if (!r.ok) throw new Error(`${url} ${r.status} ${await r.text()}`);
  return r.json();
}

async function seed(url) {
  const t = Date.now();
  const email = `bench-cetak-${t}@uji.id`;
  const meja = Array.from({ length: 12 }, (_, i) => ({ kode: `A${i + 1}`, area: 'Dalam' }));
  const produk = [
    { kode: 'NASI', nama: 'Nasi Goreng', kategori: 'Makanan', hargajual: 25000, sisa: 10000 },
    { kode: 'TEH', nama: 'Es Teh', kategori: 'Minuman', hargajual: 6000, sisa: 10000 },
  ];
  const r = await json(`${url}/api/_test/seed`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({
      users: [{ email, password: 'sandi-bench-123', name: 'Pelayan Bench' }],
      stores: [
        { name: 'Resto Tanpa Stasiun', slug: `bench-cetak-a-${t}`, owner: email, storeType: 'FNB', settings: { layananMejaMode: 'MEJA' }, meja: { area: [{ nama: 'Dalam' }], meja }, products: produk },
        {
          name: 'Resto Hub', slug: `bench-cetak-b-${t}`, owner: email, storeType: 'FNB', settings: { layananMejaMode: 'MEJA' },
          meja: { area: [{ nama: 'Dalam' }], meja, stasiun: [{ nama: 'Dapur', bawaan: true }] }, products: produk,
        },
      ],
    }),
  });
  const token = r.users[0].token;
  const toko = (i) => {
    const store = r.stores[i].id;
    const api = (method, path, body) =>
      json(url + path, { method, headers: { authorization: `Bearer ${token}`, 'x-store-id': store, 'x-device-id': 'bench-api', 'content-type': 'application/json' }, body: body === undefined ? undefined : JSON.stringify(body) });
    const isi = (printer) => ({
      kovra_uji: '1', qiro_onboarding_done: '1', qiro_session_token: token, qiro_user_id: r.users[0].id, qiro_user_name: 'Pelayan Bench',
      qiro_store_id: store, qiro_store_name: r.stores[i].name,
      ...(printer ? { paired_printer_mac: printer, paired_printer_name: printer, paired_printer_width: '58mm' } : {}),
    });
    return { store, api, isi };
  };
  return { lokal: toko(0), hub: toko(1) };
}

async function bukaBill(api, kode, n) {
  const papan = (await api('GET', `${M}/papan`)).papan;
  const meja = papan.meja.find((m) => m.kode === kode);
  return (await api('POST', `${M}/buka`, { id: `b-${kode}-${n}-${Date.now()}`, jenis: 'DINE_IN', mejaId: meja.id, label: null, pax: 2 })).pesanan.id;
}

const tambahDraft = (api, id, n) => api('POST', `${M}/${id}/item`, { id: `l-${id}-${n}`, kode: n % 2 ? 'TEH' : 'NASI', qty: 1 + (n % 3), catatan: n % 4 === 0 ? 'Tidak pedas' : null });

const jumlahJob = (keluar) => (existsSync(keluar) ? readdirSync(keluar).filter((f) => f.endsWith('.bin')).length : 0);

async function tungguJob(keluar, n, batas = 60_000) {
  const akhir = Date.now() + batas;
  while (jumlahJob(keluar) < n) {
    if (Date.now() > akhir) throw new Error(`only ${jumlahJob(keluar)} of ${n} jobs at ${keluar}`);
    await tidur(2);
  }
  return Date.now();
}

// The bill screen showing the new draft: "Kirim ke dapur" can be pressed.
const SIAP_KIRIM = (id, n) => `
const qc = window.__kovraAkar.queryClient;
await qc.invalidateQueries({ queryKey: ['meja-bill', ${JSON.stringify(id)}] });
const b = document.querySelector('[data-testid="kirim-dapur"]');
return !!b && b.getAttribute('aria-disabled') !== 'true' && (b.textContent ?? '').includes('(${n})');`;
const TEKAN_KIRIM = `const t = performance.timeOrigin + performance.now(); document.querySelector('[data-testid="kirim-dapur"]').click(); return t;`;

async function masuk(ev, isi) {
  await ev(`for (const [k, v] of Object.entries(${JSON.stringify(isi)})) localStorage.setItem(k, v); window.__lama = true; setTimeout(() => location.reload(), 0); return true`).catch(() => null);
  await tungguSampai(() => ev(`return !window.__lama && !!window.__kovraAkar?.useAuthStore.getState().isAuthenticated`).catch(() => false), 600, 'no session after the reload');
}

async function shell() {
  const cupsd = (...a) => execFileSync('bash', [join(root, 'tests/cups/cupsd.sh'), ...a], { stdio: 'pipe' });
  const sh = await bukaShell({
    awalan: 'bench-meja-cetak-',
    env: { QIRO_TEST_CONTROL: '1' },
    siapkan: (dir) => {
      const c = join(dir, 'cups');
      cupsd('start', c, '--default', 'Kasir', 'Kasir', 'Dapur');
      return { CUPS_SERVER: join(c, 'cups.sock'), CUPS_SERVERROOT: join(c, 'client') };
    },
    bereskan: (dir) => cupsd('stop', join(dir, 'cups')),
  });
  const keluar = (q) => join(sh.dir, 'cups', 'out', q);
  let browser = null;
  try {
    const s = await seed(sh.url);
    await sh.ctl('window', { label: 'main', op: 'resize', width: 1280, height: 900, force: true });
    await tungguSampai(() => sh.ev(`return location.pathname.endsWith('/onboarding')`).catch(() => false), 600, 'the intro of a new device');

    // The shell as the waiter's device of a store without stations: its own ticket.
    await masuk(sh.ev, s.lokal.isi('Kasir'));
    const idLokal = await bukaBill(s.lokal.api, 'A1', 0);
    await sh.ev(`window.__kovraAkar.router.navigate({ pathname: '/(app)/meja-bill', params: { id: ${JSON.stringify(idLokal)} } }); return true`);
    const lokal = [];
    let tekanHilang = 0;
    for (let i = 0; i < N_LOKAL; i++) {
      await tambahDraft(s.lokal.api, idLokal, i);
      await tungguSampai(() => sh.ev(SIAP_KIRIM(idLokal, 1)).catch(() => false), 300, 'draft on the bill screen');
      const sebelum = jumlahJob(keluar('Kasir'));
      const ronde = (await s.lokal.api('GET', `${M}/${idLokal}`)).bill.ronde.length;
      let t0 = await sh.ev(TEKAN_KIRIM);
      // A press that registers nothing (no request is made, the draft stays) is counted, and pressed again
      // after 2 s, timed from that press. Kit buttons used to swallow a press made in the turn they were
      // enabled again, here when the previous send's ticket print ended: the count should stay 0.
      let t1 = null;
      for (let k = 0; k < 4 && t1 === null; k++) {
        const batas = Date.now() + 2_000;
        while (Date.now() < batas && jumlahJob(keluar('Kasir')) <= sebelum) await tidur(2);
        if (jumlahJob(keluar('Kasir')) > sebelum) t1 = Date.now();
        else if ((await s.lokal.api('GET', `${M}/${idLokal}`)).bill.ronde.length > ronde) t1 = await tungguJob(keluar('Kasir'), sebelum + 1);
        else {
          tekanHilang++;
          t0 = await sh.ev(TEKAN_KIRIM);
        }
      }
      if (t1 === null) throw new Error('"Kirim ke dapur" pressed four times, nothing sent');
      lokal.push(t1 - t0);
      await tungguSampai(() => sh.ev(`return !document.querySelector('[data-testid="kirim-dapur"]')?.textContent?.includes('(')`).catch(() => false), 300, 'sent');
    }

    // The shell as the hub of a store with a station; the waiter on Chromium against the same server.
    await masuk(sh.ev, s.hub.isi('Dapur'));
    await sh.ev(`window.__kovraAkar.router.navigate('/(app)/meja-hub'); return true`);
    const saklar = `const s = document.querySelector('[data-testid="status-hub"]'); if (!s) return null; return s.textContent;`;
    const nyalakan = async (mau) => {
      await tungguSampai(async () => {
        const st = await sh.ev(saklar).catch(() => null);
        if (st === null) return false;
        if ((st === 'Mati') === mau) await sh.ev(`document.querySelector('[data-testid="saklar-hub"]').click(); return true`);
        return ((await sh.ev(saklar).catch(() => null)) === 'Mati') !== mau;
      }, 300, 'hub switch');
    };
    await nyalakan(true);
    browser = await bukaChromium();
    const ctx = await browser.newContext({ viewport: { width: 1280, height: 900 } });
    await ctx.addInitScript((isi) => {
      if (sessionStorage.getItem('bench')) return;
      sessionStorage.setItem('bench', '1');
      for (const [k, v] of Object.entries(isi)) localStorage.setItem(k, v);
    }, s.hub.isi(null));
    const page = await ctx.newPage();
    const idHub = await bukaBill(s.hub.api, 'A1', 1);
    await page.goto(`${sh.url}/kasir/meja-bill?id=${idHub}`);
    const pev = (b) => page.evaluate((x) => new Function(`return (async () => {${x}})()`)(), b);
    const hub = [];
    for (let i = 0; i < N_HUB; i++) {
      await tambahDraft(s.hub.api, idHub, i);
      await tungguSampai(() => pev(SIAP_KIRIM(idHub, 1)).catch(() => false), 300, 'draft on the waiter screen');
      // A waiter presses at any moment of the hub's 3 s rhythm, not just after its last pass.
      await tidur(Math.random() * 3_000);
      const sebelum = jumlahJob(keluar('Dapur'));
      const t0 = await pev(TEKAN_KIRIM);
      hub.push((await tungguJob(keluar('Dapur'), sebelum + 1, 30_000)) - t0);
      await tungguSampai(() => pev(`return !document.querySelector('[data-testid="kirim-dapur"]')?.textContent?.includes('(')`).catch(() => false), 300, 'sent');
    }

    // Fifty tickets waiting while the hub is off, then the hub on.
    await nyalakan(false);
    await tidur(3_500);
    const ronde = [];
    for (let b = 0; b < 10; b++) {
      const id = await bukaBill(s.hub.api, `A${b + 2}`, 2);
      for (let r = 0; r < 5; r++) {
        await tambahDraft(s.hub.api, id, 100 + r);
        const drafts = (await s.hub.api('GET', `${M}/${id}`)).bill.items.filter((x) => x.status === 'DRAFT').map((x) => x.id);
        await s.hub.api('POST', `${M}/${id}/kirim`, { id: `k-${id}-${r}`, itemIds: drafts });
      }
      ronde.push(id);
    }
    const sebelum = jumlahJob(keluar('Dapur'));
    const t0 = Date.now();
    await nyalakan(true);
    const tercetak = (await tungguJob(keluar('Dapur'), sebelum + 50, 60_000)) - t0;
    let tertanda = null;
    for (;;) {
      const semua = await Promise.all(ronde.map(async (id) => (await s.hub.api('GET', `${M}/${id}`)).bill.ronde.every((r) => r.dicetakPada)));
      if (semua.every(Boolean)) {
        tertanda = Date.now() - t0;
        break;
      }
      if (Date.now() - t0 > 60_000) throw new Error('the 50 tickets were not all marked');
      await tidur(50);
    }
    await tidur(3_500);
    const lebih = jumlahJob(keluar('Dapur')) - sebelum - 50;
    return {
      kirim_lokal: { ...stat(lokal), tekan_tak_terdaftar: tekanHilang },
      kirim_hub: stat(hub),
      antre_50: { tercetak_ms: tercetak, tercetak_dan_tertanda_ms: tertanda, dicetak_lebih: lebih },
    };
  } finally {
    await browser?.close();
    await sh.tutup();
  }
}

const hasil = await shell();
console.log(JSON.stringify({ webkitgtk: hasil }, null, 2));
console.log('aim: "Kirim ke dapur" -> bytes at the queue ≤ 1,000 ms on the own device, ≤ 4,000 ms via the hub; 50 queued tickets printed and marked ≤ 20 s');
