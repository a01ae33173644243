// The home header's bell and setup guide, the notifications and tasks screens, in Chromium against the stand-in;
// with their screenshots at every review width, light and dark.
import { test, expect } from './fixtures';
import type { Page } from '@playwright/test';
import { aturManifes, aturPanduan, requests, seedQiro, setRights, tambahNotifikasi, type Qiro } from '../lib/qiro';
import { LEBAR_POTRET, TEMA_POTRET, potretChromium } from '../lib/shots';
import { bukaHalaman, pasangSesi, type Sesi } from '../lib/jual';

let nomor = 0;
async function toko(q: Qiro, opsi: { staf?: boolean } = {}): Promise<{ pemilik: Sesi; staf: Sesi | null }> {
  nomor++;
  const tag = `${process.pid}-${nomor}-${Date.now()}`;
  const email = `notif-${tag}@uji.id`;
  const stafEmail = `staf-${tag}@uji.id`;
  const r = await seedQiro(q, {
    users: [{ email, password: 'sandi-uji-123', name: 'Budi Santoso' }, ...(opsi.staf ? [{ email: stafEmail, password: 'sandi-uji-123', name: 'Sari' }] : [])],
    stores: [
      {
        name: 'Toko Maju Jaya',
        slug: `notif-${tag}`,
        owner: email,
        settings: { layananMejaMode: 'COUNTER' },
        members: opsi.staf ? [{ email: stafEmail, role: 'ADMIN' }] : [],
        products: [{ kode: 'KOPI', nama: 'Kopi Susu', hargajual: 18000, hargabeli: 9000, sisa: 8 }],
      },
    ],
  });
  const sesi = (i: number, nama: string): Sesi => ({ token: r.users[i].token, userId: r.users[i].id, nama, storeId: r.stores[0].id, storeName: 'Toko Maju Jaya' });
  return { pemilik: sesi(0, 'Budi Santoso'), staf: opsi.staf ? sesi(1, 'Sari') : null };
}

const tampak = (page: Page, id: string) => page.locator(`[data-testid="${id}"]:visible`);
const toast = (page: Page) => page.getByTestId('toast-pesan');
const keRute = (page: Page, rute: string) => page.evaluate((r) => (window as any).__kovraAkar.router.navigate(r), rute);

async function buka(page: Page, q: Qiro, s: Sesi, path = '/', lebar = 1280) {
  await page.setViewportSize({ width: lebar, height: 860 });
  await pasangSesi(page, s);
  await bukaHalaman(page, q, path);
}

const jamLalu = (jam: number) => new Date(Date.now() - jam * 3_600_000).toISOString();

test('100 unread: "99+" on the bell and 100 in the subtitle; a tap marks one read with one POST; "Tandai Stok dibaca" off at 0', async ({ page, qiro }) => {
  test.setTimeout(90_000);
  const { pemilik } = await toko(qiro);
  const ids = await tambahNotifikasi(
    qiro,
    pemilik.storeId,
    Array.from({ length: 100 }, (_, i) => ({ category: i % 2 ? 'LAPORAN' : 'TRANSAKSI', severity: i % 3 ? 'INFO' : 'WARNING', title: `Kabar ${i}`, createdAt: jamLalu(100 - i) })),
  );
  await buka(page, qiro, pemilik);
  const bel = tampak(page, 'tombol-notifikasi');
  await expect(bel).toHaveAccessibleName('Notifikasi, 100 belum dibaca');
  await expect(bel.getByTestId('lencana-notifikasi')).toHaveText('99+');
  await bel.click();
  await expect(tampak(page, 'layar-notifikasi')).toBeVisible();
  await expect(tampak(page, 'screen-header').filter({ hasText: 'Notifikasi' })).toContainText('100 belum dibaca');

  const sebelum = (await requests(qiro, { path: '/api/mobile/notifications', method: 'POST' })).length;
  const kartu = tampak(page, `notifikasi-${ids[99]}`);
  await expect(kartu).toHaveAccessibleName('Belum dibaca. Laporan: Kabar 99');
  await kartu.click();
  await expect(kartu).toHaveAccessibleName('Laporan: Kabar 99');
  await expect(tampak(page, 'screen-header').filter({ hasText: 'Notifikasi' })).toContainText('99 belum dibaca');
  // A read item does nothing.
  await kartu.click();
  await page.waitForTimeout(300);
  const posts = (await requests(qiro, { path: '/api/mobile/notifications', method: 'POST' })).slice(sebelum);
  expect(posts.map((p) => p.body)).toEqual([{ intent: 'mark_read', id: ids[99] }]);

  // Stock has no unread: its mark-all is disabled while others have unread items.
  await tampak(page, 'chip-STOK').click();
  await expect(page.getByText('Belum ada notifikasi Stok')).toBeVisible();
  const semua = tampak(page, 'tandai-semua');
  await expect(semua).toHaveAccessibleName('Tandai Stok dibaca');
  await expect(semua).toBeDisabled();
  await tampak(page, 'chip-LAPORAN').click();
  await expect(tampak(page, 'tandai-semua')).toHaveAccessibleName('Tandai Laporan dibaca');
  await expect(tampak(page, 'tandai-semua')).toBeEnabled();
  await tampak(page, 'tandai-semua').click();
  await expect(toast(page)).toHaveText('Notifikasi Laporan ditandai dibaca');
  await expect(tampak(page, 'screen-header').filter({ hasText: 'Notifikasi' })).toContainText('50 belum dibaca');
  // The bell follows once it reads again.
  await keRute(page, '/(app)/');
  await expect(tampak(page, 'tombol-notifikasi')).toHaveAccessibleName('Notifikasi, 50 belum dibaca', { timeout: 15_000 });
});

