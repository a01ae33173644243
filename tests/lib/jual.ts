// Selling tests: the demo store's owner or a member signed in through the stored session, the counter
// screens reached in the page, and what the stand-in recorded.
import { expect, type Page } from '@playwright/test';
import type { Qiro } from './qiro';

export interface Sesi {
  token: string;
  userId: string;
  nama: string;
  storeId: string;
  storeName: string;
}

async function json(url: string, init?: RequestInit): Promise<any> {
  const r = await fetch(url, init);
  const body = await r.json().catch(() => null);
  if (!r.ok) throw new Error(`${init?.method ?? 'GET'} ${url}: ${r.status} ${JSON.stringify(body)}`);
  return body;
}

/** Signs in through the API and answers the session of the first store of the account. */
export async function masukApi(q: Pick<Qiro, 'url'>, email: string, password: string): Promise<Sesi> {
  const a = await json(`${q.url}/api/auth/sign-in/email`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ email, password }),
  });
  const stores = await json(`${q.url}/api/store`, { headers: { authorization: `Bearer ${a.token}` } });
  return { token: a.token, userId: a.user.id, nama: a.user.name, storeId: stores[0].id, storeName: stores[0].name };
}

/** The local-storage entries of a signed-in device (the pages seal plain values at their first read). */
export function isiSesi(s: Sesi, extra: Record<string, string> = {}): Record<string, string> {
  return {
    kovra_uji: '1',
    qiro_onboarding_done: '1',
    qiro_session_token: s.token,
    qiro_user_id: s.userId,
    qiro_user_name: s.nama,
    qiro_store_id: s.storeId,
    qiro_store_name: s.storeName,
    ...extra,
  };
}

/** Stores the session before the test's first document only: a reload finds what the page itself kept. */
export async function pasangSesi(page: Page, s: Sesi, extra: Record<string, string> = {}) {
  await page.addInitScript((isi) => {
    if (sessionStorage.getItem('uji_sesi_diisi')) return;
    sessionStorage.setItem('uji_sesi_diisi', '1');
    localStorage.clear();
    for (const [k, v] of Object.entries(isi)) localStorage.setItem(k, v);
  }, isiSesi(s, extra));
}

/** Opens a path under /kasir and waits for the boot splash to go and the root's test hook. */
export async function bukaHalaman(page: Page, q: Pick<Qiro, 'url'>, path: string) {
  await page.goto(`${q.url}/kasir${path}`);
  await expect(page.getByTestId('splash-boot')).toHaveCount(0, { timeout: 30_000 });
  await page.waitForFunction(() => (window as any).__kovraAkar, null, { timeout: 30_000 });
}

/**
 * Waits until the local catalogue holds at least `n` products (the frame pulls it after sign-in). Polled from
 * here: `waitForFunction` takes the promise an async predicate returns for a true answer and returns at once.
 */
export async function tungguKatalog(page: Page, n: number) {
  await expect
    .poll(
      () =>
        page.evaluate(async () => {
          try {
            return (await (window as any).__kovraAkar.db.getProductCount()) as number;
          } catch {
            return -1;
          }
        }),
      { timeout: 60_000, intervals: [100, 250] },
    )
    .toBeGreaterThanOrEqual(n);
}

/**
 * Waits until the frame's first sync after opening (a delta pull, 2.5 s after the page is online) has been and
 * gone: a test that counts the page's reads, or switches a store setting, must not have that pull land inside.
 */
export async function tungguSyncAwal(page: Page) {
  await expect
    .poll(() => page.evaluate(() => performance.getEntriesByType('resource').some((e) => /\/api\/mobile\/pos\/sync\?.*since=/.test(e.name))), { timeout: 20_000 })
    .toBe(true);
  await page.evaluate(() => (window as any).__kovraAkar.tungguSyncSelesai());
}

/** The counter sales the stand-in recorded. */
export async function penjualan(q: Pick<Qiro, 'url'>): Promise<any[]> {
  return (await json(`${q.url}/api/_test/sales?kind=POS`)).sales;
}

/** The cart as the page holds it. */
export function keranjang(page: Page): Promise<{ kode: string; qty: number; skala: number; harga: number; unitName: string | null; opsiKey?: string; catatan: string }[]> {
  return page.evaluate(() => (window as any).__kovraAkar.useCartStore.getState().items);
}

/** The queued counter sales of the device. */
export function antrean(page: Page): Promise<{ id: string; nota: string; status: string; server_nota: string | null; data: string; error: string | null }[]> {
  return page.evaluate(() => (window as any).__kovraAkar.db.getAllTransactions({}));
}

/**
 * One product sold for the exact amount from the cashier screen, by keys as a cashier pays (Enter on the empty
 * amount = exact, F9 pays); answers the sale's receipt number once its success dialog is closed.
 */
export async function jualPas(page: Page, kode: string): Promise<string> {
  await page.getByTestId(`produk-${kode}`).click();
  await page.getByTestId('lanjut-bayar').click();
  await page.getByLabel('Jumlah bayar').press('Enter');
  await page.keyboard.press('F9');
  await expect(page.getByTestId('dialog-sukses')).toBeVisible();
  const nota = (await page.getByTestId('sukses-nota').textContent())!;
  await page.getByTestId('sukses-selesai').click();
  return nota;
}

/**
 * One product scanned into the cashier's search field (its barcode and Enter), then paid exactly with F4, Enter
 * and F9; `diLayarBayar` runs on the payment screen before paying. Answers the sale's number; the success
 * dialog is closed only with `tutup` (a sale's send may sign the page out behind it).
 */
export async function jualPindai(
  page: Page,
  barcode: string,
  o: { diLayarBayar?: () => Promise<void>; tutup?: boolean } = {},
): Promise<string> {
  const sebelum = (await keranjang(page)).length;
  await page.getByTestId('cari-kasir').fill(barcode);
  await page.getByTestId('cari-kasir').press('Enter');
  await expect.poll(async () => (await keranjang(page)).length).toBe(sebelum + 1);
  await page.keyboard.press('F4');
  await expect(page.getByLabel('Jumlah bayar')).toBeFocused();
  await o.diLayarBayar?.();
  // The number is taken the moment the dialog shows it: when the sale's send signs the page out, the dialog
  // goes with the screen, at times before a later look could read it.
  await page.evaluate(() => {
    const w = window as any;
    w.__notaSukses = null;
    const baca = () => {
      const t = document.querySelector('[data-testid="sukses-nota"]')?.textContent;
      if (t) {
        w.__notaSukses = t;
        pengamat.disconnect();
      }
    };
    const pengamat = new MutationObserver(baca);
    pengamat.observe(document.body, { subtree: true, childList: true, characterData: true });
  });
  await page.getByLabel('Jumlah bayar').press('Enter');
  await page.keyboard.press('F9');
  const nota: string = await (await page.waitForFunction(() => (window as any).__notaSukses)).jsonValue();
  if (o.tutup) await page.getByTestId('sukses-selesai').click();
  return nota;
}
