// Selling at the counter in Chromium, on the demo store a new user gets: scanning by keyboard wedge, quick
// entry, a weighed product, a product with menu options, a discount behind its right, paying with F9 (twice,
// one sale), the sale reaching the stand-in once (also made offline), the history, and a refused sale.
import { test as dasar, expect } from './fixtures';
import type { Page } from '@playwright/test';
import { addFault, clearFaults, seedQiro, setRights, startQiro, stopQiro, type Qiro } from '../lib/qiro';
import { bukaUjiDb, nilai } from './uji';
import { antrean, bukaHalaman, jualPas, keranjang, masukApi, pasangSesi, penjualan, tungguKatalog, type Sesi } from '../lib/jual';

const test = dasar.extend<{}, { demo: { q: Qiro; pemilik: Sesi; katalog: any[] } }>({
  demo: [
    async ({}, use) => {
      const q = await startQiro({ seedDemo: true });
      const pemilik = await masukApi(q, q.demo!.email, q.demo!.password);
      const r = await fetch(`${q.url}/api/mobile/pos/sync?qtyDesimal=1`, { headers: { authorization: `Bearer ${pemilik.token}`, 'x-store-id': pemilik.storeId } });
      const katalog = (await r.json()).products;
      await use({ q, pemilik, katalog });
      await stopQiro(q);
    },
    { scope: 'worker' },
  ],
});

const cariProduk = (katalog: any[], f: (p: any) => boolean) => {
  const p = katalog.find(f);
  if (!p) throw new Error('no such product in the demo catalogue');
  return p;
};

async function bukaKasir(page: Page, q: Qiro, s: Sesi) {
  await page.setViewportSize({ width: 1280, height: 860 });
  await pasangSesi(page, s);
  await bukaHalaman(page, q, '/kasir');
  await tungguKatalog(page, 1);
  await expect(page.getByTestId('layar-kasir')).toBeVisible();
  await expect(page.locator('[data-testid^="produk-"]').first()).toBeVisible({ timeout: 30_000 });
}

const toast = (page: Page) => page.getByTestId('toast-pesan');

/**
 * A scanner's burst outside any field: its keys dispatched in the page back to back, as a scanner's arrive. Typed
 * from here, a busy machine can stretch the gaps between keys past a person's pace, and the burst is rightly taken
 * for typing (the shell's test sends real key events).
 */
/**
 * F4 once the line is in the cart: F4 does nothing on an empty cart or before the till's rights are read, which a
 * busy machine can leave for a moment after the tap; the key is pressed again only while the payment is not up.
 */
async function keBayar(page: Page, kode: string) {
  await expect.poll(async () => (await keranjang(page)).map((l) => l.kode)).toEqual([kode]);
  const bayar = page.getByTestId('layar-pembayaran');
  await expect(async () => {
    if (!(await bayar.isVisible())) await page.keyboard.press('F4');
    await expect(bayar).toBeVisible({ timeout: 2_000 });
  }).toPass({ timeout: 20_000 });
}

async function semburPindai(page: Page, kode: string) {
  await page.evaluate((k) => {
    const sasaran = document.activeElement ?? document.body;
    for (const key of [...k, 'Enter']) sasaran.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true }));
  }, kode);
}