test('tasks: a double press creates one; complete, reopen, delete; without the right none of it; a right taken after loading gives its 403', async ({ page, qiro, browser }) => {
  test.setTimeout(120_000);
  const { pemilik, staf } = await toko(qiro, { staf: true });
  await buka(page, qiro, pemilik, '/tasks');
  await expect(tampak(page, 'layar-tugas')).toBeVisible();
  await expect(page.getByText('Tidak ada tugas')).toBeVisible();
  await tampak(page, 'layar-tugas').getByRole('button', { name: 'Tugas baru' }).first().click();
  const form = page.getByRole('dialog', { name: 'Tugas baru' });
  await expect(form).toBeVisible();
  const simpan = form.getByRole('button', { name: 'Simpan tugas' });
  await expect(simpan).toBeDisabled();
  await form.getByTestId('tugas-judul').fill('Cek stok gula');
  await form.getByTestId('tugas-keterangan').fill('  rak belakang  ');
  await expect(form.getByTestId('tugas-tempo')).toContainText('Jatuh tempo ');
  // Two presses before the first answer.
  await simpan.evaluate((el) => {
    (el as HTMLElement).click();
    (el as HTMLElement).click();
  });
  await expect(toast(page)).toHaveText('Tugas dibuat');
  await expect(form).toHaveCount(0);
  // This store's requests only: other tests on the same stand-in create tasks too.
  const dibuat = (await requests(qiro, { path: '/api/mobile/tasks', method: 'POST' })).filter(
    (r) => (r.body as any)?.intent === 'buat' && (r as any).headers?.['x-store-id'] === pemilik.storeId,
  );
  expect(dibuat).toHaveLength(1);
  expect((dibuat[0]!.body as any).description).toBe('rak belakang');
  const kartu = page.locator('[data-testid^="tugas-"]:visible').filter({ hasText: 'Cek stok gula' });
  await expect(kartu).toHaveCount(1);
  await expect(tampak(page, 'screen-header').filter({ hasText: 'Tugas' })).toContainText('1 tugas terbuka');

  await kartu.getByRole('checkbox', { name: 'Tandai selesai' }).click();
  // Completed tasks leave the open list; the filter shows them.
  await expect(kartu).toHaveCount(0);
  await tampak(page, 'layar-tugas').getByRole('button', { name: /^Filter, / }).first().click();
  const saring = page.getByRole('dialog', { name: 'Filter' });
  await saring.getByRole('radio', { name: 'Termasuk yang selesai' }).click();
  await saring.getByRole('button', { name: 'Selesai' }).click();
  await expect(kartu).toHaveCount(1);
  await kartu.getByRole('checkbox', { name: 'Buka lagi' }).click();
  await expect(kartu.getByRole('checkbox', { name: 'Tandai selesai' })).toBeVisible();

  // A member who may only read.
  await setRights(qiro, { storeId: pemilik.storeId, userId: staf!.userId, levels: { TOOLS: 1 } });
  // Another device: a context of its own, so the owner's stored session is not touched.
  const c2 = await browser.newContext();
  const p2 = await c2.newPage();
  await buka(p2, qiro, staf!, '/tasks');
  await expect(tampak(p2, 'layar-tugas')).toBeVisible();
  const k2 = p2.locator('[data-testid^="tugas-"]:visible').filter({ hasText: 'Cek stok gula' });
  await expect(k2).toHaveCount(1);
  await expect(k2.getByRole('checkbox')).toBeDisabled();
  await expect(k2.getByRole('button', { name: 'Hapus' })).toHaveCount(0);
  await expect(tampak(p2, 'layar-tugas').getByRole('button', { name: 'Tugas baru' })).toHaveCount(0);
  await c2.close();

  // The right taken away after the list was loaded: the refusal comes back as the toast, the task stays.
  await setRights(qiro, { storeId: pemilik.storeId, userId: staf!.userId, levels: { TOOLS: 2 } });
  const c3 = await browser.newContext();
  const p3 = await c3.newPage();
  await buka(p3, qiro, staf!, '/tasks');
  const k3 = p3.locator('[data-testid^="tugas-"]:visible').filter({ hasText: 'Cek stok gula' });
  await expect(k3.getByRole('checkbox')).toBeEnabled();
  await setRights(qiro, { storeId: pemilik.storeId, userId: staf!.userId, levels: { TOOLS: 1 } });
  await k3.getByRole('checkbox', { name: 'Tandai selesai' }).click();
  await expect(p3.getByTestId('toast-pesan')).toHaveText('Anda tidak punya izin mengubah tugas.');
  await k3.getByRole('button', { name: 'Hapus' }).click();
  await p3.getByRole('dialog', { name: 'Hapus tugas?' }).getByRole('button', { name: 'Hapus', exact: true }).click();
  await expect(p3.getByTestId('toast-pesan')).toHaveText('Anda tidak punya izin mengubah tugas.');
  await c3.close();

  // The owner deletes it.
  await kartu.getByRole('button', { name: 'Hapus' }).click();
  const tanya = page.getByRole('dialog', { name: 'Hapus tugas?' });
  await expect(tanya).toContainText('Cek stok gula');
  await tanya.getByRole('button', { name: 'Hapus', exact: true }).click();
  await expect(toast(page)).toHaveText('Tugas dihapus');
  await expect(kartu).toHaveCount(0);
});

