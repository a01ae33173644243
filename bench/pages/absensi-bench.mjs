#!/usr/bin/env node
// Attendance benchmark in Chromium against the local server over loopback:
//   pin      the sixth PIN digit pressed -> the result shown, no photo (one punch per member, N_PIN members)
//   jadwal   the shifts screen opened with N_JADWAL schedules -> its first schedule row shown
// Median and p95 per measure. Needs the program folder:  BUILD_DIR=/work/main/build node bench/pages/absensi-bench.mjs
import { denganChromium } from './bersama.mjs';

const N_PIN = Number(process.env.N_PIN ?? 30);
const N_JADWAL = Number(process.env.N_JADWAL ?? 2000);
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

await denganChromium({ awalan: 'bench-absensi-', env: { QIRO_TEST_CONTROL: '1' } }, async ({ url, browser }) => {
  const n = Date.now().toString(36);
  const users = [{ email: `o-${n}@bench.id`, password: 'pemilik-123', name: 'Pemilik' }];
  for (let i = 0; i < N_PIN; i++) users.push({ email: `k${i}-${n}@bench.id`, password: 'kasir-1234', name: `Karyawan ${i}`, username: `k${i}${n}` });
  const s = await kirim(url, '/api/_test/seed', {
    users,
    stores: [{ name: 'Toko Bench', slug: `bench-absen-${n}`, owner: users[0].email, members: users.slice(1).map((u) => ({ email: u.email, role: 'KASIR' })) }],
  });
  const h = { authorization: `Bearer ${s.users[0].token}`, 'x-store-id': s.stores[0].id };
  const T = '/api/mobile/settings/attendance-terminals';
  for (const u of users.slice(1)) await kirim(url, T, { intent: 'pin-set', userId: u.username, pin: PIN }, h);
  const { kode } = await kirim(url, T, { intent: 'terminal-create', label: 'Bench', locationMode: 'OFF' }, h);

  const ctx = await browser.newContext({ viewport: { width: 1280, height: 900 } });
  const page = await ctx.newPage();
  await page.addInitScript(() => {
    localStorage.setItem('kovra_uji', '1');
    localStorage.setItem('qiro_onboarding_done', '1');
  });
  await page.goto(`${url}/kasir/terminal-pair`);
  await page.getByTestId('pasang-kode').fill(kode);
  await page.getByTestId('pasang-kirim').click();
  await page.getByTestId('kiosk-siaga').waitFor({ timeout: 30_000 });
  const pin = [];
  for (const u of users.slice(1)) {
    await page.getByTestId('kiosk-mulai').click();
    await page.getByTestId('kiosk-isian-kode').fill(u.username);
    await page.getByTestId('kiosk-lanjut').click();
    await page.getByTestId('kiosk-pin').waitFor();
    for (const d of PIN.slice(0, 5)) await page.getByTestId(`kiosk-angka-${d}`).click();
    // Measured in the page: the click on the sixth digit to the frame that shows the result.
    const ms = await page.evaluate(
      (d) =>
        new Promise((ok) => {
          const t0 = performance.now();
          const obs = new MutationObserver(() => {
            if (document.querySelector('[data-testid="kiosk-hasil"]')) {
              obs.disconnect();
              requestAnimationFrame(() => ok(performance.now() - t0));
            }
          });
          obs.observe(document.body, { childList: true, subtree: true });
          document.querySelector(`[data-testid="kiosk-angka-${d}"]`).click();
        }),
      PIN[5],
    );
    pin.push(ms);
    await page.getByTestId('kiosk-selesai').click();
  }
  await ctx.close();

  const { shifts } = await kirim(url, '/api/mobile/settings/shifts', { intent: 'create_shift', name: 'Pagi', startTime: '08:00', endTime: '16:00' }, h).then(() => kirim(url, '/api/mobile/settings/shifts', undefined, h));
  for (let i = 0; i < N_JADWAL; i++) {
    const u = users[1 + (i % N_PIN)];
    const d = new Date(Date.UTC(2026, 0, 1 + Math.floor(i / N_PIN))).toISOString().slice(0, 10);
    await kirim(url, '/api/mobile/settings/shifts', { intent: 'assign_shift', userId: u.username, shiftId: shifts[0].id, date: d }, h);
  }
  const masuk = await kirim(url, '/api/auth/sign-in/email', { email: users[0].email, password: users[0].password });
  const jadwal = [];
  for (let i = 0; i < 10; i++) {
    const c = await browser.newContext({ viewport: { width: 1280, height: 900 } });
    const p = await c.newPage();
    await p.addInitScript((isi) => {
      for (const [k, v] of Object.entries(isi)) localStorage.setItem(k, v);
    }, { kovra_uji: '1', qiro_onboarding_done: '1', qiro_session_token: masuk.token, qiro_user_id: masuk.user.id, qiro_user_name: masuk.user.name, qiro_store_id: s.stores[0].id, qiro_store_name: 'Toko Bench' });
    await p.goto(`${url}/kasir/`);
    await p.waitForFunction(() => window.__kovraAkar, null, { timeout: 30_000 });
    const ms = await p.evaluate(
      () =>
        new Promise((ok) => {
          const t0 = performance.now();
          const obs = new MutationObserver(() => {
            if (document.querySelector('[data-testid="kartu-jadwal"]')) {
              obs.disconnect();
              requestAnimationFrame(() => ok(performance.now() - t0));
            }
          });
          obs.observe(document.body, { childList: true, subtree: true });
          window.__kovraAkar.router.navigate('/(app)/shifts');
        }),
    );
    jadwal.push(ms);
    await c.close();
  }
  console.log(JSON.stringify({ engine: 'chromium', pin: stat(pin), jadwal: { ...stat(jadwal), schedules: N_JADWAL } }, null, 2));
});
