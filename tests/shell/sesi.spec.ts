// Sessions and accounts inside the real shell (WebKitGTK): a fresh machine's intro, a refused short password,
// registration, the wizard with and without WhatsApp verification, the frame; a reload, and a restart with the
// server's API unreachable, land in the same store; the "Sinkronkan Dulu" sheet; sign-out and another person
// who sees nothing of the first. On the way every account screen is shot, light and dark, at phone, tablet
// and desktop widths.
import { expect } from '@playwright/test';
import { portBebas, test, type Shell } from '../lib/shell';
import { clearFaults, addFault, requests, seedQiro } from '../lib/qiro';
import { potretShell, TEMA_POTRET, ukurShell } from '../lib/shots';

const LEBAR = [390, 768, 1280] as const;
// Every API route the pages call; the test-control routes stay reachable.
const API_PAGES = ['/api/auth/*', '/api/store*', '/api/mobile/*', '/api/me*', '/api/health', '/api/now', '/api/ai*', '/api/cs*', '/api/signage*'];

// The visible element of a screen (a stack keeps earlier screens in the page, hidden).
const cari = (pilih: string) => `
  const semua = Array.from(document.querySelectorAll(${JSON.stringify(pilih)}));
  const el = semua.find((e) => e.getClientRects().length > 0) ?? null;`;

const ada = (s: Shell, pilih: string) => s.evaluate('main', `${cari(pilih)} return el !== null;`).catch(() => false);

/** Waits for a test id (or, starting with "[", a selector) to show on a new page. */
async function tunggu(s: Shell, testId: string, ms = 60_000) {
  try {
    await s.until(() => s.evaluate('main', 'return !window.__halamanLama;').catch(() => false), (v) => v === true, 'the new page', ms);
    await s.until(() => ada(s, testId.startsWith('[') ? testId : `[data-testid="${testId}"]`), (v) => v === true, testId, ms);
  } catch {
    await potretShell(s, `sesi-gagal-${testId}`).catch(() => {});
    const di = await s.evaluate('main', 'return location.href + "\\n" + document.body.innerText.slice(0, 400);').catch(() => '?');
    throw new Error(`${testId} did not show; the page: ${di}`);
  }
}

async function klik(s: Shell, pilih: string) {
  await s.until(() => ada(s, pilih), (v) => v === true, pilih, 20_000);
  await s.evaluate('main', `${cari(pilih)} el.click(); return true;`);
}
const klikId = (s: Shell, testId: string) => klik(s, `[data-testid="${testId}"]`);
const klikLabel = (s: Shell, label: string) => klik(s, `[aria-label="${label}"]`);

/** Types into a field as a user would: the input's own value setter, then the input event React listens to. */
const isi = (s: Shell, testId: string, nilai: string) =>
  s.evaluate(
    'main',
    `${cari(`[data-testid="${testId}"]`)}
     const input = el && (el.matches('input, textarea') ? el : el.querySelector('input, textarea'));
     if (!input) throw new Error('tidak ada isian ${testId}');
     const setel = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(input), 'value').set;
     setel.call(input, ${JSON.stringify(nilai)});
     input.dispatchEvent(new Event('input', { bubbles: true }));
     return true;`,
  );

const teks = (s: Shell, testId: string) => s.evaluate('main', `${cari(`[data-testid="${testId}"]`)} return el ? el.innerText.trim() : null;`);
const nilai = (s: Shell, testId: string) =>
  s.evaluate('main', `${cari(`[data-testid="${testId}"]`)} const i = el && (el.matches('input') ? el : el.querySelector('input')); return i ? i.value : null;`);
const jalur = (s: Shell) => s.evaluate('main', 'return decodeURIComponent(location.pathname);');
const adaTeks = (s: Shell, t: string) => s.evaluate('main', `return document.body.innerText.includes(${JSON.stringify(t)});`);

/** In-app navigation, as the app's own links move. */
async function buka(s: Shell, path: string) {
  await s.until(() => s.evaluate('main', 'return Boolean(window.__kovraAkar);').catch(() => false), (v) => v === true, `root hook before ${path}`);
  await s.evaluate('main', `window.__kovraAkar.router.navigate(${JSON.stringify(path)}); return null;`);
}
/** A full page load; `__halamanLama` tells the old page from the new one. */
const muatUlang = (s: Shell, sebelum = '') =>
  s.evaluate('main', `window.__halamanLama = true; ${sebelum} location.reload(); return null;`).catch(() => null);
