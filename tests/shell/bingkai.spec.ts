// The cashier pages' root and frame inside the real shell (WebKitGTK): signing in opens the frame, a reload
// and deep links land in the right place, guarded routes are refused, and the screens are shot for review.
import { expect } from '@playwright/test';
import { portBebas, test, type Shell } from '../lib/shell';
import { addFault, clearFaults, seedQiro, setRights } from '../lib/qiro';
import { LEBAR_POTRET, TEMA_POTRET, potretShell, ukurShell } from '../lib/shots';

const ada = (s: Shell, testId: string) =>
  s.evaluate('main', `return Boolean(document.querySelector('[data-testid="${testId}"]'));`).catch(() => false);
async function tunggu(s: Shell, testId: string, ms = 60_000) {
  try {
    await s.until(() => s.evaluate('main', 'return !window.__halamanLama;').catch(() => false), (v) => v === true, 'the new page');
    await s.until(() => ada(s, testId), (v) => v === true, testId, ms);
  } catch (e) {
    const di = await s
      .evaluate('main', 'return location.href + " " + JSON.stringify(window.__kovraAkar ? window.__kovraAkar.segmen : null) + " " + document.readyState + " " + document.body.innerHTML.length + "\\n" + document.body.innerText.slice(0, 400);')
      .catch((e) => String(e));
    throw new Error(`${testId} did not show; the page: ${di}`);
  }
}
const jalur = (s: Shell) => s.evaluate('main', `return decodeURIComponent(location.pathname + location.search);`);
// A fresh page load at a path of the pages. It replaces the current entry: a navigation that adds one would
// leave the previous page alive in the web view's page cache, holding the local database's lock.
const buka = (s: Shell, path: string) =>
  s.evaluate('main', `window.__halamanLama = true; location.replace('/kasir${path}'); return null;`).catch(() => null);
// A screen's entrance (fade and slide) is over before it is shot.
const reda = () => new Promise((r) => setTimeout(r, 1_300));

async function potretSemua(s: Shell, nama: string, siap: string) {
  for (const tema of TEMA_POTRET) {
    await s.evaluate('main', `window.__halamanLama = true; localStorage.setItem('qiro_theme_mode', '${tema}'); location.reload(); return null;`).catch(() => null);
    await tunggu(s, siap);
    for (const lebar of LEBAR_POTRET) {
      await ukurShell(s, lebar);
      await reda();
      await potretShell(s, `${nama}-${lebar}-${tema}`);
    }
  }
}

