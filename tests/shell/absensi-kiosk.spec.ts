// The attendance kiosk in the real shell (WebKitGTK): the device pairs with the owner's one-time code, a member
// clocks in with code and PIN at the sixth digit, a wrong PIN comes back with the server's message; with photos on
// WebKit's synthetic camera takes the picture and a wrong PIN keeps it; the position the shell feeds the page is
// refused outside an ENFORCE terminal's geofence; the exit takes the owner's password; a revoked terminal shows its
// notice; own check-in and check-out with and without a geofence; a device clock behind the server's shows the
// server's time; a punch the server holds open ends in the failure stage; the photo stage left while the camera
// shows stops no track a video still holds, and the page answers. Stages are shot for review.
import { expect } from '@playwright/test';
import { portBebas, test, type Launcher, type Shell } from '../lib/shell';
import { catatanAbsen, jamWib, terminalBaru, tokoAbsen } from '../lib/absensi';
import { addFault, clearFaults, requests } from '../lib/qiro';
import { isiSesi, masukApi } from '../lib/jual';
import { potretShell, TEMA_POTRET, LEBAR_POTRET, ukurShell } from '../lib/shots';
import { awasiTrekKamera, trekBerhentiSaatTampil } from '../lib/kamera';

const PIN = '120845';

const cari = (pilih: string) => `
  const semua = Array.from(document.querySelectorAll(${JSON.stringify(pilih)}));
  const el = semua.find((e) => e.getClientRects().length > 0) ?? null;`;
const ada = (s: Shell, pilih: string) => s.evaluate('main', `${cari(pilih)} return el !== null;`).catch(() => false);
async function tunggu(s: Shell, testId: string, ms = 60_000) {
  try {
    await s.until(() => s.evaluate('main', 'return !window.__halamanLama;').catch(() => false), (v) => v === true, 'the new page', ms);
    await s.until(() => ada(s, `[data-testid="${testId}"]`), (v) => v === true, testId, ms);
  } catch {
    const di = await s.evaluate('main', 'return location.href + "\\n" + document.body.innerText.slice(0, 400);').catch(() => '?');
    throw new Error(`${testId} did not show; the page: ${di}`);
  }
}
async function klik(s: Shell, pilih: string) {
  await s.until(() => ada(s, pilih), (v) => v === true, pilih, 20_000);
  await s.evaluate('main', `${cari(pilih)} el.click(); return true;`);
}
const klikId = (s: Shell, id: string) => klik(s, `[data-testid="${id}"]`);
const isi = (s: Shell, testId: string, nilai: string) =>
  s.evaluate(
    'main',
    `${cari(`[data-testid="${testId}"]`)}
     const input = el && (el.matches('input, textarea') ? el : el.querySelector('input, textarea'));
     Object.getOwnPropertyDescriptor(Object.getPrototypeOf(input), 'value').set.call(input, ${JSON.stringify(nilai)});
     input.dispatchEvent(new Event('input', { bubbles: true }));
     return true;`,
  );
const teks = (s: Shell, testId: string) => s.evaluate('main', `${cari(`[data-testid="${testId}"]`)} return el ? el.innerText.trim() : null;`);
const muatUlang = (s: Shell, sebelum = '') =>
  s.evaluate('main', `window.__halamanLama = true; ${sebelum} location.reload(); return null;`).catch(() => null);
const reda = () => new Promise((r) => setTimeout(r, 800));

async function ketikPin(s: Shell, pin: string) {
  for (const d of pin) await klikId(s, `kiosk-angka-${d}`);
}

// One stage at every review width (the kiosk also full HD), back to 1280 after.
async function potretSemua(s: Shell, nama: string, tema: string) {
  for (const lebar of [...LEBAR_POTRET, 1920]) {
    await ukurShell(s, lebar, lebar === 1920 ? 1080 : 900);
    await reda();
    await potretShell(s, `absensi-kiosk-${nama}-${lebar}-${tema}`);
  }
  await ukurShell(s, 1280);
}