test('a counter sale on the demo store: wedge scans, quick entry, weight, options, discount; F9 twice records one sale', async ({ page, demo }) => {
  test.setTimeout(120_000);
  const { q, pemilik, katalog } = demo;
  const roti = cariProduk(katalog, (p) => p.kode === 'BRG003');
  const polos = cariProduk(katalog, (p) => p.kode > 'BRG010' && p.skalaQty === 1 && (!p.units || p.units.length === 0) && p.sisa >= 5 && p.barcode);
  const mi = cariProduk(katalog, (p) => p.kode === 'BRG006');
  await bukaKasir(page, q, pemilik);
  await tungguKatalog(page, 300);

  // A scanner types its digits fast and ends with Enter, into the search field that holds the focus.
  await expect(page.getByTestId('cari-kasir')).toBeFocused();
  await page.keyboard.type(roti.barcode, { delay: 4 });
  await page.keyboard.press('Enter');
  await expect(toast(page)).toHaveText(`"${roti.nama}" masuk keranjang`);
  // ... and wherever the focus happens to be.
  await page.getByText('Kasir', { exact: true }).first().click();
  await semburPindai(page, roti.barcode);
  await expect.poll(async () => (await keranjang(page)).find((l) => l.kode === 'BRG003')?.qty).toBe(2);
  await expect(page.getByTestId('cari-kasir')).toHaveValue('');

  // Quick entry: a quantity before the code; a product with sales units asks for the unit and adds one.
  await page.getByTestId('cari-kasir').fill(`3*${polos.barcode}`);
  await page.getByTestId('cari-kasir').press('Enter');
  await expect.poll(async () => (await keranjang(page)).find((l) => l.kode === polos.kode)?.qty).toBe(3);
  await page.getByTestId('cari-kasir').fill(`12X ${mi.barcode}`);
  await page.getByTestId('cari-kasir').press('Enter');
  await expect(page.getByTestId('sheet-satuan')).toBeVisible();
  await page.getByTestId('satuan-dus').click();
  await expect.poll(async () => (await keranjang(page)).filter((l) => l.kode === 'BRG006').map((l) => [l.unitName, l.qty])).toEqual([['dus', 1]]);
  await expect(toast(page)).toHaveText(`"${mi.nama}" (dus) masuk keranjang`);

  // A weighed product: one kilo, then 1,5 typed into the quantity field.
  await page.getByTestId('cari-kasir').fill('gula pasir');
  await page.getByTestId('produk-BRG005').click();
  await page.getByTestId('qty-BRG005').fill('1,5');
  await page.getByTestId('qty-BRG005').press('Tab');
  await expect(page.getByTestId('jumlah-BRG005')).toHaveText('Rp 24.000'.replace(' ', '\u00a0'));

  // A product with menu options: the required group first, then a linked extra.
  await page.getByTestId('cari-kasir').fill('kopi susu');
  await page.getByTestId('produk-BRG001').click();
  await expect(page.getByTestId('sheet-opsi')).toBeVisible();
  await page.getByTestId('opsi-tambah').click();
  await expect(page.getByTestId('opsi-galat')).toHaveText('Kopi Susu Gula Aren: pilih level gula dulu.');
  await page.getByTestId('opsi-gula-kurang').click();
  await page.getByTestId('opsi-shot').click();
  await expect(page.getByTestId('opsi-tambah')).toHaveText('Tambah ke keranjang · 23.000');
  await page.getByTestId('opsi-tambah').click();
  await expect.poll(async () => (await keranjang(page)).find((l) => l.kode === 'BRG001')?.opsiKey).toBe('gula-kurang,shot');

  // The owner may discount the bill.
  await page.getByRole('radio', { name: 'Diskon nota 10 persen' }).click();
  const c = await page.evaluate(() => (window as any).__kovraAkar.useCartStore.getState().totals());
  expect(c.totalDiskon).toBe(Math.round(c.subtotal / 10));

  // F4 to payment; Enter on the empty amount pays exactly; F9 twice in a row makes one sale.
  await page.keyboard.press('F4');
  await expect(page.getByTestId('layar-pembayaran')).toBeVisible();
  await expect(page.getByLabel('Jumlah bayar')).toBeFocused();
  await page.keyboard.press('Enter');
  await expect(page.getByLabel('Jumlah bayar')).toHaveValue(c.grandTotal.toLocaleString('id-ID'));
  await page.keyboard.press('F9');
  await page.keyboard.press('F9');
  await expect(page.getByTestId('dialog-sukses')).toBeVisible();
  const nota = (await page.getByTestId('sukses-nota').textContent())!;
  expect(nota).toMatch(/^T\d{4}\d{5}$/);
  // This page's own queue: F9 twice made one sale. (The stand-in's list is shared with the other tests' pages.)
  expect((await antrean(page)).map((r) => r.nota)).toEqual([nota]);
  await expect.poll(() => keranjang(page)).toEqual([]);
  // Behind the dialog the screen still shows the sale just paid, not the cart the store now holds (empty).
  const layar = page.getByTestId('layar-pembayaran');
  await expect(layar.getByText('Belum ada item')).toHaveCount(0);
  await expect(layar.getByText('Keranjang kosong')).toHaveCount(0);
  await expect(layar.getByTestId('cart-total')).toContainText(c.grandTotal.toLocaleString('id-ID'));

  // The queue sends it once; the stand-in holds exactly what the cart charged.
  const milikNota = async () => (await penjualan(q)).filter((s) => s.clientNota === nota);
  await expect.poll(async () => (await milikNota()).length, { timeout: 20_000 }).toBe(1);
  const [jual] = await milikNota();
  expect(jual.total).toBe(c.grandTotal);
  const baris = jual.payload.items.map((i: any) => [i.kode, i.jumlah, i.unit_name ?? null]);
  expect(baris).toEqual(
    expect.arrayContaining([
      ['BRG003', 2, null],
      [polos.kode, 3, null],
      ['BRG006', 1, 'dus'],
      ['BRG005', '1.5', null],
      ['BRG001', 1, null],
      ['OPS001', 1, null],
    ]),
  );
  expect(jual.payload).toMatchObject({ discountPercent: 10, paymentMethod: 'TUNAI', paymentAmount: c.grandTotal });

  // Enter closes the dialog and returns to the cashier; the history lists the sale once, by the server's number.
  await page.keyboard.press('Enter');
  await expect(page.getByTestId('layar-kasir')).toBeVisible();
  await expect.poll(async () => (await antrean(page)).find((r) => r.nota === nota)?.status).toBe('SYNCED');
  await page.evaluate(() => (window as any).__kovraAkar.router.navigate('/(app)/history'));
  await expect(page.getByTestId('layar-riwayat')).toBeVisible();
  await expect(page.getByText(jual.nota, { exact: true })).toHaveCount(1);
});