// A screen's entrance (fade and slide) is over before it is shot.
const reda = () => new Promise((r) => setTimeout(r, 1_300));

async function potretSemua(s: Shell, nama: string, siap: string, lalu?: () => Promise<unknown>) {
  for (const tema of TEMA_POTRET) {
    await muatUlang(s, `localStorage.setItem('qiro_theme_mode', '${tema}');`);
    await tunggu(s, siap);
    await lalu?.();
    for (const lebar of LEBAR) {
      await ukurShell(s, lebar);
      await reda();
      await potretShell(s, `sesi-${nama}-${lebar}-${tema}`);
    }
  }
  await ukurShell(s, 1280);
}

/**
 * A sheet shot at each width, light and dark: opened afresh at every width, as a user of that window size opens it,
 * and closed again; `periksa` reads the open sheet.
 */
async function potretLembar(
  s: Shell,
  nama: string,
  o: { siap: string; lalu?: () => Promise<unknown>; buka: string; lembar: string; tutup: string; periksa?: (teks: string) => void },
) {
  const dialog = `[role="dialog"][aria-label="${o.lembar}"]`;
  for (const tema of TEMA_POTRET) {
    await muatUlang(s, `localStorage.setItem('qiro_theme_mode', '${tema}');`);
    await tunggu(s, o.siap);
    await o.lalu?.();
    for (const lebar of LEBAR) {
      await ukurShell(s, lebar);
      await reda();
      await klik(s, o.buka);
      await s.until(() => ada(s, dialog), (v) => v === true, `the sheet ${o.lembar}`);
      await new Promise((r) => setTimeout(r, 600));
      o.periksa?.(await s.evaluate('main', `${cari(dialog)} return el.innerText;`));
      await potretShell(s, `sesi-${nama}-${lebar}-${tema}`);
      await klik(s, o.tutup);
      await s.until(() => s.evaluate('main', `return document.querySelectorAll('[role="dialog"]').length;`), (n) => n === 0, 'sheet closed');
    }
  }
  await ukurShell(s, 1280);
}

async function kontrol(url: string, path: string, body: unknown) {
  const res = await fetch(`${url}/api/_test/${path}`, {
    method: 'POST',
    headers: { 'content-type': 'application/json', 'x-qiro-uji': '1' },
    body: JSON.stringify(body),
  });
  expect(res.status, path).toBe(200);
  return res.json();
}

const db = (s: Shell, kode: string) => s.evaluate('main', `const k = window.__kovraAkar; return await (${kode});`);