test('signing in opens the frame; reloads and deep links land right; a refused route stays refused', async ({ launch }) => {
  test.setTimeout(300_000);
  const port = await portBebas();
  const qiro = { url: `http://127.0.0.1:${port}` };
  const s = await launch({ env: { QIRO_PORT: String(port), QIRO_TEST_CONTROL: '1' } });
  await s.until(() => s.window('main'), (w) => !!w && w.visible && w.url.startsWith(qiro.url), 'main window on the server pages');
  await s.waitFor((e) => e.kind === 'page-loaded' && e.label === 'main', 'main page loaded');

  const email = 'budi@toko.id';
  const r = await seedQiro(qiro, {
    users: [{ email, password: 'sandi-uji-123', name: 'Budi Santoso' }],
    stores: [{ name: 'Toko Maju Jaya', slug: 'toko-maju-jaya', storeType: 'RETAIL', owner: email, generateProducts: 8 }],
  });
  const storeId = r.stores[0].id as string;

  // A device past the intro, signed out: the sign-in screen.
  await s.evaluate('main', `localStorage.setItem('kovra_uji', '1'); localStorage.setItem('qiro_onboarding_done', '1'); window.__halamanLama = true; location.reload(); return null;`).catch(() => null);
  await tunggu(s, 'layar-login');
  expect(await jalur(s)).toBe('/kasir/login');

  // Sign in through the session store, choose the store: the frame's home.
  await s.until(() => s.evaluate('main', 'return Boolean(window.__kovraAkar);'), (v) => v === true, 'root test hook');
  await s.evaluate('main', `await window.__kovraAkar.useAuthStore.getState().signIn('${email}', 'sandi-uji-123'); return null;`);
  await s.until(() => jalur(s), (p) => /store-select$/.test(p), 'store selection');
  // (The store-selection screen moves on by itself once a store is chosen; here the test does it.)
  await s.evaluate('main', `await window.__kovraAkar.useAuthStore.getState().selectStore('${storeId}', 'Toko Maju Jaya');
    window.__kovraAkar.router.replace('/(app)/'); return null;`);
  await tunggu(s, 'layar-beranda');
  expect(await s.evaluate('main', `return document.body.innerText.includes('Halo, Budi');`)).toBe(true);

  // A reload restores the session from the sealed storage and lands on home again.
  await s.evaluate('main', 'window.__halamanLama = true; location.reload(); return null;').catch(() => null);
  await tunggu(s, 'layar-beranda');
  expect(await jalur(s)).toBe('/kasir/');

  // Deep links: a module screen, and the sign-in path, which a signed-in user leaves for home.
  await buka(s, '/module?m=stock');
  await tunggu(s, 'layar-modul');
  await tunggu(s, 'baris-stock-in');
  await buka(s, '/login');
  await tunggu(s, 'layar-beranda');
  // The printer settings at their frame address, with the frame's rail, as the desktop shell shows them.
  await buka(s, '/printer-settings');
  await tunggu(s, 'layar-pengaturan-printer');
  expect(await ada(s, 'sidebar')).toBe(true);
  expect(await s.evaluate('main', 'return document.body.innerText;')).toContain(
    'Printer dipasang lewat Pengaturan Windows. Setelah terpasang, tekan “Pindai Printer Terpasang” untuk memilihnya di sini.',
  );

  // Without the user-management level the users screen is refused, typed in or followed.
  await setRights(qiro, { storeId, email, levels: { USER_MANAGEMENT: 0 } });
  // A reload opens with the rights the device stored last and asks the server again in the background: the
  // refusal of a route typed in is held to rights the page has. So the page first learns and stores them.
  await s.evaluate('main', 'await window.__kovraAkar.useAuthStore.getState().refreshPermissions({ segar: true }); return null;');
  await s.until(
    () => s.evaluate('main', "return String(await window.__kovraAkar.db.getSyncMeta('izin_menu_terakhir'));"),
    (v) => /"USER_MANAGEMENT":0/.test(String(v)),
    'the refused level stored on the device',
  );
  await buka(s, '/users');
  await tunggu(s, 'akses-ditolak');
  const dibaca = await (await fetch(`${qiro.url}/api/_test/requests?path=/api/mobile/users`)).json();
  expect(dibaca.requests).toEqual([]);
  await setRights(qiro, { storeId, email, reset: true });

  // Screens for review, in WebKitGTK.
  await buka(s, '/');
  await tunggu(s, 'layar-beranda');
  await potretSemua(s, 'beranda', 'layar-beranda');
  await buka(s, '/module?m=reports');
  await tunggu(s, 'layar-modul');
  await potretSemua(s, 'modul', 'layar-modul');
  await buka(s, '/tidak/ada');
  await tunggu(s, 'layar-tidak-ditemukan');
  await potretSemua(s, 'tidak-ditemukan', 'layar-tidak-ditemukan');
  await buka(s, '/__uji-pagar');
  await tunggu(s, 'pagar-layar');
  await potretSemua(s, 'galat-layar', 'pagar-layar');
  await buka(s, '/__uji-galat');
  await tunggu(s, 'galat-render');
  await potretSemua(s, 'galat-render', 'galat-render');

  // The boot splash with its diagnosis: a token without a stored user makes the page wait for the server's
  // session answer, which is held back.
  await addFault(qiro, { path: '/api/auth/get-session', mode: 'delay', delayMs: 30_000 });
  for (const tema of TEMA_POTRET) {
    await s
      .evaluate('main', `window.__halamanLama = true; localStorage.removeItem('qiro_user_id'); localStorage.setItem('qiro_theme_mode', '${tema}'); location.reload(); return null;`)
      .catch(() => null);
    await tunggu(s, 'diagnosis-boot', 30_000);
    expect(await s.evaluate('main', `return document.querySelector('[data-testid="diagnosis-boot"]').innerText;`)).toContain(
      'Masih menunggu: memulihkan sesi (database lokal)',
    );
    for (const lebar of LEBAR_POTRET) {
      await ukurShell(s, lebar);
      await potretShell(s, `splash-diagnosis-${lebar}-${tema}`);
    }
  }
  await clearFaults(qiro);
});
