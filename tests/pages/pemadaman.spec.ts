// An outage in Chromium: every request to the server goes unanswered (the stand-in cuts the connection without
// doing anything) while a sale is paid and 50 sales wait, the page is reloaded and the connection signals come
// and go. Afterwards every sale is on the server once, none is given up, and no try came before its time. The
// ten-minute outage runs on the queues' clock, moved on by the page root's test hook.
import type { Page } from '@playwright/test';
import { test, expect } from './fixtures';
import { addFault, clearFaults, requests, startQiro, stopQiro, type Qiro } from '../lib/qiro';
import { antrean, bukaHalaman, jualPindai, masukApi, pasangSesi, penjualan, tungguKatalog } from '../lib/jual';
import { ean13 } from '../lib/barcode';

let demo: Qiro;
test.beforeAll(async () => {
  demo = await startQiro({ seedDemo: true });
});
test.afterAll(async () => {
  await stopQiro(demo);
});

/** Queues `n` counter sales of one product as the payment screen writes them (Teh Manis: 200 in stock). */
export async function antreJualan(page: Page, n: number, awalan: string): Promise<string[]> {
  return page.evaluate(
    async ({ n, awalan }) => {
      const { db } = (window as any).__kovraAkar;
      const notas: string[] = [];
      for (let i = 1; i <= n; i++) {
        const nota = `${awalan}${String(i).padStart(5, '0')}`;
        const kini = Date.now();
        const id = `${nota}-${kini}`;
        const payload = {
          nota,
          transactionId: id,
          items: [{ kode: 'BRG002', nama: 'Teh Manis', harga: 6000, hargabeli: 2500, jumlah: 1, diskon_persen: 0, diskon_harga: 0, harga_asli: 6000 }],
          paymentMethod: 'TUNAI',
          paymentAmount: 6000,
          discountPercent: 0,
          taxPercent: 0,
          discountNominal: 0,
          taxNominal: 0,
          note: '',
          pelangganKode: null,
          diskonSumber: null,
          createdAt: new Date(kini).toISOString(),
          sesiId: null,
        };
        await db.insertPendingTransaction(id, nota, payload, new Date(kini).toISOString());
        notas.push(nota);
      }
      return notas;
    },
    { n, awalan },
  );
}

/** Each sale's tries as the server saw them (answered or cut), by idempotency key, in order. */
export async function percobaan(q: Qiro, sejak: number): Promise<Map<string, { t: number; status: number | null }[]>> {
  const out = new Map<string, { t: number; status: number | null }[]>();
  for (const r of await requests(q, { path: '/api/mobile/pos/checkout*', since: sejak })) {
    const b = r.body as any;
    const ids: string[] = Array.isArray(b?.transactions) ? b.transactions.map((x: any) => x.transactionId) : [b?.transactionId];
    for (const id of ids) out.set(id, [...(out.get(id) ?? []), { t: Date.parse((r as any).time), status: r.status }]);
  }
  return out;
}

