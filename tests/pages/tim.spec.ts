// Roles and team accounts in Chromium: the owner creates, renames, sets the levels of and deletes a role (with
// the retype), the held and OWNER roles cannot go; a user-management admin creates, edits and deletes an
// account, and the server's refusals (the owner's account, oneself) reach the screen; screenshots.
import type { Page } from '@playwright/test';
import { test, expect } from './fixtures';
import { requests, resetQiro, setRights } from '../lib/qiro';
import { LEBAR_POTRET, TEMA_POTRET, potretChromium } from '../lib/shots';
import { buka, keRute, selesaiMasuk, simpanSesi, tokoBaru } from './bingkai';

test.afterEach(async ({ qiro }) => {
  await resetQiro(qiro);
});

async function potret(page: Page, nama: string, siap: string) {
  for (const tema of TEMA_POTRET) {
    await page.evaluate((t) => localStorage.setItem('qiro_theme_mode', t), tema);
    await page.reload();
    await expect(page.getByTestId(siap).first()).toBeVisible({ timeout: 20_000 });
    for (const lebar of LEBAR_POTRET) {
      await page.setViewportSize({ width: lebar, height: 900 });
      await selesaiMasuk(page);
      await potretChromium(page, `${nama}-${tema}-${lebar}`);
    }
  }
  await page.evaluate(() => localStorage.setItem('qiro_theme_mode', 'light'));
  await page.setViewportSize({ width: 1280, height: 900 });
}

const baris = (page: Page, teks: string) => page.getByTestId('daftar-jabatan').getByText(teks, { exact: true });
/** Opens a row's actions (a row shows them when pressed). */
async function bukaBaris(page: Page, nama: string) {
  const b = page.getByRole('button', { name: nama, exact: true });
  if ((await b.getAttribute('aria-expanded')) !== 'true') await b.click();
}
// A screenshot run reloads the page in each theme; the saved query cache can be older than the last change
// (it is written at most every 30 s), so the shots are taken after a test's changes are checked.

test('the owner keeps roles: create, levels, rename, delete with the retype; OWNER and held roles stay', async ({ page, qiro }) => {
  test.setTimeout(150_000);
  const toko = await tokoBaru(qiro);
  await simpanSesi(page, qiro, toko, toko.pemilik);
  await buka(page, qiro, '/roles');
  await expect(baris(page, 'Pemilik')).toBeVisible();

  await page.getByRole('button', { name: 'Tambah jabatan' }).click();
  await page.getByTestId('jabatan-kode').fill('gudang');
  await expect(page.getByTestId('jabatan-kode')).toHaveValue('GUDANG');
  await page.getByTestId('jabatan-nama').fill('Staf Gudang');
  await page.getByTestId('lembar-jabatan').getByRole('button', { name: 'Simpan', exact: true }).click();
  await expect(page.getByText('Tersimpan', { exact: true })).toBeVisible();
  const buat = (await requests(qiro, { path: '/api/mobile/settings/roles', method: 'POST' })).at(-1)!;
  expect(buat.body).toEqual({ intent: 'create', kode: 'GUDANG', nama: 'Staf Gudang' });
  await expect(baris(page, 'Staf Gudang')).toBeVisible();

  // Levels: every module is sent, unchanged ones too.
  await bukaBaris(page, 'Staf Gudang');
  await page.getByRole('button', { name: 'Level akses' }).click();
  await expect(page.getByTestId('layar-level-jabatan')).toBeVisible();
  await page.getByTestId('level-INVENTORY').click();
  await page.getByRole('dialog').getByText('3 · Ubah', { exact: true }).click();
  await page.getByRole('button', { name: 'Simpan Level Akses' }).click();
  await expect(page.getByText('Level akses disimpan', { exact: true })).toBeVisible();
  const lv = (await requests(qiro, { path: '/api/mobile/settings/roles', method: 'POST' })).at(-1)!;
  expect((lv.body as any).intent).toBe('levels');
  expect(Object.keys((lv.body as any).levels)).toHaveLength(11);
  expect((lv.body as any).levels).toMatchObject({ INVENTORY: 3, POS: 0 });

  await expect(page.getByTestId('layar-jabatan')).toBeVisible();
  await expect(baris(page, 'Staf Gudang')).toBeVisible();
  // KASIR is held by the staff member; OWNER can never go.
  const hapus = page.getByRole('button', { name: 'Hapus', exact: true });
  await bukaBaris(page, 'Kasir');
  await expect(page.getByText('Masih dipegang 1 user — pindahkan dulu sebelum menghapus.', { exact: true })).toBeVisible();
  await expect(hapus).toHaveAttribute('aria-disabled', 'true');
  await bukaBaris(page, 'Pemilik');
  await expect(hapus).toHaveAttribute('aria-disabled', 'true');

  // Rename, then delete with the retyped code.
  await bukaBaris(page, 'Staf Gudang');
  await expect(hapus).not.toHaveAttribute('aria-disabled', 'true');
  await page.getByRole('button', { name: 'Ubah nama' }).click();
  await page.getByTestId('jabatan-nama').fill('Gudang Utama');
  await page.getByTestId('lembar-jabatan').getByRole('button', { name: 'Simpan', exact: true }).click();
  await expect(baris(page, 'Gudang Utama')).toBeVisible();
  await bukaBaris(page, 'Gudang Utama');
  await hapus.click();
  await page.getByRole('button', { name: 'Lanjut' }).click();
  const dialog = page.getByRole('dialog');
  await dialog.getByRole('textbox').fill('gudang');
  await dialog.getByRole('button', { name: 'Hapus', exact: true }).click();
  await expect(baris(page, 'Gudang Utama')).toHaveCount(0);
  expect((await requests(qiro, { path: '/api/mobile/settings/roles', method: 'POST' })).at(-1)!.body).toEqual({ intent: 'delete', kode: 'GUDANG', confirm: 'gudang' });
  await potret(page, 'tim-jabatan', 'layar-jabatan');
  await keRute(page, '/(app)/role-form?kode=OWNER');
  await expect(page.getByText('OWNER melewati gerbang menu; level di sini hanya memengaruhi tampilan.', { exact: true })).toBeVisible();
  await potret(page, 'tim-level-jabatan', 'level-POS');
});