test('QRIS: the store picture, paid exactly, no change; recorded as QRIS', async ({ page, demo }) => {
  const { q, pemilik } = demo;
  await bukaKasir(page, q, pemilik);
  await page.getByTestId('cari-kasir').fill('roti bakar');
  await page.getByTestId('produk-BRG003').click();
  await page.getByTestId('lanjut-bayar').click();
  await page.getByTestId('metode-QRIS').click();
  await expect(page.getByTestId('qris-toko')).toBeVisible();
  await expect(page.getByText('QRIS Toko Demo')).toBeVisible();
  await expect(page.getByText('Dibayar pas · QRIS')).toBeVisible();
  await expect(page.getByTestId('kembalian')).toHaveCount(0);
  await page.getByTestId('bayar-simpan').click();
  await expect(page.getByTestId('dialog-sukses')).toBeVisible();
  const nota = (await page.getByTestId('sukses-nota').textContent())!;
  const milikNota = async () => (await penjualan(q)).filter((s) => s.clientNota === nota);
  await expect.poll(async () => (await milikNota()).length, { timeout: 20_000 }).toBe(1);
  const [jual] = await milikNota();
  expect(jual.payload).toMatchObject({ paymentMethod: 'QRIS', paymentAmount: 15000, items: [{ kode: 'BRG003', jumlah: 1 }] });
});