test('home: the guide card and its toggle from the stand-in rows; the manifest is read and no update card shows', async ({ page, qiro }) => {
  const { pemilik } = await toko(qiro);
  await aturManifes(qiro, { version: '9.9.9', versionCode: 999, url: 'https://cloud.kovrapos.id/unduh/kovra.apk', catatan: 'Baru', wajibMinimal: 999 });
  await aturPanduan(qiro, { storeId: pemilik.storeId, langkahSelesai: ['produk'] });
  await buka(page, qiro, pemilik);
  await expect(tampak(page, 'layar-beranda')).toBeVisible();
  const kartu = tampak(page, 'kartu-panduan');
  await expect(kartu.getByTestId('panduan-judul')).toHaveText('Siapkan toko Anda');
  await expect(kartu.getByTestId('panduan-sub')).toHaveText('1 dari 4 langkah wajib selesai');
  await expect(kartu.getByTestId('panduan-segmen')).toHaveCount(4);
  await expect(kartu.locator('[data-testid^="panduan-"][role="button"]')).toHaveCount(3);
  const toggle = tampak(page, 'tombol-panduan');
  await expect(toggle).toHaveAccessibleName('Sembunyikan panduan toko');
  await toggle.click();
  await expect(tampak(page, 'kartu-panduan')).toHaveCount(0);
  await expect(toggle).toHaveAccessibleName('Tampilkan panduan toko, 3 belum selesai');
  await expect(toggle.getByTestId('titik-panduan')).toBeVisible();
  await toggle.click();
  await tampak(page, 'panduan-transaksi').click();
  await expect(tampak(page, 'layar-kasir')).toBeVisible();

  await expect.poll(async () => (await requests(qiro, { path: '/unduh/mobile/latest.json', method: 'GET' })).length).toBeGreaterThan(0);
  await keRute(page, '/(app)/');
  await expect(tampak(page, 'layar-beranda')).toBeVisible();
  await expect(page.getByTestId('kartu-pembaruan')).toHaveCount(0);
});

