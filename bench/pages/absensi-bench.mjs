#!/usr/bin/env node
// Attendance benchmark against the local server over loopback, in Chromium and in the shell (WebKitGTK):
//   pin      the sixth PIN digit pressed -> the result shown, no photo (one punch per member, N_PIN members)
//   foto     the countdown's end (the shutter) -> the result shown, with the front camera's picture cut to a
//            720-px JPEG (Chromium's fake camera, WebKit's synthetic one), N_FOTO members
//   jadwal   the shifts screen opened with N_JADWAL schedules -> its first schedule row shown, each sample from a
//            freshly loaded page; with where the time went (data asked for, data answered, route code fetched)
//            and when all 60 rows of the first page are drawn
//   BUILD_DIR=/work/main/build xvfb-run -a node bench/pages/absensi-bench.mjs [chromium|webkitgtk|all]
import { bukaShell, denganChromium, jalankan, jalankanDiHalaman, seedToko, sesiLokal, tidur, tungguSampai } from './bersama.mjs';

const N_PIN = Number(process.env.N_PIN ?? 30);
const N_FOTO = Number(process.env.N_FOTO ?? 10);
const N_JADWAL = Number(process.env.N_JADWAL ?? 2000);
const N_BUKA = Number(process.env.N_BUKA ?? 20);
const PIN = '120845';

const stat = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return { median_ms: +s[s.length >> 1].toFixed(1), p95_ms: +s[Math.min(s.length - 1, Math.floor(s.length * 0.95))].toFixed(1), n: s.length };
};
async function kirim(url, path, body, headers = {}) {
  const r = await fetch(url + path, { method: body === undefined ? 'GET' : 'POST', headers: { 'content-type': 'application/json', ...headers }, body: body === undefined ? undefined : JSON.stringify(body) });
  if (!r.ok) throw new Error(`${path} ${r.status} ${await r.text()}`);
  return r.json();
}

async function siapkan(url) {
  const n = Date.now().toString(36);
  const users = [{ email: `o-${n}@bench.id`, password: 'pemilik-123', name: 'Pemilik' }];
  for (let i = 0; i < N_PIN + N_FOTO; i++) users.push({ email: `k${i}-${n}@bench.id`, password: 'kasir-1234', name: `Karyawan ${i}`, username: `k${i}${n}` });
  const s = await seedToko(url, {
    users,
    stores: [{ name: 'Toko Bench', slug: `bench-absen-${n}`, owner: users[0].email, members: users.slice(1).map((u) => ({ email: u.email, role: 'KASIR' })) }],
  });
  const h = { authorization: `Bearer ${s.users[0].token}`, 'x-store-id': s.stores[0].id };
  const T = '/api/mobile/settings/attendance-terminals';
  for (const u of users.slice(1)) await kirim(url, T, { intent: 'pin-set', userId: u.username, pin: PIN }, h);
  const { kode } = await kirim(url, T, { intent: 'terminal-create', label: 'Bench', locationMode: 'OFF' }, h);
  const S = '/api/mobile/settings/shifts';
  await kirim(url, S, { intent: 'create_shift', name: 'Pagi', startTime: '08:00', endTime: '16:00' }, h);
  const { shifts } = await kirim(url, S, undefined, h);
  for (let i = 0; i < N_JADWAL; i++) {
    const u = users[1 + (i % N_PIN)];
    const d = new Date(Date.UTC(2026, 0, 1 + Math.floor(i / N_PIN))).toISOString().slice(0, 10);
    await kirim(url, S, { intent: 'assign_shift', userId: u.username, shiftId: shifts[0].id, date: d }, h);
  }
  const masuk = await kirim(url, '/api/auth/sign-in/email', { email: users[0].email, password: users[0].password });
  const sesi = sesiLokal({ token: masuk.token, userId: masuk.user.id, nama: masuk.user.name, storeId: s.stores[0].id, storeName: 'Toko Bench' });
  const fotoWajib = (on) => kirim(url, T, { intent: 'setelan-foto', fotoWajib: on }, h);
  return { kode, members: users.slice(1), sesi, fotoWajib };
}