// A shell on a port of its own, in Jakarta time (the device shows local time), its main window on the server's pages.
// `kamera`: WebKit's synthetic camera takes the pictures.
async function bukaKiosk(launch: Launcher, { kamera = false } = {}) {
  const port = await portBebas();
  const qiro = { url: `http://127.0.0.1:${port}` };
  const env: Record<string, string> = { QIRO_PORT: String(port), QIRO_TEST_CONTROL: '1', TZ: 'Asia/Jakarta' };
  if (kamera) env.KOVRA_TEST_MOCK_CAPTURE = '1';
  const s = await launch({ env });
  await s.until(() => s.window('main'), (w) => !!w && w.visible && w.url.startsWith(qiro.url), 'main window on the server pages');
  await s.waitFor((e) => e.kind === 'page-loaded' && e.label === 'main', 'main page loaded');
  return { s, qiro };
}

// The device paired as a terminal with the owner's one-time code, in a theme, up to the kiosk's idle stage.
async function pasangTerminal(s: Shell, kode: string, tema?: string) {
  const temaAwal = tema ? `localStorage.setItem('qiro_theme_mode', '${tema}'); ` : '';
  await muatUlang(s, `localStorage.setItem('kovra_uji', '1'); localStorage.setItem('qiro_onboarding_done', '1'); ${temaAwal}history.replaceState(null, '', '/kasir/terminal-pair');`);
  await tunggu(s, 'pasang-kode');
  await isi(s, 'pasang-kode', kode);
  await klikId(s, 'pasang-kirim');
  await tunggu(s, 'kiosk-siaga');
}

// The result goes back to idle after six seconds, too soon for every width; the page's six-second timers are
// stretched until the shots are taken and "Selesai" is pressed.
const tahanHasil = (s: Shell) =>
  s.evaluate(
    'main',
    `window.__waktuAsli ??= window.setTimeout;
     window.setTimeout = (f, ms, ...a) => window.__waktuAsli(f, ms === 6000 ? 3_600_000 : ms, ...a);
     return true;`,
  );
const lepasHasil = (s: Shell) => s.evaluate('main', 'if (window.__waktuAsli) window.setTimeout = window.__waktuAsli; return true;');

test('the kiosk in the shell: pairing, a punch at the sixth digit, a wrong PIN, every stage shot', async ({ launch }) => {
  test.setTimeout(420_000);
  const { s, qiro } = await bukaKiosk(launch);
  const t = await tokoAbsen(qiro, { pin: PIN });
  await pasangTerminal(s, await terminalBaru(t));
  expect(await teks(s, 'kiosk-kepala')).toContain('Terminal absensi · Tablet depan');

  await klikId(s, 'kiosk-mulai');
  await tunggu(s, 'kiosk-isian-kode');
  await isi(s, 'kiosk-isian-kode', t.member.username);
  await klikId(s, 'kiosk-lanjut');
  await tunggu(s, 'kiosk-pin');
  await ketikPin(s, '120846');
  await s.until(() => teks(s, 'kiosk-galat-pin'), (v) => v === 'PIN salah. Sisa 4 percobaan.', 'the wrong PIN message');
  await ketikPin(s, PIN);
  await tunggu(s, 'kiosk-hasil');
  const [row] = await catatanAbsen(qiro, t.storeId);
  expect(await teks(s, 'kiosk-hasil-jam')).toBe(`MASUK ${jamWib(row.check_in_ms)}`);
  expect(await teks(s, 'kiosk-hasil-salam')).toBe(`Selamat bekerja, ${t.member.name}`);
  // Back to idle by itself.
  await s.until(() => ada(s, '[data-testid="kiosk-siaga"]'), (v) => v === true, 'idle after the result', 12_000);

  // Stages for review.
  for (const tema of TEMA_POTRET) {
    await muatUlang(s, `localStorage.setItem('qiro_theme_mode', '${tema}');`);
    await tunggu(s, 'kiosk-siaga');
    const tiap = (nama: string) => potretSemua(s, nama, tema);
    await tiap('siaga');
    await klikId(s, 'kiosk-mulai');
    await tunggu(s, 'kiosk-isian-kode');
    await isi(s, 'kiosk-isian-kode', t.member.username);
    await tiap('kode');
    await klikId(s, 'kiosk-lanjut');
    await tunggu(s, 'kiosk-pin');
    await ketikPin(s, '12');
    await tiap('pin');
    await klikId(s, 'kiosk-batal');
    await tunggu(s, 'kiosk-siaga');
  }
});