for (const tema of TEMA_POTRET)
  test(`notifications, tasks and the home header at every width, ${tema}`, async ({ page, qiro }) => {
    test.setTimeout(240_000);
    const { pemilik } = await toko(qiro);
    await aturPanduan(qiro, { storeId: pemilik.storeId, langkahSelesai: ['produk'] });
    await pasangSesi(page, pemilik, { qiro_theme_mode: tema });
    await page.setViewportSize({ width: 1280, height: 860 });
    await bukaHalaman(page, qiro, '/notifications');
    await expect(tampak(page, 'layar-notifikasi')).toBeVisible();
    const potret = async (nama: string) => {
      await page.waitForTimeout(500);
      await potretChromium(page, nama);
    };
    for (const lebar of LEBAR_POTRET) {
      await page.setViewportSize({ width: lebar, height: lebar < 600 ? 844 : 860 });
      await potret(`notifikasi-kosong-${lebar}-${tema}`);
    }
    await tambahNotifikasi(qiro, pemilik.storeId, [
      { category: 'STOK', severity: 'DANGER', title: 'Stok Kopi Susu tinggal 8', body: 'Di bawah stok minimum 10. Segera belanja sebelum habis.', createdAt: jamLalu(0.2) },
      { category: 'TRANSAKSI', severity: 'SUCCESS', title: '25 transaksi tersinkron', createdAt: jamLalu(3) },
      { category: 'LAPORAN', severity: 'INFO', title: 'Laporan harian siap', body: 'Omzet kemarin Rp 2.450.000 dari 61 transaksi.', createdAt: jamLalu(26) },
      { category: 'LAINNYA', severity: 'WARNING', title: 'Langganan berakhir 7 hari lagi', createdAt: jamLalu(50) },
    ]);
    // The feed read a moment ago is still fresh: ask again, as a pull to refresh does.
    await page.evaluate(() => (window as any).__kovraAkar.queryClient.invalidateQueries({ queryKey: ['notifications'] }));
    const kartu = page.locator('[data-testid^="notifikasi-"][role="button"]:visible');
    await expect(kartu).toHaveCount(4);
    await kartu.nth(1).click();
    for (const lebar of LEBAR_POTRET) {
      await page.setViewportSize({ width: lebar, height: lebar < 600 ? 844 : 860 });
      await tampak(page, 'chip-SEMUA').click();
      await potret(`notifikasi-campur-${lebar}-${tema}`);
      await tampak(page, 'chip-STOK').click();
      await potret(`notifikasi-stok-${lebar}-${tema}`);
    }
    await keRute(page, '/(app)/tasks');
    await expect(tampak(page, 'layar-tugas')).toBeVisible();
    for (const lebar of LEBAR_POTRET) {
      await page.setViewportSize({ width: lebar, height: lebar < 600 ? 844 : 860 });
      await potret(`tugas-kosong-${lebar}-${tema}`);
    }
    const h = { authorization: `Bearer ${pemilik.token}`, 'x-store-id': pemilik.storeId, 'content-type': 'application/json' };
    for (const t of [
      { title: 'Bayar tagihan listrik', description: 'Sebelum tanggal 20', dueDate: '2026-01-05' },
      { title: 'Cek stok gula', dueDate: '2099-12-31' },
      { title: 'Hubungi pemasok beras', description: 'Tanya harga minggu depan', dueDate: '2099-06-01' },
    ])
      await fetch(`${qiro.url}/api/mobile/tasks`, { method: 'POST', headers: h, body: JSON.stringify({ intent: 'buat', ...t }) });
    await page.evaluate(() => (window as any).__kovraAkar.queryClient.invalidateQueries({ queryKey: ['tasks'] }));
    await expect(page.locator('[data-testid^="tugas-"]:visible').filter({ hasText: 'Bayar tagihan listrik' })).toBeVisible();
    for (const lebar of LEBAR_POTRET) {
      await page.setViewportSize({ width: lebar, height: lebar < 600 ? 844 : 860 });
      await potret(`tugas-lewat-${lebar}-${tema}`);
      await tampak(page, 'layar-tugas').getByRole('button', { name: 'Tugas baru' }).first().click();
      await page.getByRole('dialog', { name: 'Tugas baru' }).getByTestId('tugas-judul').fill('Rapikan etalase');
      await potret(`tugas-form-${lebar}-${tema}`);
      await page.getByRole('dialog', { name: 'Tugas baru' }).getByRole('button', { name: 'Batal' }).click();
      await expect(page.getByRole('dialog', { name: 'Tugas baru' })).toHaveCount(0);
    }
    await keRute(page, '/(app)/');
    await expect(tampak(page, 'kartu-panduan')).toBeVisible();
    for (const lebar of LEBAR_POTRET) {
      await page.setViewportSize({ width: lebar, height: lebar < 600 ? 844 : 860 });
      await potret(`beranda-kepala-${lebar}-${tema}`);
    }
  });