// In-page helpers: the first visible element of a test id, a React-controlled input filled, a wait for a test id.
const BANTU = `
  const el = (id) => Array.from(document.querySelectorAll('[data-testid="' + id + '"]')).find((e) => e.getClientRects().length > 0) ?? null;
  const tunggu = async (id, ms = 30000) => { const t = Date.now(); while (!el(id)) { if (Date.now() - t > ms) throw new Error(id + ' did not show: ' + document.body.innerText.slice(0, 300)); await new Promise((r) => setTimeout(r, 20)); } return el(id); };
  const isi = (id, v) => { const e = el(id); const i = e.matches('input') ? e : e.querySelector('input');
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(i, v); i.dispatchEvent(new Event('input', { bubbles: true })); };
  const muncul = (id) => new Promise((ok) => { const t0 = performance.now(); const obs = new MutationObserver(() => {
    if (el(id)) { obs.disconnect(); requestAnimationFrame(() => ok(performance.now() - t0)); } });
    obs.observe(document.body, { childList: true, subtree: true }); });
`;

async function pasang(ev, kode) {
  await ev(`localStorage.clear(); localStorage.setItem('kovra_uji', '1'); localStorage.setItem('qiro_onboarding_done', '1');
    window.__lama = true; history.replaceState(null, '', '/kasir/terminal-pair'); location.reload(); return true`).catch(() => null);
  await tungguSampai(() => ev(`return !window.__lama && !!document.querySelector('[data-testid="pasang-kode"]')`).catch(() => false), 600, 'pairing screen');
  await ev(`${BANTU} isi('pasang-kode', ${JSON.stringify(kode)}); el('pasang-kirim').click(); await tunggu('kiosk-siaga'); return true`);
}

// One punch per member: code, five digits, then the measured moment.
async function ukurPunch(ev, members, foto) {
  const hasil = [];
  for (const u of members) {
    const ms = await ev(`${BANTU}
      el('kiosk-mulai').click(); await tunggu('kiosk-isian-kode');
      isi('kiosk-isian-kode', ${JSON.stringify(u.username)}); el('kiosk-lanjut').click(); await tunggu('kiosk-pin');
      for (const d of ${JSON.stringify(PIN.slice(0, 5))}) { el('kiosk-angka-' + d).click(); await new Promise((r) => setTimeout(r, 0)); }
      let ms;
      if (${foto}) {
        el('kiosk-angka-${PIN[5]}').click();
        await tunggu('kiosk-hitung', 30000);
        // The shutter: the countdown's last number goes.
        while (el('kiosk-hitung')) await new Promise((r) => requestAnimationFrame(r));
        ms = await muncul('kiosk-hasil');
      } else {
        const m = muncul('kiosk-hasil');
        el('kiosk-angka-${PIN[5]}').click();
        ms = await m;
      }
      el('kiosk-selesai').click(); await tunggu('kiosk-siaga');
      return ms;`);
    hasil.push(ms);
  }
  return hasil;
}

// The shifts screen from a freshly loaded page, with where its time went.
async function ukurJadwal(ev, sesi) {
  await ev(`localStorage.clear(); for (const [k, v] of Object.entries(${JSON.stringify(sesi)})) localStorage.setItem(k, v); return true`);
  const sampel = [];
  for (let i = 0; i < N_BUKA; i++) {
    await ev(`window.__lama = true; history.replaceState(null, '', '/kasir/'); location.reload(); return true`).catch(() => null);
    await tungguSampai(() => ev(`return !window.__lama && !!window.__kovraAkar?.router`).catch(() => false), 600, 'home loaded');
    await tidur(300);
    sampel.push(
      await ev(`${BANTU}
        performance.clearResourceTimings();
        const t0 = performance.now();
        const m = muncul('kartu-jadwal');
        const semua = new Promise((ok) => { const obs = new MutationObserver(() => {
          if (document.querySelectorAll('[data-testid="kartu-jadwal"]').length >= 60) { obs.disconnect(); requestAnimationFrame(() => ok(performance.now() - t0)); } });
          obs.observe(document.body, { childList: true, subtree: true }); });
        window.__kovraAkar.router.navigate('/(app)/shifts');
        const ms = await m;
        const semua_ms = await semua;
        const res = performance.getEntriesByType('resource').filter((r) => r.startTime >= t0);
        const data = res.find((r) => r.name.includes('/api/mobile/settings/shifts'));
        const kode = res.filter((r) => /\\.js(\\?|$)/.test(r.name));
        return { ms, semua_ms, data_start_ms: data ? data.startTime - t0 : null, data_ms: data ? data.responseEnd - t0 : null, data_kb: data ? Math.round((data.transferSize || data.encodedBodySize || 0) / 1024) : null,
          kode_ms: kode.length ? Math.max(...kode.map((r) => r.responseEnd)) - t0 : 0 };`),
    );
  }
  const ambil = (k) => sampel.map((s) => s[k]).filter((v) => v != null);
  return { ...stat(ambil('ms')), schedules: N_JADWAL, first_page_60_rows: stat(ambil('semua_ms')), data_asked_ms: stat(ambil('data_start_ms')), data_answered_ms: stat(ambil('data_ms')), data_kb: sampel[0].data_kb, route_code_ms: stat(ambil('kode_ms')) };
}

