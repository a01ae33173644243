// An idle till whose sale lost its answer: nobody sells again, the connection never drops, and the periodic
// run is minutes away. The sale still reaches the server, once, soon after its wait runs out.
import { test, expect } from './fixtures';
import { addFault, clearFaults, seedQiro } from '../lib/qiro';
import { antrean, bukaHalaman, jualPas, pasangSesi, penjualan, tungguKatalog } from '../lib/jual';

test('a sale whose answer was lost is sent again by itself when its wait runs out, and recorded once', async ({ page, qiro }) => {
  test.setTimeout(90_000);
  const tag = `ulang-${Date.now()}`;
  const r = await seedQiro(qiro, {
    users: [{ email: `${tag}@uji.id`, password: 'sandi-uji-123', name: 'Budi Santoso' }],
    stores: [{ name: 'Toko Sepi', slug: tag, owner: `${tag}@uji.id`, products: [{ kode: 'A1', nama: 'Apel Fuji', hargajual: 5000, hargabeli: 3000, sisa: 50 }] }],
  });
  await page.setViewportSize({ width: 1280, height: 860 });
  await pasangSesi(page, { token: r.users[0].token, userId: r.users[0].id, nama: 'Budi Santoso', storeId: r.stores[0].id, storeName: 'Toko Sepi' });
  await bukaHalaman(page, qiro, '/kasir');
  await tungguKatalog(page, 1);

  // The stand-in records the sale, and its answer never arrives.
  await addFault(qiro, { path: '/api/mobile/pos/checkout', mode: 'drop', times: 1 });
  try {
    const nota = await jualPas(page, 'A1');
    const baris = async () => (await antrean(page)).find((x) => x.nota === nota) as (Awaited<ReturnType<typeof antrean>>[number] & { next_attempt_at: string | null }) | undefined;
    await expect.poll(async () => (await baris())?.status, { timeout: 20_000 }).toBe('FAILED');
    const tunda = Date.parse((await baris())!.next_attempt_at!) - Date.now();
    expect(tunda).toBeLessThan(15_000);

    await expect.poll(async () => (await baris())?.status, { timeout: Math.max(0, tunda) + 10_000 }).toBe('SYNCED');
    // This store's: a test beside this one on the same stand-in numbers its first sale the same.
    expect((await penjualan(qiro)).filter((s) => s.clientNota === nota && s.storeId === r.stores[0].id)).toHaveLength(1);

    // The till sells on as before.
    await jualPas(page, 'A1');
  } finally {
    await clearFaults(qiro);
  }
});
