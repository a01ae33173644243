// Helpers of the frame tests: a store with its members, a page signed in as one of them through the stored
// session (as a reload after a sign-in finds it), and the stores of the page root reached in the page.
import { expect, type Page } from '@playwright/test';
import { requests, seedQiro, setRights, type Qiro } from '../lib/qiro';

export const MODUL_KODE = ['POS', 'PRODUCTS', 'INVENTORY', 'EXPENSES', 'CUSTOMERS', 'PURCHASES', 'REPORTS', 'SALES', 'TOOLS', 'SETTINGS', 'USER_MANAGEMENT'];

export interface Anggota {
  email: string;
  nama: string;
  role: 'OWNER' | 'ADMIN' | 'KASIR' | 'SALES';
  token: string;
  id: string;
}

export interface TokoUji {
  storeId: string;
  nama: string;
  pemilik: Anggota;
  staf: Anggota;
}

let nomor = 0;

/** A store owned by "Budi Santoso" with one staff member of the given role. */
export async function tokoBaru(
  qiro: Qiro,
  o: { stafRole?: 'ADMIN' | 'KASIR' | 'SALES'; stafNama?: string; settings?: Record<string, unknown>; produk?: number } = {},
): Promise<TokoUji> {
  nomor++;
  const tag = `${process.pid}-${nomor}-${Date.now()}`;
  const pemilik = { email: `budi-${tag}@uji.id`, nama: 'Budi Santoso' };
  const staf = { email: `staf-${tag}@uji.id`, nama: o.stafNama ?? 'Sari Dewi' };
  const r = await seedQiro(qiro, {
    users: [
      { email: pemilik.email, password: 'sandi-uji-123', name: pemilik.nama },
      { email: staf.email, password: 'sandi-uji-123', name: staf.nama },
    ],
    stores: [
      {
        name: 'Toko Maju Jaya',
        slug: `toko-${tag}`,
        storeType: 'RETAIL',
        owner: pemilik.email,
        // Attendance switched on, so the menus carry "Absensi" as in a store that uses it (a store without
        // shifts or records hides it).
        settings: { absensiEksplisit: true, ...(o.settings ?? {}) },
        members: [{ email: staf.email, role: o.stafRole ?? 'KASIR', jabatan: 'Staf' }],
        ...(o.produk ? { generateProducts: o.produk } : {}),
      },
    ],
  });
  return {
    storeId: r.stores[0].id,
    nama: 'Toko Maju Jaya',
    pemilik: { ...pemilik, role: 'OWNER', token: r.users[0].token, id: r.users[0].id },
    staf: { ...staf, role: o.stafRole ?? 'KASIR', token: r.users[1].token, id: r.users[1].id },
  };
}

/** The member's rights: every module at 0 and no actions, then these. */
export async function hakPersis(
  qiro: Qiro,
  toko: TokoUji,
  hak: { levels?: Record<string, number>; submenus?: Record<string, boolean>; actions?: Record<string, boolean> },
) {
  const levels = Object.fromEntries(MODUL_KODE.map((m) => [m, 0]));
  // The role's own actions, each turned off (rights are merged into the role's).
  const meta = await (
    await fetch(`${qiro.url}/api/mobile/admin/meta`, { headers: { authorization: `Bearer ${toko.staf.token}`, 'x-store-id': toko.storeId } })
  ).json();
  const actions = Object.fromEntries(Object.keys(meta.actions ?? {}).map((k) => [k, false]));
  await setRights(qiro, {
    storeId: toko.storeId,
    email: toko.staf.email,
    reset: true,
    levels: { ...levels, ...(hak.levels ?? {}) },
    submenus: hak.submenus ?? {},
    actions: { ...actions, ...(hak.actions ?? {}) },
  });
}

export interface OpsiMasuk {
  onboarding?: boolean;
  layarToken?: string;
  terminalToken?: string;
  tanpaToko?: boolean;
}

/**
 * Stores the session of a member as the session store keeps it after a sign-in (plain values are read and
 * sealed again by the pages), before the first page load of the test.
 */