async function chromium() {
  return denganChromium({ awalan: 'bench-absensi-', env: { QIRO_TEST_CONTROL: '1' }, args: ['--disable-gpu', '--use-fake-ui-for-media-stream', '--use-fake-device-for-media-stream'] }, async ({ url, browser }) => {
    const b = await siapkan(url);
    const ctx = await browser.newContext({ viewport: { width: 1280, height: 900 } });
    await ctx.grantPermissions(['camera'], { origin: url });
    const page = await ctx.newPage();
    await page.goto(`${url}/kasir/`);
    const ev = (s) => jalankanDiHalaman(page, s);
    await pasang(ev, b.kode);
    const pin = await ukurPunch(ev, b.members.slice(0, N_PIN), false);
    await b.fotoWajib(true);
    await pasang(ev, (await kirimUlangKode(url, b)).kode);
    const foto = await ukurPunch(ev, b.members.slice(N_PIN), true);
    const jadwal = await ukurJadwal(ev, b.sesi);
    return { pin: stat(pin), foto: stat(foto), jadwal };
  });
}

async function webkitgtk() {
  const s = await bukaShell({ awalan: 'bench-absensi-shell-', env: { QIRO_TEST_CONTROL: '1', KOVRA_TEST_MOCK_CAPTURE: '1' } });
  // The camera question is answered as a user would.
  let jalan = true;
  const izin = (async () => {
    while (jalan) {
      for (const k of await s.ctl('dialogs').catch(() => [])) await s.ctl('answer', { dialog: k.id, response: 'ok' }).catch(() => null);
      await tidur(100);
    }
  })();
  try {
    const b = await siapkan(s.url);
    await s.ctl('window', { label: 'main', op: 'resize', width: 1280, height: 900, force: true });
    await pasang(s.ev, b.kode);
    const pin = await ukurPunch(s.ev, b.members.slice(0, N_PIN), false);
    await b.fotoWajib(true);
    await pasang(s.ev, (await kirimUlangKode(s.url, b)).kode);
    const foto = await ukurPunch(s.ev, b.members.slice(N_PIN), true);
    const jadwal = await ukurJadwal(s.ev, b.sesi);
    return { pin: stat(pin), foto: stat(foto), jadwal };
  } finally {
    jalan = false;
    await izin;
    await s.tutup();
  }
}

// A second terminal for the photo round, so the kiosk reads the photo setting afresh.
async function kirimUlangKode(url, b) {
  const h = { authorization: `Bearer ${b.sesi.qiro_session_token}`, 'x-store-id': b.sesi.qiro_store_id };
  return kirim(url, '/api/mobile/settings/attendance-terminals', { intent: 'terminal-create', label: 'Bench foto', locationMode: 'OFF' }, h);
}

await jalankan({ chromium, webkitgtk }, 'targets: pin p95 ≤ 300 ms, foto (shutter → result, 720-px JPEG) p95 ≤ 800 ms, jadwal (2,000 schedules, shifts screen shown) ≤ 300 ms');