test('a new search shows its results from the top, wherever the last results were', async ({ page, demo }) => {
  const { q, pemilik, katalog } = demo;
  await bukaKasir(page, q, pemilik);
  const semua = () => page.evaluate(async () => (await (window as any).__kovraAkar.db.searchProducts('', 'all', 2000, 0)).map((p: any) => p.kode));
  const urut: string[] = await semua();
  expect(urut.length).toBeGreaterThan(100);
  // A product near the end of the whole list found by its code, then the search cleared: the list must
  // not stay on (or jump to) that product.
  const jauh = urut[urut.length - 30]!;
  expect(katalog.some((p) => p.kode === jauh)).toBe(true);
  const cari = page.getByTestId('cari-kasir');
  await cari.fill(jauh);
  await expect(page.locator('[data-testid^="produk-"]')).toHaveCount(1);
  await cari.fill('');
  await expect(page.getByTestId(`produk-${urut[0]}`)).toBeInViewport();
  await expect(page.getByTestId(`produk-${jauh}`)).not.toBeInViewport();
  // Scrolled far down by hand, a new word starts at its own top as well.
  await page.mouse.move(300, 500);
  for (let i = 0; i < 8; i++) await page.mouse.wheel(0, 1500);
  await expect(page.getByTestId(`produk-${urut[0]}`)).not.toBeInViewport();
  const kata = 'a';
  const pertama = await page.evaluate(async (w) => (await (window as any).__kovraAkar.db.searchProducts(w, 'all', 20, 0))[0].kode, kata);
  await cari.fill(kata);
  await expect(page.getByTestId(`produk-${pertama}`)).toBeInViewport();
});

test('by keyboard alone: F3, quick entry with Tab, a menu option chosen by keys, Escape, F8, and two sales in a row', async ({ page, demo }) => {
  const { q, pemilik, katalog } = demo;
  const roti = cariProduk(katalog, (p) => p.kode === 'BRG003');
  await bukaKasir(page, q, pemilik);
  await tungguKatalog(page, 300);
  const kode = () => keranjang(page).then((k) => k.map((l) => [l.kode, l.qty]));
  // Away from the field, F3 brings the focus back to the search.
  await page.getByText('Kasir', { exact: true }).first().click();
  await expect(page.getByTestId('cari-kasir')).not.toBeFocused();
  await page.keyboard.press('F3');
  await expect(page.getByTestId('cari-kasir')).toBeFocused();
  // Tab adds what was typed and keeps the focus in the field for the next entry.
  await page.keyboard.type(`2*${roti.barcode}`, { delay: 20 });
  await page.keyboard.press('Tab');
  await expect.poll(kode).toEqual([['BRG003', 2]]);
  await expect(page.getByTestId('cari-kasir')).toBeFocused();
  await expect(page.getByTestId('cari-kasir')).toHaveValue('');
  // The drink by its code: the options sheet takes the keys; Escape closes it without adding.
  await page.keyboard.type('BRG001', { delay: 20 });
  await page.keyboard.press('Enter');
  await expect(page.getByTestId('sheet-opsi')).toBeVisible();
  await page.keyboard.press('Escape');
  await expect(page.getByTestId('sheet-opsi')).toHaveCount(0);
  await expect.poll(kode).toEqual([['BRG003', 2]]);
  await page.getByTestId('cari-kasir').focus();
  await page.keyboard.type('BRG001', { delay: 20 });
  await page.keyboard.press('Enter');
  await expect(page.getByTestId('sheet-opsi')).toBeVisible();
  // Tab walks to the option; Space chooses it; Tab on to the add button; Enter adds. A pick-one group's choices
  // are radios, a pick-several group's are checkboxes (Space toggles them the same way).
  const tabKe = async (id: string) => {
    for (let i = 0; i < 12 && !(await page.getByTestId(id).evaluate((e) => e === document.activeElement)); i++) await page.keyboard.press('Tab');
    await expect(page.getByTestId(id)).toBeFocused();
  };
  await expect(page.getByTestId('opsi-gula-kurang')).toHaveAttribute('role', 'radio');
  await tabKe('opsi-gula-kurang');
  await page.keyboard.press('Space');
  await expect(page.getByTestId('opsi-gula-kurang')).toHaveAttribute('aria-checked', 'true');
  await expect(page.getByTestId('opsi-shot')).toHaveAttribute('role', 'checkbox');
  await tabKe('opsi-shot');
  await page.keyboard.press('Space');
  await expect(page.getByTestId('opsi-shot')).toHaveAttribute('aria-checked', 'true');
  await page.keyboard.press('Space');
  await expect(page.getByTestId('opsi-shot')).toHaveAttribute('aria-checked', 'false');
  await page.keyboard.press('Space');
  await tabKe('opsi-tambah');
  await page.keyboard.press('Enter');
  await expect.poll(() => keranjang(page).then((k) => k.find((l) => l.kode === 'BRG001')?.opsiKey)).toBe('gula-kurang,shot');
  await expect(page.getByTestId('sheet-opsi')).toHaveCount(0);
  // F8 takes the last line off.
  await page.keyboard.press('F8');
  await expect.poll(kode).toEqual([['BRG003', 2]]);
  await expect(toast(page)).toHaveText('"Kopi Susu Gula Aren" dihapus dari keranjang');
  // Two sales in a row: F4, Enter (exact), F9, Enter; the amount field has the keys each time.
  for (let n = 0; n < 2; n++) {
    if (n) {
      await expect(page.getByTestId('cari-kasir')).toBeFocused();
      await page.keyboard.type(roti.barcode, { delay: 4 });
      await page.keyboard.press('Enter');
      await expect.poll(kode).toEqual([['BRG003', 1]]);
    }
    await page.keyboard.press('F4');
    await expect(page.getByLabel('Jumlah bayar')).toBeFocused();
    await page.keyboard.press('Enter');
    await page.keyboard.press('F9');
    await expect(page.getByTestId('dialog-sukses')).toBeVisible();
    // The keys are on "Selesai" (not on "Cetak Nota", where Enter would print instead of closing).
    await expect(page.getByTestId('sukses-selesai')).toBeFocused();
    await page.keyboard.press('Enter');
    await expect(page.getByTestId('layar-kasir')).toBeVisible();
    await expect(page.getByTestId('dialog-sukses')).toHaveCount(0);
  }
});

