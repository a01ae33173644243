// A fresh device's first catalogue pull stays: from the sign-in (a restored session with a slow server, or the
// sign-in screen and the store choice) through the frame's next synchronisation, the local product count only
// grows, and only the first pull is a full one.
import { test, expect } from './fixtures';
import type { Page } from '@playwright/test';
import { addFault, clearFaults, requests, seedQiro, type Qiro } from '../lib/qiro';
import { pasangSesi, type Sesi } from '../lib/jual';
import { perangkatBaru, masukLewatLayar } from './sesi';

// Above the bulk-write threshold, so the pull drops and rebuilds the catalogue's indexes as a large one does.
const N = 3_000;

async function toko(q: Qiro) {
  const tag = `awal-${process.pid}-${Date.now()}-${Math.random().toString(36).slice(2, 6)}`;
  const r = await seedQiro(q, {
    users: [{ email: `${tag}@uji.id`, password: 'sandi-uji-123', name: 'Budi' }],
    stores: [{ name: `Toko ${tag}`, slug: tag, owner: `${tag}@uji.id`, generateProducts: N }],
  });
  const sesi: Sesi = { token: r.users[0].token, userId: r.users[0].id, nama: 'Budi', storeId: r.stores[0].id, storeName: `Toko ${tag}` };
  return { email: `${tag}@uji.id`, sesi };
}

/** Starts recording every change of the local product count (and every failed count) in the page. */
async function awasiJumlah(page: Page) {
  await page.waitForFunction(() => (window as any).__kovraAkar?.db, null, { timeout: 30_000 });
  await page.evaluate(() => {
    const w = window as any;
    const jejak: (number | string)[] = [];
    w.__jejakJumlah = jejak;
    void (async () => {
      while (w.__jejakJumlah === jejak) {
        let n: number | string;
        try {
          n = await w.__kovraAkar.db.getProductCount();
        } catch (e: any) {
          n = `galat: ${e?.message}`;
        }
        if (n !== jejak.at(-1)) jejak.push(n);
        await new Promise((r) => setTimeout(r, 20));
      }
    })();
  });
}

/** Once the frame's own next synchronisation has pulled again (a delta) and every run has ended. */
async function setelahTarikanKedua(page: Page, qiro: Qiro, storeId: string) {
  const tarikan = async () => (await requests(qiro, { path: '/api/mobile/pos/sync' })).filter((r) => r.headers['x-store-id'] === storeId);
  await expect.poll(async () => (await tarikan()).some((r) => r.query.since), { timeout: 30_000 }).toBe(true);
  const jejak: (number | string)[] = await page.evaluate(async () => {
    const w = window as any;
    await w.__kovraAkar.tungguSyncSelesai();
    const j = w.__jejakJumlah;
    w.__jejakJumlah = null;
    return [...j, await w.__kovraAkar.db.getProductCount()];
  });
  return { jejak, penuh: (await tarikan()).filter((r) => !r.query.since).length };
}

function periksa({ jejak, penuh }: { jejak: (number | string)[]; penuh: number }) {
  expect(jejak.filter((n) => typeof n !== 'number')).toEqual([]);
  const turun = jejak.filter((n, i) => i > 0 && (n as number) < (jejak[i - 1] as number));
  expect(turun, `product count over time: ${jejak.join(' → ')}`).toEqual([]);
  expect(jejak.at(-1)).toBe(N);
  expect(penuh).toBe(1);
}

test('a restored session on a fresh device, with a slow server: the first pull is never emptied', async ({ page, qiro }) => {
  const { sesi } = await toko(qiro);
  // The session's answer lands after the first pull, the seat's between its steps.
  await addFault(qiro, { path: '/api/auth/get-session', mode: 'delay', delayMs: 3_000 });
  await addFault(qiro, { path: '/api/mobile/pos/device/*', mode: 'delay', delayMs: 1_000 });
  await addFault(qiro, { path: '/api/mobile/pos/sync', mode: 'delay', delayMs: 800 });
  try {
    await pasangSesi(page, sesi);
    await page.goto(`${qiro.url}/kasir`);
    await awasiJumlah(page);
    periksa(await setelahTarikanKedua(page, qiro, sesi.storeId));
  } finally {
    await clearFaults(qiro);
  }
});

test('signed in on the sign-in screen and the store chosen: the first pull stays through the next one', async ({ page, qiro }) => {
  const { email, sesi } = await toko(qiro);
  await perangkatBaru(page);
  await masukLewatLayar(page, qiro, email, 'sandi-uji-123');
  await awasiJumlah(page);
  await page.getByText(sesi.storeName, { exact: true }).click();
  periksa(await setelahTarikanKedua(page, qiro, sesi.storeId));
});