for (const [nama, lama] of [
  ['6 s', 6_000],
  ['60 s', 60_000],
] as const) {
  test(`an outage of ${nama} with 50 sales waiting: afterwards every sale is on the server once, none DEAD`, async ({ page }) => {
    test.setTimeout(lama + 180_000);
    await page.setViewportSize({ width: 1280, height: 860 });
    await pasangSesi(page, await masukApi(demo, demo.demo!.email, demo.demo!.password));
    await bukaHalaman(page, demo, '/kasir');
    await tungguKatalog(page, 300);
    await expect(page.locator('[data-testid^="produk-"]').first()).toBeVisible({ timeout: 30_000 });
    const sejak = Math.max(0, ...(await requests(demo, {})).map((r) => r.seq));

    await addFault(demo, { path: '/api/*', mode: 'cut' });
    const mulai = Date.now();
    let notas: string[];
    try {
      const dibayar = await jualPindai(page, ean13('899000000003'), { tutup: true });
      notas = [dibayar, ...(await antreJualan(page, 49, `U${lama}`))];
      // What a cashier's day does meanwhile: the connection signals, a reload, history and back.
      await page.evaluate(() => window.dispatchEvent(new Event('online')));
      await page.waitForTimeout(Math.min(2_000, lama / 3));
      await bukaHalaman(page, demo, '/kasir');
      await page.evaluate(() => (window as any).__kovraAkar.router.navigate('/(app)/riwayat'));
      await page.waitForTimeout(500);
      await page.evaluate(() => (window as any).__kovraAkar.router.navigate('/(app)/kasir'));
      await page.evaluate(() => window.dispatchEvent(new Event('online')));
      while (Date.now() - mulai < lama) {
        expect((await antrean(page)).filter((r) => r.status === 'DEAD')).toEqual([]);
        await page.waitForTimeout(Math.min(5_000, Math.max(0, lama - (Date.now() - mulai))));
      }
    } finally {
      await clearFaults(demo);
    }
    const selesai = Date.now();

    await expect
      .poll(async () => (await antrean(page)).filter((r) => notas.includes(r.nota) && r.status !== 'SYNCED').map((r: any) => `${r.nota} ${r.status} ${r.retry_count} ${r.next_attempt_at} ${r.error}`), { timeout: 60_000 })
      .toEqual([]);
    expect((await antrean(page)).filter((r) => r.status === 'DEAD')).toEqual([]);
    const server = (await penjualan(demo)).filter((s) => notas.includes(s.clientNota));
    expect(server).toHaveLength(50);
    expect(new Set(server.map((s) => s.clientNota)).size).toBe(50);

    // No try came before the row's time: a try the server never answered is followed by the next no sooner
    // than the shortest wait (10 s less its spread); the last one soon after the connection was back.
    const coba = await percobaan(demo, sejak);
    expect(coba.size).toBe(50);
    for (const [, kali] of coba) {
      for (let i = 1; i < kali.length; i++) expect(kali[i]!.t - kali[i - 1]!.t).toBeGreaterThanOrEqual(7_000);
      expect(kali.at(-1)!.status).toBe(200);
      expect(kali.filter((k) => k.status === 200)).toHaveLength(1);
      expect(kali.at(-1)!.t).toBeLessThan(selesai + 20_000);
    }
  });
}

test('an outage of 10 min on the queues\' clock with 50 sales waiting: afterwards every sale is on the server once, none DEAD', async ({ page }) => {
  test.setTimeout(180_000);
  await page.setViewportSize({ width: 1280, height: 860 });
  await pasangSesi(page, await masukApi(demo, demo.demo!.email, demo.demo!.password));
  await bukaHalaman(page, demo, '/kasir');
  await tungguKatalog(page, 300);
  await expect(page.locator('[data-testid^="produk-"]').first()).toBeVisible({ timeout: 30_000 });
  const sejak = Math.max(0, ...(await requests(demo, {})).map((r) => r.seq));

  await addFault(demo, { path: '/api/*', mode: 'cut' });
  let notas: string[];
  try {
    const dibayar = await jualPindai(page, ean13('899000000003'), { tutup: true });
    notas = [dibayar, ...(await antreJualan(page, 49, 'W'))];
    // Ten minutes in steps of 10 s; after each the frame's run starts, as a reconnection, a reload or a focus would.
    for (let i = 1; i <= 60; i++) {
      await page.evaluate(() => {
        const k = (window as any).__kovraAkar;
        k.majukanJam(10_000);
        k.sinkronkanSekarang();
      });
      await page.waitForTimeout(250);
      if (i % 10 === 0) expect((await antrean(page)).filter((r) => r.status === 'DEAD')).toEqual([]);
    }
  } finally {
    await clearFaults(demo);
  }
  await page.evaluate(() => {
    const k = (window as any).__kovraAkar;
    k.majukanJam(15_000);
    k.sinkronkanSekarang();
  });
  await expect
    .poll(async () => (await antrean(page)).filter((r) => notas.includes(r.nota) && r.status !== 'SYNCED').map((r) => r.status), { timeout: 60_000 })
    .toEqual([]);
  const rows = (await antrean(page)).filter((r) => notas.includes(r.nota)) as any[];
  expect(rows.filter((r) => r.retry_count !== 0).map((r) => [r.nota, r.retry_count])).toEqual([]);
  const server = (await penjualan(demo)).filter((s) => notas.includes(s.clientNota));
  expect(server).toHaveLength(50);
  expect(new Set(server.map((s) => s.clientNota)).size).toBe(50);
  // Tried all through the outage (a wait of 10 s ± 25 % on the moved clock), never faster than the steps.
  const coba = await percobaan(demo, sejak);
  expect(coba.size).toBe(50);
  for (const [, kali] of coba) {
    expect(kali.length).toBeGreaterThanOrEqual(30);
    expect(kali.length).toBeLessThanOrEqual(62);
    expect(kali.filter((k) => k.status === 200)).toHaveLength(1);
  }
});