test('the success dialog shows once the sale is written: while the write waits there is none, and keys do nothing', async ({ page, demo, context }) => {
  const { q, pemilik } = demo;
  await bukaKasir(page, q, pemilik);
  await page.getByTestId('cari-kasir').fill('roti bakar');
  await page.getByTestId('produk-BRG003').click();
  await keBayar(page, 'BRG003');
  await page.getByLabel('Jumlah bayar').press('Enter');
  // Another page of the till holds the database's write lock: the sale's write waits for it.
  const lain = await context.newPage();
  await bukaUjiDb(lain, q);
  await nilai(lain, `k.db.getDatabase().then((d) => d.sql('BEGIN IMMEDIATE')).then(() => null)`);
  try {
    await page.keyboard.press('F9');
    await page.waitForTimeout(800);
    await expect(page.getByTestId('dialog-sukses')).toBeHidden();
    // A write that takes this long shows on the pay button.
    await expect(page.getByTestId('bayar-simpan')).toContainText('Memproses...');
    // Neither closes a dialog that is not there yet, nor leaves the screen, nor pays twice.
    await page.keyboard.press('Enter');
    await page.keyboard.press('Escape');
    await page.keyboard.press('F9');
    // Nor does the screen beneath take a digit or a press meanwhile: the sale being written stays as paid.
    const jumlah = () => page.evaluate(() => (window as any).__kovraAkar.useCartStore.getState().paymentAmount as number);
    const dibayar = await jumlah();
    await page.keyboard.type('7');
    // Raw presses at the controls' places: the quick amount and the header's back button.
    for (const sasaran of [page.getByLabel(/^Bayar \d/).first(), page.getByRole('button', { name: 'Kembali', exact: true })]) {
      const kotak = (await sasaran.boundingBox({ timeout: 5_000 }))!;
      await page.mouse.click(kotak.x + kotak.width / 2, kotak.y + kotak.height / 2);
    }
    await page.waitForTimeout(200);
    expect(await jumlah()).toBe(dibayar);
    await expect(page.getByTestId('layar-pembayaran')).toBeVisible();
    await expect(page.getByTestId('dialog-sukses')).toBeHidden();
    expect((await keranjang(page)).map((l) => l.kode)).toEqual(['BRG003']);
  } finally {
    await nilai(lain, `k.db.getDatabase().then((d) => d.sql('ROLLBACK')).then(() => null)`);
  }
  await expect(page.getByTestId('dialog-sukses')).toBeVisible();
  await expect(page.getByTestId('sukses-selesai')).toBeFocused();
  const nota = (await page.getByTestId('sukses-nota').textContent())!;
  // This page's queue (its own database): the one sale, written once.
  expect((await antrean(page)).map((r) => r.nota)).toEqual([nota]);
  await expect.poll(() => keranjang(page)).toEqual([]);
  await page.keyboard.press('Enter');
  await expect(page.getByTestId('layar-kasir')).toBeVisible();
  await lain.close();
});