export async function simpanSesi(page: Page, qiro: Qiro, toko: TokoUji | null, a: Anggota | null, o: OpsiMasuk = {}) {
  const isi: Record<string, string> = { kovra_uji: '1' };
  if (o.onboarding !== false) isi.qiro_onboarding_done = '1';
  if (o.layarToken) isi.qiro_layar_token = o.layarToken;
  if (o.terminalToken) isi.qiro_kiosk_token = o.terminalToken;
  if (a && toko) {
    Object.assign(isi, { qiro_session_token: a.token, qiro_user_id: a.id, qiro_user_name: a.nama });
    if (!o.tanpaToko) Object.assign(isi, { qiro_store_id: toko.storeId, qiro_store_name: toko.nama });
  }
  // Only before the first document of the test: a later reload must find what the page itself stored.
  await page.addInitScript((isi) => {
    if (sessionStorage.getItem('uji_sesi_diisi')) return;
    sessionStorage.setItem('uji_sesi_diisi', '1');
    localStorage.clear();
    for (const [k, v] of Object.entries(isi)) localStorage.setItem(k, v);
  }, isi);
  void qiro;
}

/** Opens a path under /kasir and waits until the boot splash is gone and the root's test hook is in place. */
export async function buka(page: Page, qiro: Qiro, path: string) {
  await page.goto(`${qiro.url}/kasir${path}`);
  await expect(page.getByTestId('splash-boot')).toHaveCount(0, { timeout: 30_000 });
  await page.waitForFunction(() => localStorage.getItem('kovra_uji') !== '1' || (window as any).__kovraAkar);
}

/** The path of the page without the /kasir base. */
export function jalur(page: Page): string {
  const u = new URL(page.url());
  return u.pathname.replace(/^\/kasir/, '') || '/';
}

/** The path without a leading route group, as the path reads once the group's screens exist. */
export function jalurTanpaGrup(page: Page): string {
  return decodeURIComponent(jalur(page)).replace(/^\/\([a-z]+\)/, '') || '/';
}

/** The route group the root has put the page in: its segments when the group's screens exist, else the path. */
export async function grup(page: Page): Promise<string> {
  const segmen = await page.evaluate(() => (window as any).__kovraAkar?.segmen ?? null);
  if (Array.isArray(segmen) && segmen[0]?.startsWith('(')) return segmen[0];
  const p = jalur(page);
  const m = /^\/(\([a-z]+\))/.exec(decodeURIComponent(p));
  return m ? m[1]! : p;
}

/** Reads one field of a root store in the page. */
export async function dariToko(page: Page, toko: string, kunci: string): Promise<any> {
  return page.evaluate(([t, k]) => (window as any).__kovraAkar?.[t]?.getState()?.[k], [toko, kunci] as const);
}

/** Moves the page to a route inside the app without reloading it (as a tap on a link does). */
export async function keRute(page: Page, route: string) {
  await page.evaluate((r) => (window as any).__kovraAkar.router.replace(r), route);
}

/** The test ids under a prefix that are on the page now, in document order. */
export async function idDenganAwalan(page: Page, awalan: string): Promise<string[]> {
  return page.evaluate(
    (a) => [...document.querySelectorAll(`[data-testid^="${a}"]`)].map((e) => e.getAttribute('data-testid')!.slice(a.length)),
    awalan,
  );
}

/**
 * Waits until the rights the page asked for at start-up have arrived, so that a change of rights made by a test
 * is not overwritten by that earlier, slower answer.
 */
export async function tungguHakAwal(page: Page, qiro: Qiro, storeId: string) {
  await expect
    .poll(async () => (await requests(qiro, { path: '/api/mobile/admin/meta' })).some((r) => r.headers['x-store-id'] === storeId && r.status !== null), {
      timeout: 20_000,
    })
    .toBe(true);
  await expect.poll(() => page.evaluate(() => (window as any).__kovraAkar.useAuthStore.getState().menuLevels !== null)).toBe(true);
}

/** Fetches the menu rights again, as the page does after a change of rights. */
export async function segarkanHak(page: Page) {
  await page.evaluate(() => (window as any).__kovraAkar.useAuthStore.getState().refreshPermissions({ segar: true }));
}

/** Waits out a screen's entrance (a fade and slide of about a second), so a screenshot shows it settled. */
export const selesaiMasuk = (page: Page) => page.waitForTimeout(1_200);