test('own check-in in the shell: only the action without a geofence, check-out with its duration, the fed position inside a geofence, 61 schedules; the settings screens are shot', async ({ launch }) => {
  test.setTimeout(300_000);
  const { s, qiro } = await bukaKiosk(launch);
  const t = await tokoAbsen(qiro, { pin: PIN });
  await t.pemilik('/api/mobile/settings/shifts', { intent: 'create_shift', name: 'Pagi', startTime: '08:00', endTime: '16:00' });
  const masuk = async (email: string, password: string, path: string) => {
    const isi = isiSesi(await masukApi(qiro, email, password));
    await muatUlang(s, `localStorage.clear(); for (const [k, v] of Object.entries(${JSON.stringify(isi)})) localStorage.setItem(k, v); history.replaceState(null, '', '/kasir${path}');`);
  };
  await masuk(t.member.email, 'kasir-1234', '/attendance');
  await tunggu(s, 'absen-tombol');
  expect(await teks(s, 'absen-belum')).toBe('Anda belum check-in hari ini');
  await klikId(s, 'absen-tombol');
  await s.until(() => teks(s, 'absen-bekerja'), (v) => v === 'Sedang bekerja · 0j 0m', 'the open check-in');
  await klikId(s, 'absen-tombol');
  await s.until(() => s.evaluate('main', 'return document.body.innerText;'), (v) => String(v).includes('Check-out berhasil. Durasi kerja 0j 0m.'), 'the check-out toast');
  // With a geofence the position the shell feeds the page goes with the check-in.
  await t.pemilik('/api/mobile/settings/shifts', { intent: 'save_geofence', latitude: -6.2, longitude: 106.8, radiusM: 50 });
  await s.control('position', { latitude: -6.2001, longitude: 106.8 });
  const berhenti = izinkanTerus(s);
  try {
    // Reloaded within seconds of the check-out: the saved cache must not offer "Check Out" again.
    await muatUlang(s);
    await tunggu(s, 'absen-tombol');
    await s.until(() => s.evaluate('main', 'return document.body.innerText;'), (v) => String(v).includes('Check-in hanya bisa dilakukan dalam radius 50 m dari toko.'), 'the geofence note');
    await klikId(s, 'absen-tombol');
    await tungguTeks(s, 'absen-bekerja', (v) => v === 'Sedang bekerja · 0j 0m', 'the check-in inside the geofence');
  } finally {
    await berhenti();
  }
  const bodies = (await requests(qiro, { path: '/api/mobile/attendance', method: 'POST' })).map((r: any) => r.body);
  expect(bodies).toEqual([{ action: 'check-in' }, { action: 'check-out' }, { action: 'check-in', latitude: -6.2001, longitude: 106.8 }]);

  // 61 schedules: the first page shows 60, "more" the last one.
  const { shifts } = await t.pemilik('/api/mobile/settings/shifts');
  for (let i = 0; i < 61; i++)
    await t.pemilik('/api/mobile/settings/shifts', { intent: 'assign_shift', userId: t.member.username, shiftId: shifts[0].id, date: new Date(Date.UTC(2026, 0, 1 + i)).toISOString().slice(0, 10) });
  await masuk(t.owner.email, t.owner.password, '/shifts');
  await tunggu(s, 'kartu-shift');
  const baris = () => s.evaluate('main', 'return document.querySelectorAll(\'[data-testid="kartu-jadwal"]\').length;');
  await s.until(baris, (n) => n === 60, 'the first 60 schedules');
  await klikId(s, 'jadwal-lagi');
  await s.until(baris, (n) => n === 61, 'the 61st schedule');
  for (const tema of TEMA_POTRET) {
    for (const [nama, path, siap] of [['shift', '/shifts', 'kartu-shift'], ['terminal', '/attendance-terminals', 'kartu-pin']] as const) {
      await muatUlang(s, `localStorage.setItem('qiro_theme_mode', '${tema}'); history.replaceState(null, '', '/kasir${path}');`);
      await tunggu(s, siap);
      for (const lebar of LEBAR_POTRET) {
        await ukurShell(s, lebar);
        await reda();
        await potretShell(s, `absensi-${nama}-${lebar}-${tema}`);
      }
    }
  }
  // The member's own attendance, open since the check-in inside the geofence.
  await masuk(t.member.email, 'kasir-1234', '/attendance');
  await tunggu(s, 'absen-tombol');
  for (const tema of TEMA_POTRET) {
    await muatUlang(s, `localStorage.setItem('qiro_theme_mode', '${tema}');`);
    await tungguTeks(s, 'absen-bekerja', (v) => !!v && v.startsWith('Sedang bekerja'), 'the open check-in');
    for (const lebar of LEBAR_POTRET) {
      await ukurShell(s, lebar);
      await reda();
      await potretShell(s, `absensi-saya-${lebar}-${tema}`);
    }
  }
  await ukurShell(s, 1280);
});