test('the success dialog built ahead stays out of the way until paid, then shows the number that was written', async ({ page, demo }) => {
  const { q, pemilik } = demo;
  await bukaKasir(page, q, pemilik);
  await page.getByTestId('cari-kasir').fill('roti bakar');
  await page.getByTestId('produk-BRG003').click();
  await keBayar(page, 'BRG003');
  const dialog = page.getByTestId('dialog-sukses');
  await expect(dialog).toHaveCount(1);
  // Built, not shown: nothing to see, nothing for a screen reader, no press lands in it.
  await expect(dialog).toBeHidden();
  await expect(page.getByRole('dialog')).toHaveCount(0);
  const diDialog = () => page.evaluate(() => !!document.activeElement?.closest('[aria-hidden="true"]'));
  // The amount keeps its keys, Tab never walks into the hidden dialog, and its Escape and Enter are not heard.
  const isian = page.getByLabel('Jumlah bayar');
  await expect(isian).toBeFocused();
  await page.keyboard.press('Control+a');
  await page.keyboard.type('20000');
  await expect.poll(() => page.evaluate(() => (window as any).__kovraAkar.useCartStore.getState().paymentAmount)).toBe(20000);
  for (let i = 0; i < 6; i++) {
    await page.keyboard.press('Tab');
    expect(await diDialog()).toBe(false);
  }
  await page.keyboard.press('Escape');
  await expect(page.getByTestId('layar-pembayaran')).toBeVisible();
  await expect(dialog).toBeHidden();
  // Nor does the pointer meet it: a press where its "Selesai" lies (the window's middle when it has no box)
  // reaches the screen beneath, and the dialog neither closes nor shows.
  const titik = await page.evaluate(() => {
    const r = document.querySelector('[data-testid="sukses-selesai"]')!.getBoundingClientRect();
    const [x, y] = r.width > 0 ? [r.x + r.width / 2, r.y + r.height / 2] : [innerWidth / 2, innerHeight / 2];
    const kena = document.elementFromPoint(x, y);
    return { x, y, diLapisan: !!kena?.closest('[aria-hidden="true"]') };
  });
  expect(titik.diLapisan).toBe(false);
  await page.mouse.click(titik.x, titik.y);
  await expect(page.getByTestId('layar-pembayaran')).toBeVisible();
  await expect(dialog).toBeHidden();
  expect((await keranjang(page)).map((l) => l.kode)).toEqual(['BRG003']);
  await isian.focus();
  await page.keyboard.press('Control+a');
  await page.keyboard.type('20000');
  await expect.poll(() => page.evaluate(() => (window as any).__kovraAkar.useCartStore.getState().paymentAmount)).toBe(20000);
  // Another sale took the number this one was expected to get: the dialog shows the number written.
  // The prefix is T, or K<seat> on a device that was given a seat above 1 (other tests' devices share the store).
  const duga = (await page.getByTestId('sukses-nota').textContent())!;
  const bagian = /^((?:T|K\d+)\d{4})(\d{5,})$/.exec(duga);
  expect(bagian, duga).not.toBeNull();
  const [, awalan, urut] = bagian!;
  const lain = `${awalan}${String(Number(urut) + 4).padStart(5, '0')}`;
  await page.evaluate((n) => (window as any).__kovraAkar.db.setLastNota(n), lain);
  const kembalian = (await page.getByTestId('kembalian').textContent())!;
  await isian.focus();
  await page.keyboard.press('F9');
  await expect(dialog).toBeVisible();
  await expect(page.getByRole('dialog', { name: 'Transaksi Berhasil' })).toBeVisible();
  await expect(page.getByTestId('sukses-selesai')).toBeFocused();
  const nota = (await page.getByTestId('sukses-nota').textContent())!;
  expect(nota).toBe(`${awalan}${String(Number(urut) + 5).padStart(5, '0')}`);
  expect((await antrean(page)).map((r) => r.nota)).toEqual([nota]);
  // The amount typed after the dialog was built is the one it shows the change of.
  expect(JSON.parse((await antrean(page))[0]!.data).paymentAmount).toBe(20000);
  await expect(page.getByTestId('sukses-kembalian')).toHaveText(kembalian);
  await page.keyboard.press('Enter');
  await expect(page.getByTestId('layar-kasir')).toBeVisible();
  await expect(dialog).toHaveCount(0);
});

