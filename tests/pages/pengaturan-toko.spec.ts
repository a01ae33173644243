// The owner's store settings in Chromium: payment methods, accounts and price types with their retyped
// deletes (a price type that gained special prices behind the screen's back is refused and asked again);
// cashier seats (a device that queued sales since the list was read); the cash-drawer question and the
// drawer menu following the switch at once; goods selling that cannot go while services are off; the
// loyalty rules' capped discount and amount; screenshots of each screen at every width, light and dark.
import type { Page } from '@playwright/test';
import { test, expect } from './fixtures';
import { addFault, requests, resetQiro, type Qiro } from '../lib/qiro';
import { LEBAR_POTRET, TEMA_POTRET, potretChromium } from '../lib/shots';
import { buka, idDenganAwalan, keRute, selesaiMasuk, simpanSesi, tokoBaru, type TokoUji } from './bingkai';

test.afterEach(async ({ qiro }) => {
  await resetQiro(qiro);
});

async function potret(page: Page, nama: string, siap: string) {
  for (const tema of TEMA_POTRET) {
    await page.evaluate((t) => localStorage.setItem('qiro_theme_mode', t), tema);
    await page.reload();
    await expect(page.getByTestId(siap)).toBeVisible({ timeout: 20_000 });
    // The reload restores the saved answers; the shots show what the server holds now.
    await page.evaluate(() => (window as any).__kovraAkar.queryClient.invalidateQueries());
    for (const lebar of LEBAR_POTRET) {
      await page.setViewportSize({ width: lebar, height: 900 });
      await selesaiMasuk(page);
      await potretChromium(page, `${nama}-${tema}-${lebar}`);
    }
  }
  await page.evaluate(() => localStorage.setItem('qiro_theme_mode', 'light'));
  await page.setViewportSize({ width: 1280, height: 900 });
}