// Waits for a text; a failure shows what the page showed instead.
async function tungguTeks(s: Shell, testId: string, cocok: (v: string | null) => boolean, apa: string, ms = 30_000) {
  try {
    return await s.until(() => teks(s, testId), cocok, apa, ms);
  } catch {
    const di = await s.evaluate('main', 'return location.href + " " + document.body.innerText.replace(/\\s+/g, " ").slice(0, 600);').catch(() => '?');
    throw new Error(`${apa} did not show (${testId}: ${JSON.stringify(await teks(s, testId).catch(() => '?'))}); the page: ${di}`);
  }
}

// Answers every question box the shell shows (camera, location) with OK until stopped.
function izinkanTerus(s: Shell) {
  let jalan = true;
  const putaran = (async () => {
    while (jalan) {
      const kotak: { id: number }[] = await s.control('dialogs').catch(() => []);
      for (const k of kotak) await s.control('answer', { dialog: k.id, response: 'ok' }).catch(() => null);
      await new Promise((r) => setTimeout(r, 200));
    }
  })();
  return async () => {
    jalan = false;
    await putaran;
  };
}

// A long press on the header as the responder system sees it: pressed, held past three seconds, released.
async function tekanLamaKepala(s: Shell) {
  await klikId(s, 'kiosk-kepala').catch(() => null);
  await s.evaluate(
    'main',
    `${cari('[data-testid="kiosk-kepala"]')}
     const r = el.getBoundingClientRect();
     const o = { bubbles: true, cancelable: true, button: 0, buttons: 1, clientX: r.left + 40, clientY: r.top + 20 };
     el.dispatchEvent(new MouseEvent('mousedown', o));
     // Held well past the three seconds: on a busy machine the press itself can start late.
     await new Promise((ok) => setTimeout(ok, 4500));
     el.dispatchEvent(new MouseEvent('mouseup', { ...o, buttons: 0 }));
     return true;`,
  );
}