test('made offline, sent once when the connection is back', async ({ page, demo, context }) => {
  const { q, pemilik } = demo;
  await bukaKasir(page, q, pemilik);
  await context.setOffline(true);
  await page.getByTestId('cari-kasir').fill('roti bakar');
  await page.getByTestId('produk-BRG003').click();
  await keBayar(page, 'BRG003');
  await page.getByLabel('Jumlah bayar').press('Enter');
  await page.keyboard.press('F9');
  await expect(page.getByTestId('dialog-sukses')).toBeVisible();
  const nota = (await page.getByTestId('sukses-nota').textContent())!;
  await page.waitForTimeout(1_500);
  expect((await antrean(page)).find((r) => r.nota === nota)?.status).toBe('PENDING');
  // Counted by this sale's own number: earlier tests' pages on the same server may still be sending theirs.
  const iniSaja = async () => (await penjualan(q)).filter((s) => s.clientNota === nota).length;
  expect(await iniSaja()).toBe(0);
  await context.setOffline(false);
  // The frame's sync says so as it sends it.
  await expect(page.getByText('1 transaksi berhasil disinkronkan', { exact: true })).toBeVisible({ timeout: 30_000 });
  await expect.poll(async () => (await antrean(page)).find((r) => r.nota === nota)?.status, { timeout: 30_000 }).toBe('SYNCED');
  expect(await iniSaja()).toBe(1);
});

/** A store of its own, with a cashier whose rights the test sets. */
async function tokoKasir(q: Qiro, tag: string) {
  const owner = `pemilik-${tag}-${Date.now()}@uji.id`;
  const kasir = `kasir-${tag}-${Date.now()}@uji.id`;
  const r = await seedQiro(q, {
    users: [
      { email: owner, password: 'sandi-uji-123', name: 'Budi Santoso' },
      { email: kasir, password: 'sandi-uji-123', name: 'Sari Dewi' },
    ],
    stores: [
      {
        name: 'Toko Hak',
        slug: `toko-hak-${tag}-${Date.now()}`,
        owner,
        members: [{ email: kasir, role: 'KASIR', jabatan: 'Kasir' }],
        products: [{ kode: 'A1', nama: 'Apel Fuji', hargajual: 5000, hargabeli: 3000, sisa: 50, barcode: '8991234567895' }],
      },
    ],
  });
  const sesi = (i: number, nama: string): Sesi => ({ token: r.users[i].token, userId: r.users[i].id, nama, storeId: r.stores[0].id, storeName: 'Toko Hak' });
  return { storeId: r.stores[0].id as string, kasirEmail: kasir, pemilik: sesi(0, 'Budi Santoso'), kasir: sesi(1, 'Sari Dewi') };
}

