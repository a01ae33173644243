// Helpers of the session tests: the stand-in's onboarding controls, a user through the real screens, and the
// page's local database read through the harness tab of the same browser context.
import { expect, type Page } from '@playwright/test';
import { seedQiro, type Qiro } from '../lib/qiro';

async function kontrol(q: Pick<Qiro, 'url'>, path: string, body: unknown) {
  const res = await fetch(`${q.url}/api/_test/${path}`, {
    method: 'POST',
    headers: { 'content-type': 'application/json', 'x-qiro-uji': '1' },
    body: JSON.stringify(body),
  });
  const data = await res.json().catch(() => null);
  if (!res.ok) throw new Error(`qiro ${path}: ${res.status} ${JSON.stringify(data)}`);
  return data;
}

/** Turns the WhatsApp step of store creation on (with the assistant's number) or off. */
export const aturVerifikasiWa = (q: Pick<Qiro, 'url'>, on: boolean) =>
  kontrol(q, 'onboarding', { verifikasiWa: on, chatbotPhone: on ? '6281100001111' : '' });

/** The owner's "DAFTAR" message arriving from `phone`: answers the code the assistant sends back. */
export const waTerhubung = async (q: Pick<Qiro, 'url'>, token: string, phone = '6281234567890') =>
  (await kontrol(q, 'wa-verify', { token, action: 'link', phone })).code as string;

export const waKedaluwarsa = (q: Pick<Qiro, 'url'>, token: string) => kontrol(q, 'wa-verify', { token, action: 'expire' });

let nomor = 0;
export function unik(awal: string): string {
  nomor++;
  return `${awal}-${process.pid}-${nomor}-${Date.now().toString(36)}`;
}

/** An owner with the given stores (and, for each store, nothing else); answers e-mail, password and store ids. */
export async function pemilikDenganToko(qiro: Qiro, nama: string, toko: string[]) {
  const email = `${unik('pemilik')}@uji.id`;
  const password = 'sandi-uji-123';
  const r = await seedQiro(qiro, {
    users: [{ email, password, name: nama }],
    stores: toko.map((n) => ({ name: n, slug: unik('toko'), storeType: 'RETAIL', owner: email })),
  });
  return { email, password, nama, id: r.users[0].id as string, toko: r.stores.map((s: any) => ({ id: s.id as string, nama: s.name as string })) };
}

/** A fresh device: the intro already seen unless asked otherwise, the test harness allowed. */
export async function perangkatBaru(page: Page, o: { pengenalan?: boolean; tema?: 'light' | 'dark' } = {}) {
  await page.addInitScript(
    ({ pengenalan, tema }) => {
      if (sessionStorage.getItem('kovra-uji-siap')) return;
      sessionStorage.setItem('kovra-uji-siap', '1');
      localStorage.setItem('kovra_uji', '1');
      if (!pengenalan) localStorage.setItem('qiro_onboarding_done', '1');
      if (tema) localStorage.setItem('qiro_theme_mode', tema);
    },
    { pengenalan: o.pengenalan ?? false, tema: o.tema ?? null },
  );
}

export async function masukLewatLayar(page: Page, qiro: Qiro, email: string, password: string) {
  await page.goto(`${qiro.url}/kasir/login`);
  await isiMasuk(page, email, password);
}

export async function isiMasuk(page: Page, email: string, password: string) {
  await page.getByTestId('masuk-email').fill(email);
  await page.getByTestId('masuk-password').fill(password);
  await page.getByTestId('masuk-kirim').click();
}

export async function daftarLewatLayar(page: Page, o: { nama: string; email: string; password: string; hp?: string }) {
  await page.getByTestId('daftar-nama').fill(o.nama);
  await page.getByTestId('daftar-email').fill(o.email);
  await page.getByTestId('daftar-password').fill(o.password);
  if (o.hp) await page.getByTestId('daftar-hp').fill(o.hp);
  await page.getByTestId('daftar-kirim').click();
}

/** The wizard's header line, e.g. "Langkah 2 dari 4 · Jenis Usaha". */
export const barisLangkah = (page: Page) => page.getByTestId('buat-langkah');

/**
 * Runs `kode` over the data layer in a second tab of the same context (the database harness route), where the
 * local database of the page under test is reached; the tab closes afterwards.
 */
export async function diDb<T = any>(page: Page, qiro: Qiro, kode: string): Promise<T> {
  const h = await page.context().newPage();
  try {
    await h.goto(`${qiro.url}/kasir/__uji-db`);
    await expect(h.getByTestId('uji-siap')).toBeAttached({ timeout: 30_000 });
    return await h.evaluate(async (kode) => {
      const k = (window as any).__kovra;
      // eslint-disable-next-line no-new-func
      return new Function('k', `return (async () => (${kode}))()`)(k);
    }, kode);
  } finally {
    await h.close();
  }
}

/** The session token, which rests sealed in the page's storage: the data layer of the harness tab unseals it. */
export const tokenSesi = (page: Page, qiro: Qiro) => diDb<string>(page, qiro, `k.ambilAman('qiro_session_token')`);