test('the kiosk in the shell: a camera photo kept over a wrong PIN, a geofence refusal, the exit and a revoked terminal', async ({ launch }) => {
  test.setTimeout(600_000);
  const { s, qiro } = await bukaKiosk(launch, { kamera: true });
  const berhenti = izinkanTerus(s);
  try {
    const t = await tokoAbsen(qiro, { pin: PIN, fotoWajib: true });
    const pasang = (kode: string, tema = 'light') => pasangTerminal(s, kode, tema);
    const mulaiKode = async (kode: string) => {
      await klikId(s, 'kiosk-mulai');
      await tunggu(s, 'kiosk-isian-kode');
      await isi(s, 'kiosk-isian-kode', kode);
      await klikId(s, 'kiosk-lanjut');
      await tunggu(s, 'kiosk-pin');
    };
    await pasang(await terminalBaru(t));
    expect(await teks(s, 'kiosk-siaga')).toContain('Foto wajah diambil sebagai bukti kehadiran dan disimpan 90 hari.');
    // The shell holds the display awake while the kiosk shows.
    await s.waitFor((e) => e.kind === 'display' && e.keepAwake === true, 'display kept awake');

    // WebKit's synthetic camera: the countdown runs, the wrong PIN comes back and the photo is kept for the retry.
    // The countdown lasts three seconds: its stage is shot at 1280 only. The light pass cancels, the dark one
    // goes on to the punch.
    for (const tema of TEMA_POTRET) {
      if (tema !== 'light') {
        await muatUlang(s, `localStorage.setItem('qiro_theme_mode', '${tema}');`);
        await tunggu(s, 'kiosk-siaga');
      }
      await mulaiKode(t.member.username);
      await ketikPin(s, '120846');
      await tunggu(s, 'kiosk-hitung', 30_000);
      await potretShell(s, `absensi-kiosk-foto-1280-${tema}`);
      const sisa = tema === 'light' ? 4 : 3;
      await tungguTeks(s, 'kiosk-galat-pin', (v) => v === `PIN salah. Sisa ${sisa} percobaan.`, 'the wrong PIN message');
      await potretSemua(s, 'pin-salah', tema);
      if (tema === 'light') {
        await klikId(s, 'kiosk-batal');
        await tunggu(s, 'kiosk-siaga');
      }
    }
    await s.evaluate(
      'main',
      `window.__fotoLagi = false;
       new MutationObserver(() => { if (document.querySelector('[data-testid="kiosk-foto"]')) window.__fotoLagi = true; })
         .observe(document.body, { childList: true, subtree: true });
       return true;`,
    );
    await tahanHasil(s);
    await ketikPin(s, PIN);
    await tunggu(s, 'kiosk-hasil', 30_000);
    expect(await s.evaluate('main', 'return window.__fotoLagi;')).toBe(false);
    await potretSemua(s, 'hasil', 'dark');
    await klikId(s, 'kiosk-selesai');
    await lepasHasil(s);
    const [row] = await catatanAbsen(qiro, t.storeId);
    expect(row.photo_file_jpeg).toBe(true);
    expect(row.photo_file_size).toBeGreaterThan(1000);
    expect(row.photo_file_size).toBeLessThan(2 * 1024 * 1024);
    const punches = await requests(qiro, { path: '/api/mobile/kiosk/punch', method: 'POST' });
    // The cancelled light pass's wrong PIN, the dark pass's wrong PIN and its punch.
    expect(punches).toHaveLength(3);

    // The exit: a wrong password is refused, the owner's leaves kiosk mode for the sign-in screen.
    await s.until(() => ada(s, '[data-testid="kiosk-siaga"]'), (v) => v === true, 'idle after the result', 12_000);
    // A long press the loaded machine cut short (the press started late) is tried again, at most three times.
    for (let coba = 0; coba < 3 && !(await ada(s, '[data-testid="kiosk-dialog-keluar"]')); coba++) {
      await tekanLamaKepala(s);
      await s.until(() => ada(s, '[data-testid="kiosk-dialog-keluar"]'), (v) => v === true, 'exit dialog', 5_000).catch(() => null);
    }
    await tunggu(s, 'kiosk-dialog-keluar');
    await isi(s, 'keluar-nama', t.owner.email);
    await isi(s, 'keluar-sandi', 'salah-sekali');
    await klikId(s, 'keluar-kirim');
    await tungguTeks(s, 'keluar-galat', (v) => v === 'Email/username atau password salah.', 'the exit refusal');
    await isi(s, 'keluar-sandi', t.owner.password);
    await klikId(s, 'keluar-kirim');
    await tunggu(s, 'masuk-email');
    await s.waitFor((e) => e.kind === 'display' && e.keepAwake === false, 'display released');

    // An ENFORCE terminal with the position the shell feeds the page: away from the store it is refused, near it
    // the punch goes through with its distance. The owner punches: the member's clock-in is under a minute old.
    await t.pemilik('/api/mobile/settings/shifts', { intent: 'save_geofence', latitude: -6.2, longitude: 106.8, radiusM: 100 });
    await t.pemilik('/api/mobile/settings/attendance-terminals', { intent: 'pin-set', userId: t.owner.email, pin: '271845' });
    await s.control('position', { latitude: -6.21, longitude: 106.8 });
    await pasang(await terminalBaru(t, 'Tablet gudang', 'ENFORCE'), 'dark');
    for (const tema of ['dark', 'light']) {
      if (tema !== 'dark') {
        await muatUlang(s, `localStorage.setItem('qiro_theme_mode', '${tema}');`);
        await tunggu(s, 'kiosk-siaga');
      }
      await mulaiKode(t.owner.email);
      await ketikPin(s, '271845');
      await tungguTeks(s, 'kiosk-galat-judul', (v) => v === 'Di luar lokasi toko', 'the geofence refusal', 40_000);
      expect(await teks(s, 'kiosk-galat-pesan')).toContain('di luar radius toko');
      await potretSemua(s, 'galat', tema);
      await klikId(s, 'kiosk-kembali');
    }
    await s.control('position', { latitude: -6.2003, longitude: 106.8 });
    await mulaiKode(t.owner.email);
    await tahanHasil(s);
    await ketikPin(s, '271845');
    await tunggu(s, 'kiosk-hasil', 40_000);
    await potretSemua(s, 'hasil', 'light');
    await klikId(s, 'kiosk-selesai');
    await lepasHasil(s);
    const milik = (await catatanAbsen(qiro, t.storeId)).find((r: any) => r.user_id === t.owner.id);
    expect(milik.distance_m).toBeGreaterThan(20);
    expect(milik.distance_m).toBeLessThan(50);

    // Revoked by the owner: the next request shows the notice, and the device goes back to signing in.
    const { terminals } = await t.pemilik('/api/mobile/settings/attendance-terminals');
    await t.pemilik('/api/mobile/settings/attendance-terminals', { intent: 'terminal-revoke', id: terminals.find((x: any) => x.label === 'Tablet gudang').id });
    await s.until(() => ada(s, '[data-testid="kiosk-siaga"]'), (v) => v === true, 'idle after the result', 12_000);
    await klikId(s, 'kiosk-mulai');
    await tunggu(s, 'kiosk-isian-kode');
    await isi(s, 'kiosk-isian-kode', t.member.username);
    await klikId(s, 'kiosk-lanjut');
    await tunggu(s, 'kiosk-dicabut');
    expect(await teks(s, 'kiosk-dicabut')).toContain('Terminal ini sudah dicabut');
    await potretSemua(s, 'dicabut', 'light');
    await klikId(s, 'kiosk-kembali-masuk');
    await tunggu(s, 'masuk-email');
    // The dark notice from a second terminal, paired in the dark theme and revoked the same way.
    await pasang(await terminalBaru(t, 'Tablet belakang'), 'dark');
    const semua = (await t.pemilik('/api/mobile/settings/attendance-terminals')).terminals;
    await t.pemilik('/api/mobile/settings/attendance-terminals', { intent: 'terminal-revoke', id: semua.find((x: any) => x.label === 'Tablet belakang').id });
    await klikId(s, 'kiosk-mulai');
    await tunggu(s, 'kiosk-isian-kode');
    await isi(s, 'kiosk-isian-kode', t.member.username);
    await klikId(s, 'kiosk-lanjut');
    await tunggu(s, 'kiosk-dicabut');
    await potretSemua(s, 'dicabut', 'dark');
    await klikId(s, 'kiosk-kembali-masuk');
    await tunggu(s, 'masuk-email');
  } finally {
    await berhenti();
  }
});