test('a cashier without the discount and price rights: no such controls, a discount left in the cart is cleared, the sale is taken', async ({ page, qiro }) => {
  const t = await tokoKasir(qiro, 'diskon');
  await bukaKasir(page, qiro, t.kasir);
  await page.getByTestId('produk-A1').click();
  await expect(page.getByTestId('cart-pane')).toBeVisible();
  await expect(page.getByText('Diskon & Pajak')).toHaveCount(0);
  await expect(page.getByTestId('harga-A1')).toHaveCount(0);
  // A discount put in the cart by any other way does not stay.
  await page.evaluate(() => (window as any).__kovraAkar.useCartStore.getState().setGlobalDiskon(10, 0));
  await expect.poll(() => page.evaluate(() => (window as any).__kovraAkar.useCartStore.getState().globalDiskonPersen)).toBe(0);
  await page.getByTestId('lanjut-bayar').click();
  await page.getByLabel('Jumlah bayar').press('Enter');
  await page.getByTestId('bayar-simpan').click();
  await expect(page.getByTestId('dialog-sukses')).toBeVisible();
  await expect.poll(async () => (await penjualan(qiro)).filter((s) => s.storeId === t.storeId).length, { timeout: 20_000 }).toBe(1);
});

test('a sale the stand-in refuses: explanation, retry, and discard only for a user who may manage the cashier', async ({ page, qiro, browser }) => {
  test.setTimeout(120_000);
  const t = await tokoKasir(qiro, 'mati');
  // This cashier sells but may not manage the cashier (POS level 1).
  await setRights(qiro, { storeId: t.storeId, email: t.kasirEmail, levels: { POS: 1 } });
  await addFault(qiro, { path: '/api/mobile/pos/checkout', mode: 'status', status: 400, code: 'INVALID_PAYLOAD', message: 'Harga barang tidak cocok.', times: 2 });
  try {
    const jualMati = async () => {
      const nota = await jualPas(page, 'A1');
      await expect.poll(async () => (await antrean(page)).find((r) => r.nota === nota)?.status, { timeout: 20_000 }).toBe('DEAD');
      return (await antrean(page)).find((r) => r.nota === nota)!;
    };

    await bukaKasir(page, qiro, t.kasir);
    const a = await jualMati();
    await page.evaluate((id) => (window as any).__kovraAkar.router.navigate({ pathname: '/(app)/transaction-detail', params: { id } }), a.id);
    await expect(page.getByTestId('penjelasan-mati')).toBeVisible();
    await expect(page.getByTestId('detail-error')).toHaveText('Error: Harga barang tidak cocok.');
    await expect(page.getByTestId('detail-ulang')).toBeVisible();
    await expect(page.getByTestId('buang-transaksi')).toHaveCount(0);
    // Retried once the cause is gone: sent and recorded.
    await clearFaults(qiro);
    await page.getByTestId('detail-ulang').click();
    await expect(toast(page)).toHaveText(`Transaksi ${a.nota} berhasil disinkronkan`);
    await expect(page.getByTestId('status-SYNCED')).toBeVisible();

    // The owner may discard one.
    await addFault(qiro, { path: '/api/mobile/pos/checkout', mode: 'status', status: 400, code: 'INVALID_PAYLOAD', message: 'Harga barang tidak cocok.' });
    // The owner on a device of its own.
    const owner = await (await browser.newContext()).newPage();
    await bukaKasir(owner, qiro, t.pemilik);
    const b = await (async () => {
      const nota = await jualPas(owner, 'A1');
      await expect.poll(async () => (await antrean(owner)).find((r) => r.nota === nota)?.status, { timeout: 20_000 }).toBe('DEAD');
      return (await antrean(owner)).find((r) => r.nota === nota)!;
    })();
    await owner.evaluate((id) => (window as any).__kovraAkar.router.navigate({ pathname: '/(app)/transaction-detail', params: { id } }), b.id);
    await owner.getByTestId('buang-transaksi').click();
    await expect(owner.getByText('Buang transaksi ini?')).toBeVisible();
    await expect(owner.getByText(`Transaksi ${b.nota} (Rp 5.000) tidak pernah diterima server`, { exact: false })).toBeVisible();
    await owner.getByRole('button', { name: 'Ya, buang' }).click();
    await expect(toast(owner)).toHaveText(`Transaksi ${b.nota} dibuang dari perangkat`);
    expect((await antrean(owner)).find((r) => r.nota === b.nota)).toBeUndefined();
  } finally {
    await clearFaults(qiro);
  }
});