test('sessions in the shell: intro, registration, wizard, frame; reload and an offline restart keep the store; another person sees nothing of the first', async ({ launch }) => {
  test.setTimeout(600_000);
  const port = await portBebas();
  const qiro = { url: `http://127.0.0.1:${port}` };
  const env = { QIRO_PORT: String(port), QIRO_TEST_CONTROL: '1' };
  let s = await launch({ env });
  await s.until(() => s.window('main'), (w) => !!w && w.visible && w.url.startsWith(qiro.url), 'main window on the server pages');
  await s.waitFor((e) => e.kind === 'page-loaded' && e.label === 'main', 'main page loaded');
  await muatUlang(s, `localStorage.setItem('kovra_uji', '1');`);

  // A fresh machine starts on the intro; skipping it leads to the sign-in screen.
  await tunggu(s, 'layar-pengenalan');
  expect(await jalur(s)).toBe('/kasir/onboarding');
  await potretSemua(s, 'pengenalan', 'layar-pengenalan');
  await potretSemua(s, 'pengenalan-4', 'layar-pengenalan', async () => {
    for (let i = 0; i < 3; i++) await klikId(s, 'pengenalan-lanjut');
    await s.until(() => teks(s, 'pengenalan-posisi'), (t) => t === '4 / 4', 'the last slide');
    expect(await ada(s, '[data-testid="pengenalan-lewati"]')).toBe(false);
  });
  await muatUlang(s);
  await tunggu(s, 'layar-pengenalan');
  await klikId(s, 'pengenalan-lewati');
  await tunggu(s, 'layar-login');
  await potretSemua(s, 'masuk', 'layar-login');

  await klikLabel(s, 'Jadikan perangkat ini terminal absensi');
  await tunggu(s, 'layar-pasang-terminal');
  await potretSemua(s, 'pasang-terminal', 'layar-pasang-terminal');
  await klik(s, '[role="link"][aria-label="Kembali ke layar masuk"]');
  await tunggu(s, 'layar-login');
  await klik(s, '[role="link"][aria-label="Daftar gratis"]');
  await tunggu(s, 'layar-daftar');
  await potretSemua(s, 'daftar', 'layar-daftar');

  // Seven characters: the screen refuses, nothing reaches the server.
  const email = `pemilik-${Date.now()}@shell.id`;
  await isi(s, 'daftar-nama', 'Agus Setiawan');
  await isi(s, 'daftar-email', email);
  await isi(s, 'daftar-password', '1234567');
  await klikId(s, 'daftar-kirim');
  await s.until(() => teks(s, 'auth-galat'), (t) => t === 'Password minimal 8 karakter', 'short password refused');
  expect(await requests(qiro, { path: '/api/auth/sign-up/email' })).toEqual([]);
  await isi(s, 'daftar-password', 'rahasia-123');
  await klikId(s, 'daftar-kirim');

  // No store yet: the wizard, without the WhatsApp step.
  await tunggu(s, 'layar-buat-toko');
  await s.until(() => jalur(s), (p) => p === '/kasir/create-store', 'wizard route');
  await tunggu(s, 'buat-nama');
  const nama = `Toko Agus ${Date.now().toString(36)}`;
  await isi(s, 'buat-nama', nama);
  await s.until(() => teks(s, 'buat-slug-hint'), (t) => (t ?? '').startsWith('Alamat toko online Anda:'), 'slug checked');
  // (The draft follows 600 ms after the last answer; the shots reload the page.)
  await new Promise((r) => setTimeout(r, 1_000));
  await potretSemua(s, 'buat-toko-identitas', 'buat-nama');
  await s.until(() => ada(s, '[data-testid="buat-lanjut"]:not([aria-disabled="true"])'), (v) => v === true, 'next enabled');
  await klikId(s, 'buat-lanjut');
  await s.until(() => teks(s, 'buat-langkah'), (t) => t === 'Langkah 2 dari 4 · Jenis Usaha', 'business step');
  await klikId(s, 'bidang-RETAIL-KELONTONG');
  await new Promise((r) => setTimeout(r, 1_000));
  await potretSemua(s, 'buat-toko-jenis', 'bidang-RETAIL-KELONTONG');
  await klikId(s, 'buat-lanjut');
  await s.until(() => teks(s, 'buat-langkah'), (t) => t === 'Langkah 3 dari 4 · Cara Berjualan', 'selling step');
  await klikId(s, 'pola-per-hari');
  await new Promise((r) => setTimeout(r, 1_000));
  await potretSemua(s, 'buat-toko-cara', 'cara-jam');
  await potretLembar(s, 'buat-toko-pilih-jam', {
    siap: 'cara-jam',
    buka: '[role="button"][aria-label^="Jam buka Senin, 09:00"]',
    lembar: 'Jam buka Senin',
    tutup: '[aria-label="Tutup Jam buka Senin"]',
  });
  await klikId(s, 'buat-lanjut');
  await s.until(() => teks(s, 'buat-langkah'), (t) => t === 'Langkah 4 dari 4 · Preferensi', 'last step');
  await new Promise((r) => setTimeout(r, 1_000));
  await potretSemua(s, 'buat-toko-preferensi', 'ringkasan-buat');
  await klikId(s, 'buat-kirim');
  await tunggu(s, 'layar-beranda');
  expect(await jalur(s)).toBe('/kasir/');
  await s.until(() => adaTeks(s, nama), (v) => v === true, 'store name on home');

  // A reload lands in the same store.
  await muatUlang(s);
  await tunggu(s, 'layar-beranda');
  await s.until(() => adaTeks(s, nama), (v) => v === true, 'store name after a reload');

  // The account screens of a signed-in owner.
  await buka(s, '/(app)/store-select');
  await tunggu(s, 'layar-pilih-toko');
  await potretSemua(s, 'pilih-toko', `[aria-label="Pilih toko ${nama}"]`);
  await buka(s, '/(app)/profile');
  await tunggu(s, 'profil-nama');
  const profilTerisi = () => s.until(() => nilai(s, 'profil-nama'), (v) => v === 'Agus Setiawan', 'profile loaded');
  await profilTerisi();
  await potretSemua(s, 'profil', 'profil-nama', profilTerisi);
  await buka(s, '/(app)/');
  await tunggu(s, 'layar-beranda');

  // The whole application closed and opened again with the server's API unreachable: still signed in, in the
  // same store, and the page did try the server.
  const dir = s.dir;
  s.proc.kill('SIGTERM');
  expect((await s.waitExit(30_000)).code).toBe(0);
  s = await launch({ env: { ...env, QIRO_TEST_DROP: API_PAGES.join(',') }, reuse: dir });
  await s.waitFor((e) => e.kind === 'page-loaded' && e.label === 'main', 'main page after the restart');
  await tunggu(s, 'layar-beranda');
  await s.until(() => adaTeks(s, nama), (v) => v === true, 'store name after an offline restart');
  expect(await jalur(s)).toBe('/kasir/');
  const dicoba = (await requests(qiro)).filter((r) => API_PAGES.some((p) => (p.endsWith('*') ? r.path.startsWith(p.slice(0, -1)) : r.path === p)));
  expect(dicoba.length).toBeGreaterThan(0);
  await clearFaults(qiro);

  // A second store, made with the WhatsApp step on.
  await kontrol(qiro.url, 'onboarding', { verifikasiWa: true, chatbotPhone: '6281100001111' });
  await buka(s, '/(app)/create-store');
  await tunggu(s, 'buat-nama');
  await isi(s, 'buat-nama', `${nama} Cabang`);
  await s.until(() => teks(s, 'buat-slug-hint'), (t) => (t ?? '').startsWith('Alamat toko online Anda:'), 'slug checked');
  await klikId(s, 'buat-lanjut');
  await tunggu(s, 'wa-mulai');
  await klikId(s, 'wa-mulai');
  await tunggu(s, 'wa-pesan');
  const token = ((await teks(s, 'wa-pesan')) ?? '').replace(/\D/g, '');
  expect(token).toMatch(/^\d{6}$/);
  await new Promise((r) => setTimeout(r, 1_000));
  await potretSemua(s, 'buat-toko-whatsapp', 'wa-pesan');
  const { code } = await kontrol(qiro.url, 'wa-verify', { token, action: 'link', phone: '6281355556666' });
  await s.until(() => teks(s, 'wa-status'), (t) => t === 'Pesan Anda sudah diterima — cek kode balasan di WhatsApp.', 'linked', 15_000);
  await isi(s, 'wa-kode', code);
  await klikId(s, 'wa-konfirmasi');
  await tunggu(s, 'wa-terverifikasi');
  expect(await teks(s, 'wa-terverifikasi')).toBe('Nomor 6281355556666 terverifikasi.');
  await new Promise((r) => setTimeout(r, 1_000));
  await potretSemua(s, 'buat-toko-whatsapp-terverifikasi', 'wa-terverifikasi');
  for (let i = 0; i < 3; i++) await klikId(s, 'buat-lanjut');
  await tunggu(s, 'buat-kirim');
  await klikId(s, 'buat-kirim');
  await tunggu(s, 'layar-beranda');
  await s.until(() => adaTeks(s, `${nama} Cabang`), (v) => v === true, 'the new store is the active one');
  await kontrol(qiro.url, 'onboarding', { verifikasiWa: false });
  const dibuat = (await requests(qiro, { path: '/api/mobile/onboarding', method: 'POST' })).at(-1)!;
  expect(dibuat.body).toMatchObject({ verifyToken: token, notelp: '6281355556666' });

  // A sale of the active store that cannot be sent: switching back is refused with the explanation.
  await addFault(qiro, { path: '/api/mobile/pos/*', mode: 'status', status: 503, message: 'sibuk' });
  await db(s, `k.db.insertPendingTransaction('S1-1', 'S1', { transactionId: 'S1-1', nota: 'S1', items: [] })`);
  const tokoCabang = await s.evaluate('main', 'return window.__kovraAkar.useAuthStore.getState().storeId;');
  const lama = `Pilih toko ${nama}`;
  await buka(s, '/(app)/store-select');
  await tunggu(s, 'layar-pilih-toko');
  await potretLembar(s, 'sinkronkan-dulu', {
    siap: `[aria-label="${lama}"]`,
    buka: `[aria-label="${lama}"]`,
    lembar: 'Sinkronkan Dulu',
    tutup: '[aria-label="Mengerti"]',
    periksa: (t) => expect(t).toContain(`Masih ada 1 transaksi toko ${nama} Cabang yang belum terkirim ke server.`),
  });
  expect(await s.evaluate('main', 'return window.__kovraAkar.useAuthStore.getState().storeId;')).toBe(tokoCabang);

  // Sign-out, then another person on the same machine: none of Agus's stores, name or saved rights; his unsent
  // sale is still queued for his store and stays unsent under the other session.
  const lain = `bayu-${Date.now()}@shell.id`;
  const r = await seedQiro(qiro, {
    users: [{ email: lain, password: 'sandi-uji-123', name: 'Bayu Pratama' }],
    stores: [{ name: 'Toko Bayu', slug: `toko-bayu-${Date.now().toString(36)}`, storeType: 'RETAIL', owner: lain }],
  });
  const tokoBayu = r.stores[0].id as string;
  await klikId(s, 'pilih-toko-keluar');
  await tunggu(s, 'layar-login');
  await isi(s, 'masuk-email', lain);
  await isi(s, 'masuk-password', 'sandi-uji-123');
  await klikId(s, 'masuk-kirim');
  await tunggu(s, 'layar-pilih-toko');
  await s.until(() => adaTeks(s, 'Halo, Bayu Pratama! Pilih toko untuk mulai bekerja.'), (v) => v === true, 'the second person greeted');
  await s.until(() => ada(s, `[data-testid="toko-${tokoBayu}"]`), (v) => v === true, "the second person's store listed");
  expect(await adaTeks(s, nama)).toBe(false);
  expect(await adaTeks(s, 'Agus')).toBe(false);
  const lokal = await db(
    s,
    `(async () => ({
      izin: await k.db.getSyncMeta('izin_menu_terakhir'),
      pemilik: await k.db.getSyncMeta('pemilik_data_toko'),
      belum: await k.db.getUnsentQueueCount(),
      cache: JSON.stringify((await (await k.db.getDatabase()).sql('SELECT json FROM query_cache')).rows),
      toko: k.useAuthStore.getState().storeId,
      pengguna: k.useAuthStore.getState().user && k.useAuthStore.getState().user.name,
    }))()`,
  );
  expect(lokal.izin ?? '').toBe('');
  expect(lokal.pemilik).toBe(tokoCabang);
  expect(lokal.belum).toBe(1);
  expect(lokal.cache).not.toContain(nama);
  expect(lokal.cache).not.toContain('Agus Setiawan');
  expect(lokal.toko).toBeNull();
  expect(lokal.pengguna).toBe('Bayu Pratama');
  // Bayu's own store waits until Agus's sale is sent: it never goes out under Bayu's session.
  await klikId(s, `toko-${tokoBayu}`);
  await s.until(() => ada(s, '[role="dialog"][aria-label="Sinkronkan Dulu"]'), (v) => v === true, 'the sheet for another store');
  expect(await s.evaluate('main', `${cari('[role="dialog"][aria-label="Sinkronkan Dulu"]')} return el.innerText;`)).toContain(
    'Perangkat ini masih menyimpan 1 transaksi milik toko lain yang belum terkirim ke server.',
  );
  await clearFaults(qiro);
  const terkirim = await requests(qiro, { path: '/api/mobile/pos/checkout*' });
  expect(terkirim.filter((x) => x.status === 200 && (x.body as { transactionId?: string } | null)?.transactionId === 'S1-1')).toEqual([]);
});