test('the kiosk in the shell: a server clock five minutes ahead shows its time, a held-open punch ends in the failure stage; the failure stage is shot', async ({ launch }) => {
  test.setTimeout(300_000);
  const { s, qiro } = await bukaKiosk(launch);
  const t = await tokoAbsen(qiro, { pin: PIN });
  const pasang = async (tema: string) => {
    await muatUlang(s, `localStorage.setItem('kovra_uji', '1'); localStorage.setItem('qiro_onboarding_done', '1'); localStorage.setItem('qiro_theme_mode', '${tema}'); history.replaceState(null, '', '/kasir/terminal-pair');`);
    await tunggu(s, 'pasang-kode');
    await isi(s, 'pasang-kode', await terminalBaru(t));
  };
  const sampaiPin = async () => {
    await klikId(s, 'kiosk-mulai');
    await tunggu(s, 'kiosk-isian-kode');
    await isi(s, 'kiosk-isian-kode', t.member.username);
    await klikId(s, 'kiosk-lanjut');
    await tunggu(s, 'kiosk-pin');
  };
  try {
    await pasang('light');
    // The device clock runs five minutes behind the server's from before the terminal first asks for its status.
    await s.evaluate(
      'main',
      `const Asli = Date;
       const geser = -5 * 60_000;
       class Tertinggal extends Asli {
         constructor(...a) { if (a.length === 0) super(Asli.now() + geser); else super(...a); }
         static now() { return Asli.now() + geser; }
       }
       window.Date = Tertinggal;
       return true;`,
    );
    await klikId(s, 'pasang-kirim');
    await tunggu(s, 'kiosk-siaga');
    const diPerangkat = Number(await s.evaluate('main', 'return Date.now();'));
    expect(Date.now() - diPerangkat).toBeGreaterThan(4 * 60_000);
    // The clock shows the server's time (redrawn every 10 s); the device's own would read five minutes earlier.
    await tungguTeks(s, 'kiosk-jam', (v) => v === jamWib(Date.now()) || v === jamWib(Date.now() - 12_000), "the server's time", 15_000);

    // A punch the server holds open: the sending stage stays until the 25 s limit, then the failure stage.
    await addFault(qiro, { method: 'POST', path: '/api/mobile/kiosk/punch', mode: 'delay', delayMs: 90_000 });
    await sampaiPin();
    await s.evaluate(
      'main',
      `window.__siagaLagi = false;
       new MutationObserver(() => { if (document.querySelector('[data-testid="kiosk-siaga"]')) window.__siagaLagi = true; })
         .observe(document.body, { childList: true, subtree: true });
       return true;`,
    );
    await ketikPin(s, PIN);
    await tungguTeks(s, 'kiosk-kirim', (v) => !!v && v.includes(`Mencatat absensi ${t.member.name}…`), 'the sending stage');
    const dikirim = Date.now();
    await tungguTeks(s, 'kiosk-galat-judul', (v) => v === 'Tidak ada koneksi', 'the failure stage', 60_000);
    expect(Date.now() - dikirim).toBeGreaterThan(20_000);
    // The idle check never cut the sending stage short.
    expect(await s.evaluate('main', 'return window.__siagaLagi;')).toBe(false);
    expect(await teks(s, 'kiosk-galat-pesan')).toBe('Terminal tidak tersambung ke server. Periksa Wi-Fi/kuota lalu coba lagi.');
    expect(await catatanAbsen(qiro, t.storeId)).toHaveLength(0);

    // The failure stage for review; the dark one comes from an outage, which fails at once.
    for (const tema of TEMA_POTRET) {
      if (tema !== 'light') {
        await clearFaults(qiro);
        await addFault(qiro, { method: 'POST', path: '/api/mobile/kiosk/punch', mode: 'cut' });
        // Still paired: the reload comes back to the kiosk.
        await muatUlang(s, `localStorage.setItem('qiro_theme_mode', '${tema}');`);
        await tunggu(s, 'kiosk-siaga');
        await sampaiPin();
        await ketikPin(s, PIN);
        await tungguTeks(s, 'kiosk-galat-judul', (v) => v === 'Tidak ada koneksi', 'the failure stage', 40_000);
      }
      await potretSemua(s, 'gagal', tema);
    }
  } finally {
    await clearFaults(qiro);
  }
});

