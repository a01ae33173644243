// The query cache's snapshot in the local database, in Chromium: restored after a reload, gone after sign-out.
import { test, expect } from './fixtures';
import { bukaUjiDb, masukkan, nilai as v } from './uji';

test('the snapshot restores after a reload; sign-out clears memory, snapshot and all but the kept keys', async ({ page, qiro }) => {
  await bukaUjiDb(page, qiro);
  // The snapshot belongs to the signed-in user at the active store.
  await masukkan(page, 'token-uji', 'toko-uji');
  await v(page, `k.simpanAman(k.storageKeys.USER_ID, 'pengguna-uji')`);
  await v(page, `(async () => {
    const c = k.cache.queryClient;
    c.setQueryData(['my-stores'], [{ id: 's1', name: 'Toko Lama', role: 'OWNER' }]);
    c.setQueryData(['me', 'profile'], { nama: 'Pengguna Lama' });
    await k.cache.simpanSnapshot(c);
  })()`);
  await page.reload();
  await expect(page.getByTestId('uji-siap')).toBeAttached();
  expect(await v(page, `k.cache.muatCacheKueri(k.cache.queryClient)`)).toBe(2);
  expect(await v(page, `k.cache.queryClient.getQueryData(['me', 'profile'])`)).toEqual({ nama: 'Pengguna Lama' });

  await v(page, `(async () => {
    for (const key of Object.values(k.storageKeys)) await k.simpanAman(key, 'nilai');
    await k.cache.bersihkanSaatKeluar(k.cache.queryClient);
  })()`);
  // The next user of this page load sees nothing of the previous one.
  expect(await v(page, `k.cache.queryClient.getQueryData(['my-stores']) ?? null`)).toBeNull();
  expect(await v(page, `Promise.all(Object.entries(k.storageKeys).map(async ([n, key]) => [n, await k.ambilAman(key)])).then((r) => r.filter((x) => x[1] !== null).map((x) => x[0]).sort())`)).toEqual([
    'ASISTEN_PIN',
    'DEVICE_ID',
    'THEME_MODE',
  ]);
  await page.reload();
  await expect(page.getByTestId('uji-siap')).toBeAttached();
  expect(await v(page, `k.cache.muatCacheKueri(k.cache.queryClient)`)).toBe(0);
});