const api = (qiro: Qiro, toko: TokoUji, headers: Record<string, string> = {}) => ({
  async call(method: string, path: string, body?: unknown) {
    const r = await fetch(`${qiro.url}${path}`, {
      method,
      headers: { authorization: `Bearer ${toko.pemilik.token}`, 'x-store-id': toko.storeId, 'content-type': 'application/json', ...headers },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    return { status: r.status, body: await r.json().catch(() => null) };
  },
});

/** Another till of the store: claims a seat and reports its queued sales. */
async function kasirLain(qiro: Qiro, toko: TokoUji, id: string, label: string, antre = 0) {
  const h = { 'x-device-id': id, 'x-device-secret': `rahasia-${id}` };
  const a = api(qiro, toko, h);
  expect((await a.call('POST', '/api/mobile/pos/device/claim', { deviceId: id, label, platform: 'android' })).status).toBe(200);
  if (antre) expect((await a.call('POST', '/api/mobile/pos/device/heartbeat', { pendingCount: antre })).status).toBe(200);
  return a;
}

const toast = (page: Page, teks: string) => expect(page.getByText(teks, { exact: true }).first()).toBeVisible();

test('payment: methods, accounts and price types; each delete asks for its retype, a stale unused type is refused and asked again', async ({ page, qiro }) => {
  test.setTimeout(180_000);
  const toko = await tokoBaru(qiro, { produk: 2 });
  await simpanSesi(page, qiro, toko, toko.pemilik);
  await buka(page, qiro, '/settings-payment');
  await expect(page.getByTestId('layar-pengaturan-pembayaran')).toBeVisible();

  // A method: added, then deleted only after retyping its name.
  await page.getByRole('button', { name: 'Tambah metode pembayaran' }).click();
  const nama = page.getByRole('textbox', { name: 'Nama', exact: true });
  await nama.fill('OVO');
  await page.getByRole('button', { name: 'Simpan', exact: true }).click();
  await toast(page, 'Tersimpan');
  await expect(page.getByText('OVO', { exact: true })).toBeVisible();
  await page.getByRole('button', { name: 'Hapus metode OVO' }).click();
  const dialog = page.getByRole('dialog', { name: 'Hapus metode pembayaran?' });
  await expect(dialog.getByText('Transaksi lama tetap menyimpan nama metodenya. Ketik ulang nama metode.')).toBeVisible();
  await expect(dialog.getByRole('button', { name: 'Hapus' })).toBeDisabled();
  await dialog.getByRole('textbox').fill('OVO');
  await dialog.getByRole('button', { name: 'Hapus' }).click();
  await expect(page.getByText('OVO', { exact: true })).toHaveCount(0);

  // An account: its card lines; the delete asks first, then for the retyped number.
  await page.getByRole('button', { name: 'Tambah rekening bank' }).click();
  const simpan = page.getByRole('button', { name: 'Simpan', exact: true });
  await page.getByRole('textbox', { name: 'Bank' }).fill('Bank Central Asia');
  await page.getByRole('textbox', { name: 'Nomor rekening' }).fill('12a34');
  await expect(page.getByRole('textbox', { name: 'Nomor rekening' })).toHaveValue('1234');
  await expect(simpan).toBeDisabled();
  await page.getByRole('textbox', { name: 'Atas nama' }).fill('Budi Santoso');
  await simpan.click();
  await expect(page.getByText('Bank Central Asia · 1234', { exact: true })).toBeVisible();
  await expect(page.getByText('a.n. Budi Santoso · kode BAN', { exact: true })).toBeVisible();
  await page.getByRole('button', { name: 'Hapus rekening 1234' }).click();
  await expect(page.getByText('Bank Central Asia 1234. Anda akan diminta mengetik ulang nomor rekening.')).toBeVisible();
  await page.getByRole('button', { name: 'Lanjut' }).click();
  const retype = page.getByRole('dialog', { name: 'Hapus rekening bank?' });
  await retype.getByRole('textbox').fill('1234');
  await retype.getByRole('button', { name: 'Hapus' }).click();
  await expect(page.getByText('Belum ada rekening.', { exact: true })).toBeVisible();

  // A price type typed as grosir2 is stored as GROSIR2.
  await page.getByRole('button', { name: 'Tambah tipe harga' }).click();
  await page.getByRole('textbox', { name: 'Kode' }).fill('grosir2');
  await page.getByRole('textbox', { name: 'Nama', exact: true }).fill('Grosir Besar');
  await page.getByRole('button', { name: 'Simpan', exact: true }).click();
  await expect(page.getByText('Grosir Besar (GROSIR2)', { exact: true })).toBeVisible();
  await expect(page.getByTestId('tipe-GROSIR2').getByText('— · dipakai 0 barang')).toBeVisible();

  // Behind the screen's back a product gets a special price of that type.
  const a = api(qiro, toko);
  const produk = (await a.call('GET', '/api/mobile/products')).body;
  const kode = produk.products[0].kode;
  expect((await a.call('PUT', `/api/mobile/products/${encodeURIComponent(kode)}`, { prices: [{ kode_tipe: 'GROSIR2', harga: 1000 }] })).status).toBe(200);
  await page.getByRole('button', { name: 'Hapus tipe harga GROSIR2' }).click();
  await expect(page.getByText('Grosir Besar tidak dipakai barang mana pun.')).toBeVisible();
  await page.getByRole('button', { name: 'Lanjut' }).click();
  await toast(page, 'Tipe harga GROSIR2 sekarang dipakai 1 barang. Ketik ulang kodenya untuk menghapus.');
  await expect(page.getByTestId('tipe-GROSIR2').getByText('— · dipakai 1 barang')).toBeVisible();
  await page.getByRole('button', { name: 'Hapus tipe harga GROSIR2' }).click();
  await expect(page.getByText('1 barang punya harga khusus tipe ini — ikut terhapus. Anda akan diminta mengetik ulang kodenya.')).toBeVisible();
  await page.getByRole('button', { name: 'Lanjut' }).click();
  const paksa = page.getByRole('dialog', { name: 'Hapus tipe harga yang masih dipakai?' });
  await expect(paksa.getByText('Harga khusus 1 barang untuk tipe ini akan dihapus. Ketik ulang kode tipe.')).toBeVisible();
  await paksa.getByRole('textbox').fill('GROSIR2');
  await paksa.getByRole('button', { name: 'Hapus' }).click();
  await expect(page.getByTestId('tipe-GROSIR2')).toHaveCount(0);
  const hapus = (await requests(qiro, { path: '/api/mobile/settings/payment', method: 'POST' })).map((r) => r.body as any).filter((b) => b?.intent === 'delete_price_type');
  expect(hapus.map((b) => [b.force ?? false, b.confirm ?? null])).toEqual([[false, null], [true, 'GROSIR2']]);

  for (const b of [
    { intent: 'add_method', nama: 'QRIS' },
    { intent: 'add_account', bank: 'BCA', norek: '8800123456', nama: 'Budi Santoso', kode: '' },
    { intent: 'add_price_type', kode: 'GROSIR', nama: 'Grosir', keterangan: 'Pembelian partai' },
  ])
    expect((await a.call('POST', '/api/mobile/settings/payment', b)).status).toBe(200);
  await potret(page, 'pengaturan-pembayaran', 'layar-pengaturan-pembayaran');
});

test('devices: this device is marked, a device that queued sales since the list was read needs its label retyped; the lock saves', async ({ page, qiro }) => {
  test.setTimeout(120_000);
  const toko = await tokoBaru(qiro);
  await kasirLain(qiro, toko, 'tablet-1', 'Tablet Depan');
  const lain = await kasirLain(qiro, toko, 'hp-2', '');
  await simpanSesi(page, qiro, toko, toko.pemilik);
  await buka(page, qiro, '/settings-devices');
  // This browser claims its own seat with its first synchronisation, as every signed-in till does.
  await expect
    .poll(async () => (await requests(qiro, { path: '/api/mobile/pos/device/claim' })).some((r) => r.headers['x-store-id'] === toko.storeId && !['tablet-1', 'hp-2'].includes(r.headers['x-device-id'] ?? '') && r.status === 200), { timeout: 30_000 })
    .toBe(true);
  await page.reload();
  await expect(page.getByTestId('layar-pengaturan-perangkat')).toBeVisible();
  await expect(page.getByTestId('perangkat-tablet-1').getByText('#1 · Tablet Depan')).toBeVisible();
  await expect(page.getByTestId('perangkat-hp-2').getByText('#2 · android')).toBeVisible();
  // Its own seat carries the badge and no release.
  const sendiri = page.locator('[data-testid^="perangkat-"]', { has: page.getByText('Perangkat ini', { exact: true }) });
  await expect(sendiri).toHaveCount(1, { timeout: 20_000 });
  await expect(sendiri.getByRole('button', { name: /^Lepas kursi/ })).toHaveCount(0);

  // A device without queued sales goes after one question.
  await page.getByRole('button', { name: 'Lepas kursi #1 · Tablet Depan' }).click();
  await expect(page.getByText('Tablet Depan tidak bisa membuka kasir sampai mengklaim kursi lagi.')).toBeVisible();
  await page.getByRole('button', { name: 'Lanjut' }).click();
  await expect(page.getByTestId('perangkat-tablet-1')).toHaveCount(0);

  // hp-2 queues two sales after the list was read: refused with the count, read again, then the retype.
  await lain.call('POST', '/api/mobile/pos/device/heartbeat', { pendingCount: 2 });
  await page.getByRole('button', { name: 'Lepas kursi #2 · android' }).click();
  await page.getByRole('button', { name: 'Lanjut' }).click();
  await toast(page, 'Perangkat ini sekarang punya 2 transaksi yang belum terkirim. Ketik ulang labelnya untuk melepas.');
  await expect(page.getByTestId('perangkat-hp-2').getByText('2 antre')).toBeVisible();
  await page.getByRole('button', { name: 'Lepas kursi #2 · android' }).click();
  await expect(page.getByText('2 transaksi di perangkat itu BELUM terkirim — bisa hilang. Anda akan diminta mengetik ulang labelnya.')).toBeVisible();
  await page.getByRole('button', { name: 'Lanjut' }).click();
  const retype = page.getByRole('dialog', { name: 'Lepas perangkat yang masih punya antrean?' });
  await retype.getByRole('textbox').fill('hp-2');
  await retype.getByRole('button', { name: 'Lepas' }).click();
  await expect(page.getByTestId('perangkat-hp-2')).toHaveCount(0);

  await page.getByRole('switch', { name: 'Kunci perangkat' }).click();
  await expect(page.getByText('Kursi kasir hanya berpindah lewat "Lepas kursi" di layar ini.')).toBeVisible();
  expect((await api(qiro, toko).call('GET', '/api/mobile/settings/devices')).body.lockEnabled).toBe(true);

  await potret(page, 'pengaturan-perangkat', 'layar-pengaturan-perangkat');
});

test('cash drawer: "5+" open sessions ask before switching off, the menu entry goes and comes back at once; none counted switches at once; no count always asks', async ({ page, qiro }) => {
  test.setTimeout(150_000);
  const toko = await tokoBaru(qiro);
  for (let i = 1; i <= 7; i++) {
    const t = await kasirLain(qiro, toko, `laci-${i}`, `Kasir ${i}`);
    expect((await t.call('POST', '/api/mobile/kas', { intent: 'buka', modalAwal: 100000 })).status).toBe(200);
  }
  await simpanSesi(page, qiro, toko, toko.pemilik);
  await buka(page, qiro, '/settings-laci');
  await expect(page.getByTestId('layar-pengaturan-laci')).toBeVisible();
  await expect(page.getByTestId('laci-sesi-info')).toHaveText('5+ sesi laci sedang terbuka. Mematikan fitur ini tidak menutupnya.');
  await potret(page, 'pengaturan-laci', 'layar-pengaturan-laci');

  const sakelar = page.getByRole('switch', { name: 'Laci Kasir aktif' });
  await sakelar.click();
  await expect(page.getByText('Matikan Laci Kasir?', { exact: true })).toBeVisible();
  await expect(
    page.getByText(
      'Masih ada 5+ sesi laci yang terbuka. Mematikan hanya menyembunyikan menunya — sesi tetap terbuka dan belum dihitung selisihnya; transaksi dan riwayat tidak dihapus.',
      { exact: true },
    ),
  ).toBeVisible();
  await page.getByRole('button', { name: 'Ya, matikan' }).click();
  await toast(page, 'Tersimpan');
  await expect(page.getByTestId('laci-sesi-terbuka')).toBeVisible();
  await expect(page.getByText('Menu Laci Kasir disembunyikan. Transaksi tetap berjalan seperti biasa — uangnya hanya tidak terhitung di sesi laci.')).toBeVisible();
  // The drawer entry of the selling module went without a reload.
  await keRute(page, '/(app)/module?m=pos');
  await expect.poll(() => idDenganAwalan(page, 'baris-')).not.toContain('kas');
  await keRute(page, '/(app)/settings-laci');
  await page.getByRole('switch', { name: 'Laci Kasir aktif' }).click();
  await toast(page, 'Tersimpan');
  await expect(page.getByRole('button', { name: 'Buka Buka Laci Kasir' })).toBeVisible();
  await keRute(page, '/(app)/module?m=pos');
  await expect.poll(() => idDenganAwalan(page, 'baris-')).toContain('kas');

  // Another store with no open session: off at once. Its answer without a count: always asked.
  const kosong = await tokoBaru(qiro);
  const ctx = await page.context().browser()!.newContext();
  const p2 = await ctx.newPage();
  await simpanSesi(p2, qiro, kosong, kosong.pemilik);
  await buka(p2, qiro, '/settings-laci');
  await p2.getByRole('switch', { name: 'Laci Kasir aktif' }).click();
  await expect(p2.getByText('Tersimpan', { exact: true }).first()).toBeVisible();
  await expect(p2.getByText('Matikan Laci Kasir?', { exact: true })).toHaveCount(0);
  expect((await api(qiro, kosong).call('GET', '/api/mobile/settings/devices')).body.cashDrawerEnabled).toBe(false);
  await api(qiro, kosong).call('POST', '/api/mobile/settings/devices', { intent: 'toggle-cash-drawer', enabled: true });
  await p2.route('**/api/mobile/settings/devices', async (route) => {
    const r = await route.fetch();
    const { sesiLaciTerbuka: _hilang, ...tanpa } = await r.json();
    await route.fulfill({ response: r, json: tanpa });
  });
  await p2.reload();
  await p2.getByRole('switch', { name: 'Laci Kasir aktif' }).click();
  await expect(
    p2.getByText('Server belum melaporkan sesi laci yang terbuka, jadi sesi yang masih berjalan tidak dapat diperiksa.', { exact: false }),
  ).toBeVisible();
  await ctx.close();
});

test('selling modes: goods cannot go while services are off and the switch stays on; loyalty caps the discount at 100 and sends the amount without leading zeros', async ({ page, qiro }) => {
  test.setTimeout(150_000);
  const toko = await tokoBaru(qiro);
  await simpanSesi(page, qiro, toko, toko.pemilik);
  await buka(page, qiro, '/settings-layanan');
  await expect(page.getByTestId('layar-pengaturan-layanan')).toBeVisible();
  await expect(page.getByRole('button', { name: 'Buka Laci Kasir' })).toBeVisible();
  await expect(page.getByText('Aktif — sesi laci & rekonsiliasi kas', { exact: true })).toBeVisible();
  await expect(page.getByText('Tidak dipakai — mode pesanan, daftar meja & area', { exact: true })).toBeVisible();
  const barang = page.getByRole('switch', { name: 'Jual barang' });
  await expect(barang).toBeChecked();
  await barang.click();
  await toast(page, 'Toko tidak boleh mematikan barang dan jasa sekaligus.');
  await expect(barang).toBeChecked();
  await potret(page, 'pengaturan-layanan', 'layar-pengaturan-layanan');

  await keRute(page, '/(app)/settings-loyalitas');
  await expect(page.getByTestId('layar-pengaturan-loyalitas')).toBeVisible();
  const simpan = page.getByTestId('loyalitas-simpan');
  await expect(simpan).toBeDisabled();
  await page.getByRole('switch', { name: 'Aktifkan program' }).click();
  await page.getByRole('textbox', { name: 'ATAU minimal total belanja (Rp)' }).fill('001000000');
  await expect(page.getByRole('textbox', { name: 'ATAU minimal total belanja (Rp)' })).toHaveValue('1.000.000');
  const diskon = page.getByRole('textbox', { name: 'Diskon yang ditawarkan (%)' });
  await diskon.fill('150');
  await expect(diskon).toHaveValue('100');
  await simpan.click();
  await toast(page, 'Aturan loyalitas disimpan.');
  const put = (await requests(qiro, { path: '/api/mobile/loyalitas', method: 'PUT' })).at(-1)!;
  expect(put.body).toMatchObject({ aktif: true, ambangTransaksi: 0, ambangNominal: '1000000', diskonPersen: 100 });
  await expect(simpan).toBeDisabled();
  await potret(page, 'pengaturan-loyalitas', 'layar-pengaturan-loyalitas');

});

test('table service: bulk add skips a taken name, percentages read strictly and refused above 100 by the server, a station name being typed survives a re-read', async ({ page, qiro }) => {
  test.setTimeout(150_000);
  const toko = await tokoBaru(qiro, { settings: { resto: { serviceChargePersen: 5, pajakPersen: 10, pembulatanKelipatan: 100 } } });
  const a = api(qiro, toko);
  expect((await a.call('POST', '/api/mobile/settings/layanan-meja', { intent: 'tambah-massal', awalan: 'Meja', dari: 3, sampai: 3 })).status).toBe(200);
  expect((await a.call('POST', '/api/mobile/settings/layanan-meja', { intent: 'simpan-stasiun', nama: 'Dapur', aktif: true, bawaan: true })).status).toBe(200);
  await simpanSesi(page, qiro, toko, toko.pemilik);
  await buka(page, qiro, '/settings-layanan-meja');
  await expect(page.getByTestId('layar-pengaturan-layanan-meja')).toBeVisible();
  await expect(page.getByTestId('mode-OFF').getByText('Dipakai').first()).toBeVisible();

  // Tables 1 to 10 where "Meja 3" exists.
  await page.getByRole('button', { name: 'Tambah meja sekaligus' }).click();
  await toast(page, '9 meja ditambahkan, 1 sudah ada');
  await expect(page.getByTestId('meja-Meja 10')).toBeVisible();

  // The bill: "5,5,5" is refused on the page and sends nothing; "5,5" goes as 5.5; a PBJT of 150 is the server's to refuse.
  const service = page.getByRole('textbox', { name: 'Service charge' });
  await expect(service).toHaveValue('5');
  const sebelum = (await requests(qiro, { path: '/api/mobile/settings/layanan-meja', method: 'POST' })).length;
  await service.fill('5,5,5');
  await page.getByTestId('simpan-tagihan-meja').click();
  await expect(page.getByTestId('galat-tagihan-meja')).toHaveText('Persen harus berupa angka.');
  expect((await requests(qiro, { path: '/api/mobile/settings/layanan-meja', method: 'POST' })).length).toBe(sebelum);
  await service.fill('5,5');
  const pajak = page.getByRole('textbox', { name: 'PBJT (pajak restoran)' });
  // Above 100 never leaves the page; a refusal by the server shows its message under the button.
  await pajak.fill('150');
  await page.getByTestId('simpan-tagihan-meja').click();
  await expect(page.getByTestId('galat-tagihan-meja')).toHaveText('Persen harus berupa angka.');
  expect((await requests(qiro, { path: '/api/mobile/settings/layanan-meja', method: 'POST' })).length).toBe(sebelum);
  await pajak.fill('11');
  await addFault(qiro, { method: 'POST', path: '/api/mobile/settings/layanan-meja', mode: 'status', status: 400, message: 'PBJT harus 0-100%.', times: 1 });
  await page.getByTestId('simpan-tagihan-meja').click();
  await expect(page.getByTestId('galat-tagihan-meja')).toHaveText('PBJT harus 0-100%.');
  await page.getByTestId('simpan-tagihan-meja').click();
  await toast(page, 'Tagihan meja tersimpan');
  const resto = (await requests(qiro, { path: '/api/mobile/settings/layanan-meja', method: 'POST' })).map((r) => r.body as any).filter((b) => b?.intent === 'set-resto');
  expect(resto.at(-1)).toMatchObject({ serviceChargePersen: 5.5, pajakRestoPersen: 11, pajakRestoAktif: true, pembulatanKelipatan: 100 });
  await expect(service).toHaveValue('5,5');

  // A station name being typed survives the re-read and is saved when editing ends.
  const nama = page.getByRole('textbox', { name: 'Nama stasiun Dapur' });
  await nama.fill('Dapur Utama');
  const baca = async () => (await requests(qiro, { path: '/api/mobile/settings/layanan-meja', method: 'GET' })).filter((r) => r.status === 200).length;
  const dibaca = await baca();
  await page.evaluate(() => (window as any).__kovraAkar.queryClient.invalidateQueries({ queryKey: ['settings-layanan-meja'] }));
  await expect.poll(baca).toBeGreaterThan(dibaca);
  await expect(nama).toHaveValue('Dapur Utama');
  await nama.press('Enter');
  await expect(page.getByRole('textbox', { name: 'Nama stasiun Dapur Utama' })).toBeVisible();
  expect((await a.call('GET', '/api/mobile/settings/layanan-meja')).body.dapur.stasiun[0].nama).toBe('Dapur Utama');

  // Choosing a mode.
  await page.getByTestId('mode-MEJA').click();
  await expect(page.getByTestId('mode-MEJA').getByText('Dipakai').first()).toBeVisible();
  await potret(page, 'pengaturan-layanan-meja', 'layar-pengaturan-layanan-meja');
});

test('services and field sales: selling services opens the policy and schemes, the radius button waits for a new value, the talent share caps at 100; field sales held by consigned stock, then switched off', async ({ page, qiro }) => {
  test.setTimeout(150_000);
  const toko = await tokoBaru(qiro);
  await simpanSesi(page, qiro, toko, toko.pemilik);
  await buka(page, qiro, '/settings-layanan-jasa');
  await expect(page.getByTestId('layar-pengaturan-layanan-jasa')).toBeVisible();
  await expect(page.getByText('Nyalakan Jual jasa untuk mengatur kebijakan lokasi check-in dan skema fee talent.')).toBeVisible();
  await page.getByRole('switch', { name: 'Jual jasa' }).click();
  await toast(page, 'Tersimpan');
  await expect(page.getByText('Menu Layanan Jasa dan Preset Layanan aktif.')).toBeVisible();
  await expect(page.getByTestId('kebijakan-RECORD').getByText('Dipakai').first()).toBeVisible();

  const radius = page.getByRole('textbox', { name: 'Radius bawaan (meter)' });
  const simpanRadius = page.getByRole('button', { name: 'Simpan radius' });
  await expect(radius).toHaveValue('200');
  await expect(simpanRadius).toBeDisabled();
  await radius.fill('350');
  await expect(simpanRadius).toBeEnabled();
  await simpanRadius.click();
  await toast(page, 'Tersimpan');
  await expect(simpanRadius).toBeDisabled();
  await page.getByTestId('kebijakan-ENFORCE').click();
  await expect(page.getByTestId('kebijakan-ENFORCE').getByText('Dipakai').first()).toBeVisible();
  const kebijakan = (await requests(qiro, { path: '/api/mobile/settings/layanan-jasa', method: 'POST' })).map((r) => r.body as any).at(-1);
  expect(kebijakan).toEqual({ intent: 'set-kebijakan', mode: 'ENFORCE', defaultRadiusM: 350 });

  const persen = page.getByRole('textbox', { name: 'Persen talent (%)' });
  await expect(persen).toHaveValue('40');
  await persen.fill('150');
  await expect(persen).toHaveValue('100');
  await persen.fill('35');
  await page.getByTestId('simpan-skema').click();
  await toast(page, 'Tersimpan');
  await expect(page.getByText('Bagi hasil 35% (bruto)', { exact: true })).toBeVisible();
  await potret(page, 'pengaturan-layanan-jasa', 'layar-pengaturan-layanan-jasa');
  await page.getByRole('button', { name: 'Hapus skema Bawaan toko' }).click();
  await toast(page, 'Baris skema dihapus. Fee yang sudah lahir tidak berubah.');
  await expect(page.getByText('Belum ada skema — fee tidak lahir sampai skema diatur.')).toBeVisible();

  await keRute(page, '/(app)/settings-layanan-sales');
  await expect(page.getByTestId('layar-pengaturan-layanan-sales')).toBeVisible();
  const lapangan = page.getByRole('switch', { name: 'Penjualan lapangan (salesman keliling)' });
  await expect(lapangan).toBeChecked();
  // A salesman given stock after the screen was read: the server refuses with its reason and the switch stays on;
  // read again, the switch is held with that reason as its hint and the summary line.
  const titip = async (qty: number) => {
    const r = await fetch(`${qiro.url}/api/_test/consigned-stock`, {
      method: 'POST',
      headers: { 'content-type': 'application/json' },
      body: JSON.stringify({ storeId: toko.storeId, email: toko.staf.email, items: [{ kode: 'TITIP-1', qty, harga: 1000 }] }),
    });
    expect(r.status).toBe(200);
  };
  const alasan = 'Masih ada stok titipan di 1 salesman. Tarik kembali stoknya sebelum mematikan penjualan lapangan.';
  await titip(2);
  await lapangan.click();
  await toast(page, alasan);
  await expect(lapangan).toBeChecked();
  await keRute(page, '/(app)/settings-layanan');
  await keRute(page, '/(app)/settings-layanan-sales');
  await expect(page.getByText('Stok titipan: 1 item di 1 salesman · Nota lapangan belum lunas: 0', { exact: true })).toBeVisible();
  await expect(lapangan).toBeDisabled();
  await expect(lapangan).toBeChecked();
  await titip(0);
  await keRute(page, '/(app)/settings-layanan');
  await keRute(page, '/(app)/settings-layanan-sales');
  await expect(page.getByText('Mematikan menyembunyikan mode Sales, Monitoring Sales, dan Stok Sales. Data lama tetap tersimpan.')).toBeVisible();
  await expect(lapangan).toBeEnabled();
  await lapangan.click();
  await toast(page, 'Tersimpan');
  await expect(page.getByText('Menyalakan membuka mode Sales, Monitoring Sales, dan Stok Sales untuk pemilik dan salesman.')).toBeVisible();
  // The owner keeps the store (only a field-sales account is shut out) and loses the field-sales mode at once.
  await expect.poll(() => page.evaluate(() => (window as any).__kovraAkar.useModeStore?.getState?.().capabilities?.availableModes ?? null)).toEqual(['KASIR']);
  await expect(page.getByTestId('layar-pengaturan-layanan-sales')).toBeVisible();
  await potret(page, 'pengaturan-layanan-sales', 'layar-pengaturan-layanan-sales');
});