// The photo stage left while the camera shows: by "Batal" (a press: the camera goes in that same task) and by the
// photo taken. The page must answer after each, and the camera open again.
test('the kiosk in the shell: the photo stage left while the camera shows keeps the page answering', async ({ launch }) => {
  test.setTimeout(300_000);
  const { s, qiro } = await bukaKiosk(launch, { kamera: true });
  const berhenti = izinkanTerus(s);
  try {
    const t = await tokoAbsen(qiro, { pin: PIN, fotoWajib: true });
    await pasangTerminal(s, await terminalBaru(t));
    const menjawab = () => s.control('eval', { window: 'main', script: 'return true;' }, 15_000).then(() => true, () => false);
    // Counts the camera tracks stopped while a video still holds their stream (what locks WebKitGTK's player up).
    await awasiTrekKamera(s);
    const stopSaatTampil = () => trekBerhentiSaatTampil(s);
    const keFoto = async () => {
      await klikId(s, 'kiosk-mulai');
      await tunggu(s, 'kiosk-isian-kode');
      await isi(s, 'kiosk-isian-kode', t.member.username);
      await klikId(s, 'kiosk-lanjut');
      await tunggu(s, 'kiosk-pin');
      await ketikPin(s, '120846');
      // The camera shows its frames: the countdown runs over them.
      await tunggu(s, 'kiosk-hitung', 30_000);
      await s.until(() => s.evaluate('main', `${cari('[data-testid="kiosk-foto"] video')} return !!el && el.videoWidth > 0 && !el.paused && el.currentTime > 0.5;`).catch(() => false), (v) => v === true, 'camera frames', 30_000);
    };
    // "Batal" twice: the camera opens again after the first. The countdown is held so the camera still shows.
    for (const kali of [1, 2]) {
      await s.evaluate('main', `window.__jedaAsli ??= window.setInterval;
        window.setInterval = (f, ms, ...a) => window.__jedaAsli(f, ms === 1000 ? 3_600_000 : ms, ...a); return true;`);
      await keFoto();
      await klikId(s, 'kiosk-batal');
      expect(await menjawab(), `the page answers after "Batal" on the photo stage (${kali})`).toBe(true);
      expect(await stopSaatTampil(), 'tracks stopped while shown').toBe(0);
      await tunggu(s, 'kiosk-siaga', 20_000);
      await s.evaluate('main', 'window.setInterval = window.__jedaAsli; return true;');
    }
    // The photo taken: the wrong PIN comes back with the photo kept, and the page still answers.
    await keFoto();
    await tungguTeks(s, 'kiosk-galat-pin', (v) => !!v && v.startsWith('PIN salah.'), 'the wrong PIN after the photo');
    expect(await menjawab(), 'the page answers after the photo').toBe(true);
    expect(await stopSaatTampil(), 'tracks stopped while shown').toBe(0);
  } finally {
    await berhenti();
  }
});