test('an admin manages accounts; the owner and oneself are refused by the server', async ({ page, qiro }) => {
  test.setTimeout(150_000);
  const toko = await tokoBaru(qiro, { stafRole: 'ADMIN' });
  await setRights(qiro, { storeId: toko.storeId, email: toko.staf.email, levels: { USER_MANAGEMENT: 4 } });
  await simpanSesi(page, qiro, toko, toko.staf);
  await buka(page, qiro, '/users');
  await expect(page.getByTestId('daftar-pengguna').getByText('Budi Santoso', { exact: true })).toBeVisible();

  // Create: the 5-character password is refused on the form.
  await page.getByRole('button', { name: 'Tambah pengguna' }).first().click();
  await expect(page.getByTestId('layar-form-pengguna')).toBeVisible();
  await page.getByTestId('pengguna-username').fill('kasir2');
  await page.getByTestId('pengguna-nama').fill('Kasir Dua');
  await page.getByTestId('pengguna-jabatan').click();
  await expect(page.getByRole('dialog').getByText('Pemilik', { exact: true })).toHaveCount(0);
  await page.getByRole('dialog').getByText('Kasir', { exact: true }).click();
  await page.getByTestId('pengguna-password').fill('12345');
  await page.getByRole('button', { name: 'Buat Akun' }).click();
  await expect(page.getByText('Password minimal 6 karakter', { exact: true })).toBeVisible();
  await page.getByTestId('pengguna-password').fill('rahasia1');
  await page.getByRole('button', { name: 'Buat Akun' }).click();
  await expect(page.getByText('Pengguna ditambahkan', { exact: true })).toBeVisible();
  const buat = (await requests(qiro, { path: '/api/mobile/users', method: 'POST' })).at(-1)!;
  expect(buat.body).toMatchObject({ username: 'kasir2', nama: 'Kasir Dua', jabatan: 'KASIR', nohp: null, alamat: null });

  // Back on the list, which the save invalidated.
  await expect(page.getByTestId('daftar-pengguna').getByText('Kasir Dua', { exact: true })).toBeVisible();

  // Edit with the password left empty: null is sent.
  await bukaBaris(page, 'Kasir Dua');
  await page.getByRole('button', { name: 'Ubah', exact: true }).click();
  await expect(page.getByTestId('pengguna-nama')).toHaveValue('Kasir Dua');
  await expect(page.getByRole('button', { name: 'Simpan Perubahan' })).toBeDisabled();
  await page.getByTestId('pengguna-nama').fill('Kasir Kedua');
  await page.getByRole('button', { name: 'Simpan Perubahan' }).click();
  await expect(page.getByText('Pengguna diperbarui', { exact: true })).toBeVisible();
  const ubah = (await requests(qiro, { path: '/api/mobile/users/kasir2', method: 'PUT' })).at(-1)!;
  expect(ubah.body).toMatchObject({ nama: 'Kasir Kedua', password: null });

  await expect(page.getByTestId('daftar-pengguna').getByText('Kasir Kedua', { exact: true })).toBeVisible();

  // The owner's account: the server refuses another's change, the screen shows why.
  await bukaBaris(page, 'Budi Santoso');
  await page.getByRole('button', { name: 'Ubah', exact: true }).click();
  await expect(page.getByTestId('pengguna-nama')).toHaveValue('Budi Santoso');
  await page.getByTestId('pengguna-password').fill('diambil-alih');
  await page.getByRole('button', { name: 'Simpan Perubahan' }).click();
  await expect(page.getByText('Akun pemilik toko hanya bisa diubah oleh pemiliknya sendiri.', { exact: true })).toBeVisible();

  // Deleting oneself is refused; deleting kasir2 with the retyped username works.
  await keRute(page, '/(app)/users');
  await expect(page.getByTestId('layar-pengguna')).toBeVisible();
  const hapusDari = async (nama: string, ketik: string) => {
    await bukaBaris(page, nama);
    await page.getByRole('button', { name: 'Hapus', exact: true }).click();
    const dialog = page.getByRole('dialog');
    await dialog.getByRole('textbox').fill(ketik);
    await dialog.getByRole('button', { name: 'Hapus', exact: true }).click();
  };
  await hapusDari('Sari Dewi', toko.staf.email);
  await expect(page.getByText('Anda tidak bisa menghapus akun Anda sendiri.', { exact: true })).toBeVisible();
  await page.getByRole('dialog').getByRole('button', { name: 'Batal' }).click();
  await hapusDari('Kasir Kedua', 'KASIR2');
  await expect(page.getByText('Pengguna dihapus', { exact: true })).toBeVisible();
  await expect(page.getByTestId('daftar-pengguna').getByText('Kasir Kedua', { exact: true })).toHaveCount(0);
  await potret(page, 'tim-pengguna', 'layar-pengguna');
  await keRute(page, '/(app)/user-form');
  await expect(page.getByTestId('pengguna-username')).toBeVisible();
  await potret(page, 'tim-form-pengguna', 'pengguna-nama');
});
