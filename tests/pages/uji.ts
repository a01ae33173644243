// Drives the pages' test harness route (/kasir/__uji): with the test flag set it puts the data layer on
// window.__kovra, so a test can call the real request client and endpoint groups inside Chromium.
import { expect, type Page } from '@playwright/test';
import { seedQiro, type Qiro } from '../lib/qiro';

export async function bukaUji(page: Page, qiro: Qiro, opsi: { sebelum?: () => void } = {}) {
  await page.addInitScript(() => localStorage.setItem('kovra_uji', '1'));
  if (opsi.sebelum) await page.addInitScript(opsi.sebelum);
  await page.goto(`${qiro.url}/kasir/__uji`);
  await expect(page.getByTestId('uji-siap')).toBeAttached();
}

export type Hasil =
  | { ok: true; v: any }
  | { ok: false; name?: string; message: string; status?: number; code?: string };

/** Runs an expression over `k` (the data layer) in the page; an error comes back as its fields. */
export async function jalankan(page: Page, kode: string): Promise<Hasil> {
  return page.evaluate(async (kode) => {
    const k = (window as any).__kovra;
    try {
      // eslint-disable-next-line no-new-func
      const v = await new Function('k', `return (async () => (${kode}))()`)(k);
      return { ok: true as const, v: v === undefined ? null : JSON.parse(JSON.stringify(v)) };
    } catch (e: any) {
      return { ok: false as const, name: e?.name, message: e?.message ?? String(e), status: e?.status, code: e?.code };
    }
  }, kode);
}

/** Opens the local-database harness route (/kasir/__uji-db) with the test flag set. */
export async function bukaUjiDb(page: Page, qiro: Qiro) {
  await page.addInitScript(() => localStorage.setItem('kovra_uji', '1'));
  await page.goto(`${qiro.url}/kasir/__uji-db`);
  await expect(page.getByTestId('uji-siap')).toBeAttached();
}

/** Like `jalankan`, but answers the value and turns an error into a thrown one that names the expression. */
export async function nilai(page: Page, kode: string): Promise<any> {
  const r = await jalankan(page, kode);
  if (!r.ok) throw new Error(`${kode}: ${r.name} ${r.message}`);
  return r.v;
}

let nomor = 0;
/** A fresh owner with one store; answers the owner's e-mail, password, token and the store id. */
export async function pemilikBaru(qiro: Qiro) {
  nomor++;
  const email = `pemilik-${process.pid}-${nomor}-${Date.now()}@uji.id`;
  const password = 'sandi-uji-123';
  const slug = `toko-${process.pid}-${nomor}-${Date.now()}`;
  const r = await seedQiro(qiro, {
    users: [{ email, password, name: 'Pemilik Uji' }],
    stores: [{ name: 'Toko Uji', slug, storeType: 'RETAIL', owner: email }],
  });
  return { email, password, token: r.users[0].token as string, storeId: r.stores[0].id as string };
}

/** Signs the page in the way the session store does: token and store kept, in memory and in storage. */
export async function masukkan(page: Page, token: string, storeId?: string) {
  const t = JSON.stringify(token);
  const s = JSON.stringify(storeId ?? null);
  await jalankan(
    page,
    `(async () => { await k.simpanAman(k.storageKeys.SESSION_TOKEN, ${t}); k.setCachedAuthToken(${t});
       if (${s}) { await k.simpanAman(k.storageKeys.STORE_ID, ${s}); } k.setCachedStoreId(${s}); })()`,
  );
}

/** The headers this client adds: everything but what the browser itself sends. */
export function headerKami(h: Record<string, string>): Record<string, string> {
  const out: Record<string, string> = {};
  for (const [k, v] of Object.entries(h)) if (k === 'authorization' || k === 'content-type' || k.startsWith('x-')) out[k] = v;
  return out;
}
