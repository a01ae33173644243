// Buying in Chromium against the stand-in: a purchase note made on the form, received in two goes (the batch
// line with its expiry), marked received, booked as a dated debt and paid from the debts list with a double
// click that records one payment; the device's catalogue ends with the stand-in's stock.
import { test, expect } from './fixtures';
import type { Page } from '@playwright/test';
import { writeFileSync } from 'node:fs';
import { seedQiro, type Qiro } from '../lib/qiro';
import { pindahSaatMenunggu } from '../lib/kembali';
import { teksPdf } from '../lib/berkas-uji';
import { LEBAR_POTRET, TEMA_POTRET, potretChromium } from '../lib/shots';
import { bukaHalaman, pasangSesi, tungguKatalog, type Sesi } from '../lib/jual';

async function toko(q: Qiro): Promise<Sesi & { staf: Sesi }> {
  const tag = `beli-${process.pid}-${Date.now()}-${Math.random().toString(36).slice(2, 6)}`;
  const r = await seedQiro(q, {
    users: [
      { email: `${tag}@uji.id`, password: 'sandi-uji-123', name: 'Budi Santoso' },
      { email: `staf-${tag}@uji.id`, password: 'sandi-uji-123', name: 'Sari Dewi' },
    ],
    stores: [
      {
        name: 'Toko Beli',
        slug: tag,
        owner: `${tag}@uji.id`,
        // A member who may only look at purchases.
        members: [{ email: `staf-${tag}@uji.id`, role: 'ADMIN', rights: { levels: { PURCHASES: 1, PRODUCTS: 1 }, actions: {} } }],
        suppliers: [
          { kode: 'SUP001', nama: 'CV Sumber Pangan', nohp: '081234567890', alamat: 'Jl. Pasar Baru 12, Bandung' },
          { kode: 'SUP002', nama: 'UD Roti Segar' },
        ],
        banks: [{ kode: 'BCA01', nama: 'BCA 123-456-7890' }],
        products: [
          { kode: 'A1', nama: 'Apel Fuji', hargajual: 5000, hargabeli: 3000, sisa: 5 },
          { kode: 'OBT', nama: 'Obat Batuk', hargajual: 12000, hargabeli: 8000, sisa: 0, batchTracked: true },
        ],
      },
    ],
  });
  const toko = { storeId: r.stores[0].id, storeName: 'Toko Beli' };
  return { token: r.users[0].token, userId: r.users[0].id, nama: 'Budi Santoso', ...toko, staf: { token: r.users[1].token, userId: r.users[1].id, nama: 'Sari Dewi', ...toko } };
}

const tampak = (page: Page, id: string) => page.locator(`[data-testid="${id}"]:visible`);
const ke = (page: Page, rute: string) => page.evaluate((r) => (window as any).__kovraAkar.router.navigate(r), rute);
const api = async (q: Qiro, s: Sesi, path: string) =>
  (await fetch(`${q.url}${path}`, { headers: { authorization: `Bearer ${s.token}`, 'x-store-id': s.storeId } })).json();
const lokal = (page: Page, kode: string, kolom: 'sisa' | 'hargabeli') =>
  page.evaluate(
    ([k, c]) => (window as any).__kovraAkar.db.getDatabase().then((d: any) => d.sql(`SELECT ${c} AS v FROM products WHERE kode = '${k}'`)).then((h: any) => h.rows[0]?.v),
    [kode, kolom] as const,
  );
const stokLokal = (page: Page, kode: string) => lokal(page, kode, 'sisa');
const besok = () => {
  const d = new Date(Date.now() + 7 * 86_400_000);
  return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
};

async function buka(page: Page, qiro: Qiro, extra: Record<string, string> = {}) {
  const s = await toko(qiro);
  await pasangSesi(page, s, extra);
  await page.setViewportSize({ width: 1280, height: 900 });
  await bukaHalaman(page, qiro, '/kasir');
  await tungguKatalog(page, 2);
  return s;
}

async function buatNota(page: Page) {
  await ke(page, '/(app)/purchase-form');
  await expect(tampak(page, 'layar-form-pembelian')).toBeVisible();
  await expect(page.getByText(/^PB\/\d{4}\/0001 · PO\/\d{4}\/0001$/)).toBeVisible();
  await tampak(page, 'beli-supplier').click();
  await page.getByRole('option', { name: 'CV Sumber Pangan' }).click();
  for (const [cari, nama] of [['apel', 'Apel Fuji'], ['obat', 'Obat Batuk']]) {
    await tampak(page, 'cari-barang-stok').fill(cari);
    await page.getByRole('button', { name: `Tambah ${nama}` }).click();
  }
  return tampak(page, 'simpan-pembelian');
}

test('purchase → receive 3, then the rest with a batch expiry → marked received → dated debt → paid once by a double click', async ({ page, qiro }) => {
  test.setTimeout(120_000);
  const s = await buka(page, qiro);
  const simpan = await buatNota(page);
  // A fraction on a whole-unit line is not a quantity the note can carry.
  await tampak(page, 'qty-A1').fill('1,5');
  await expect(simpan).toBeDisabled();
  await tampak(page, 'qty-A1').fill('10');
  await tampak(page, 'qty-OBT').fill('3');
  await tampak(page, 'subtotal-OBT').fill('100000');
  await expect(tampak(page, 'harga-OBT')).toHaveValue('33333');
  await tampak(page, 'beli-biaya').fill('5000');
  await expect(tampak(page, 'ringkasan-pembelian')).toContainText('135.000');
  await simpan.dblclick();
  await expect(page.getByText(/^Pembelian PB\/\d{4}\/0001 disimpan$/)).toBeVisible();
  const list = await api(qiro, s, '/api/mobile/purchases');
  expect(list.purchases).toHaveLength(1);
  const nota: string = list.purchases[0].nota;
  expect(list.purchases[0].total).toBe(10 * 3000 + 100000 + 5000);
  // The new buying price per unit reaches the device's catalogue.
  await expect.poll(() => lokal(page, 'OBT', 'hargabeli'), { timeout: 15_000 }).toBe(33333);

  await ke(page, '/(app)/purchases');
  await tampak(page, 'daftar-pembelian').getByText(nota).click();
  await page.getByRole('button', { name: 'Terima barang' }).click();
  await expect(tampak(page, 'layar-terima-barang')).toBeVisible();

  const catat = async (no: number, nilai: string) => {
    await tampak(page, `catat-terima-${no}`).click();
    await tampak(page, 'terima-jumlah').fill(nilai);
  };
  const konfirmasi = () => tampak(page, 'editor-terima').getByRole('button', { name: 'Konfirmasi' });
  await catat(1, '3');
  await konfirmasi().click();
  await expect(page.getByText('Penerimaan dicatat — stok bertambah')).toBeVisible();
  await expect(tampak(page, 'baris-terima-1')).toContainText('3 / 10');
  await expect.poll(() => stokLokal(page, 'A1'), { timeout: 15_000 }).toBe(8);

  await catat(1, '2');
  await expect(tampak(page, 'terima-galat')).toHaveText('Tidak boleh kurang dari yang sudah diterima (3)');
  await expect(konfirmasi()).toBeDisabled();
  await tampak(page, 'terima-jumlah').fill('10');
  await expect(page.getByText('Sudah diterima 3; stok naik sebesar selisihnya')).toBeVisible();
  // From the keyboard: Enter confirms a valid value.
  await tampak(page, 'terima-jumlah').press('Enter');
  await expect(tampak(page, 'baris-terima-1')).toContainText('penuh');

  await catat(2, '3');
  await expect(konfirmasi()).toBeDisabled();
  await tampak(page, 'terima-batch').fill('LOT-77');
  await tampak(page, 'terima-kedaluwarsa').click();
  await page.getByTestId('pemilih-tanggal').fill('2027-06-30');
  await konfirmasi().click();
  await expect(tampak(page, 'baris-terima-2')).toContainText('penuh');
  await expect.poll(() => stokLokal(page, 'OBT'), { timeout: 15_000 }).toBe(3);
  expect(await stokLokal(page, 'A1')).toBe(15);

  await tampak(page, 'tandai-selesai').click();
  await page.getByRole('button', { name: 'Tandai selesai' }).last().click();
  await expect(page.getByText('Nota ditandai selesai diterima')).toBeVisible();

  await ke(page, `/(app)/purchase-receive?nota=${encodeURIComponent(nota)}`);
  await expect(tampak(page, 'kepala-pembelian')).toContainText('Sudah ditandai selesai diterima oleh Budi Santoso');
  await tampak(page, 'buka-hutang').click();
  await expect(tampak(page, 'sheet-hutang-pembelian').getByRole('button', { name: 'Catat hutang', exact: true })).toBeDisabled();
  await tampak(page, 'hutang-jatuh-tempo').click();
  await page.getByTestId('pemilih-tanggal').fill(besok());
  await tampak(page, 'sheet-hutang-pembelian').getByRole('button', { name: 'Catat hutang', exact: true }).click();
  await expect(page.getByText('Hutang jatuh tempo dicatat')).toBeVisible();
  await expect(tampak(page, 'status-pembelian')).toHaveText('HUTANG');

  await ke(page, '/(app)/debts');
  await expect(tampak(page, 'layar-hutang')).toContainText('Rp 135.000');
  await tampak(page, 'daftar-hutang').getByText(nota).click();
  await tampak(page, 'daftar-hutang').getByRole('button', { name: 'Bayar' }).click();
  await expect(tampak(page, 'bayar-jumlah')).toHaveValue('135.000');
  await tampak(page, 'sheet-bayar-pembelian').getByRole('button', { name: 'Simpan pembayaran', exact: true }).dblclick();
  await expect(page.getByText('Pembayaran disimpan')).toBeVisible();
  await expect(page.getByText('Tidak ada hutang')).toBeVisible();

  const d = await api(qiro, s, `/api/mobile/purchases/${encodeURIComponent(nota)}`);
  expect(d.purchase.status).toBe('LUNAS');
  expect(d.purchase.sudahbayar).toBe(135000);
  expect((await api(qiro, s, '/api/mobile/purchases')).purchases).toHaveLength(1);
  const p = (await api(qiro, s, '/api/mobile/products/A1')).product;
  expect(await stokLokal(page, 'A1')).toBe(p.sisa);
});

test('suppliers: a new one takes the proposed code, an edit saves only a change, a deleted one leaves its notes nameless', async ({ page, qiro }) => {
  const s = await buka(page, qiro);
  await ke(page, '/(app)/suppliers');
  await expect(tampak(page, 'layar-supplier')).toBeVisible();
  await page.getByRole('button', { name: 'Tambah supplier baru' }).click();
  await expect(tampak(page, 'layar-form-supplier')).toContainText('SUP003');
  await tampak(page, 'supplier-nama').fill('  PT Baru Jaya ');
  await tampak(page, 'supplier-nohp').fill('0812');
  await page.getByRole('button', { name: 'Tambah Supplier' }).click();
  await expect(page.getByText('Supplier ditambahkan')).toBeVisible();
  await expect(tampak(page, 'daftar-supplier').getByText('PT Baru Jaya')).toBeVisible();

  await tampak(page, 'daftar-supplier').getByText('PT Baru Jaya').click();
  await tampak(page, 'daftar-supplier').getByRole('button', { name: 'Ubah' }).click();
  const simpan = page.getByRole('button', { name: 'Simpan Perubahan' });
  await expect(tampak(page, 'supplier-nama')).toHaveValue('PT Baru Jaya');
  await expect(simpan).toBeDisabled();
  await tampak(page, 'supplier-alamat').fill('Jl. Merdeka 1');
  await simpan.click();
  await expect(page.getByText('Supplier diperbarui')).toBeVisible();
  expect((await api(qiro, s, '/api/mobile/suppliers/SUP003')).supplier).toMatchObject({ nama: 'PT Baru Jaya', nohp: '0812', alamat: 'Jl. Merdeka 1' });

  await tampak(page, 'daftar-supplier').getByText('UD Roti Segar').click();
  await tampak(page, 'daftar-supplier').getByRole('button', { name: 'Hapus' }).click();
  await expect(page.getByText('SUP002 · UD Roti Segar. Permanen.', { exact: false })).toBeVisible();
  await page.getByRole('button', { name: 'Hapus', exact: true }).last().click();
  await expect(page.getByText('Supplier dihapus')).toBeVisible();
  await expect(tampak(page, 'daftar-supplier').getByText('UD Roti Segar')).toHaveCount(0);
});

async function notaLewatApi(q: Qiro, s: Sesi, terima: number | null, keterangan: string | null = null) {
  const kirim = (path: string, body: unknown) =>
    fetch(`${q.url}${path}`, { method: 'POST', headers: { authorization: `Bearer ${s.token}`, 'x-store-id': s.storeId, 'content-type': 'application/json' }, body: JSON.stringify(body) }).then((r) => r.json());
  const { nota } = await kirim('/api/mobile/purchases', { nota: '', nopo: '', tanggal: null, supplier: 'SUP001', jatuhTempo: null, biayaLain: 0, keterangan, items: [
    { kode: 'A1', nama: 'Apel Fuji', jumlahBeli: 10, hargaSatuan: 3000, totalBayar: 30000, updateBuyPrice: false, unitName: null, unitQtyDasar: 1 },
  ] });
  if (terima !== null) await kirim(`/api/mobile/purchases/${encodeURIComponent(nota)}`, { intent: 'confirm_item', no: 1, terima });
  return nota as string;
}

test('cancelling from the list, refused once goods arrived; a member who may only look gets no receiving or paying', async ({ page, qiro, browser }) => {
  const s = await buka(page, qiro);
  const diterima = await notaLewatApi(qiro, s, 4);
  const kosong = await notaLewatApi(qiro, s, null);
  await ke(page, '/(app)/purchases');
  const batalkan = async (nota: string) => {
    await tampak(page, 'daftar-pembelian').getByText(nota).click();
    await tampak(page, 'daftar-pembelian').getByRole('button', { name: 'Batalkan' }).click();
    await expect(page.getByText(`${nota} · CV Sumber Pangan. Nota menjadi BATAL dan hilang dari hutang.`, { exact: false })).toBeVisible();
    await page.getByRole('button', { name: 'Batalkan', exact: true }).last().click();
  };
  await batalkan(kosong);
  await expect(page.getByText('Pembelian dibatalkan')).toBeVisible();
  await expect.poll(async () => (await api(qiro, s, `/api/mobile/purchases/${encodeURIComponent(kosong)}`)).purchase.status).toBe('BATAL');
  await tampak(page, 'daftar-pembelian').getByText(kosong).click();
  await batalkan(diterima);
  await expect(page.getByText('Hanya bisa bila belum ada barang diterima.')).toBeVisible();

  const ctx = await browser.newContext({ viewport: { width: 1280, height: 900 } });
  try {
    const lihat = await ctx.newPage();
    await pasangSesi(lihat, s.staf);
    await bukaHalaman(lihat, qiro, '/kasir');
    await ke(lihat, `/(app)/purchase-receive?nota=${encodeURIComponent(diterima)}`);
    await expect(tampak(lihat, 'kepala-pembelian')).toContainText('Anda hanya dapat melihat. Menerima barang butuh hak ubah pada menu Pembelian.');
    await expect(tampak(lihat, 'baris-terima-1')).toContainText('4 / 10');
    await expect(tampak(lihat, 'catat-terima-1')).toHaveCount(0);
    await expect(tampak(lihat, 'tandai-selesai')).toHaveCount(0);
    await expect(tampak(lihat, 'buka-bayar')).toHaveCount(0);
    await ke(lihat, '/(app)/purchases');
    await tampak(lihat, 'daftar-pembelian').getByText(diterima).click();
    await expect(tampak(lihat, 'daftar-pembelian').getByRole('button', { name: 'Terima barang' })).toBeVisible();
    await expect(tampak(lihat, 'daftar-pembelian').getByRole('button', { name: 'Batalkan' })).toHaveCount(0);
  } finally {
    await ctx.close();
  }
});

test('"Nota Pembelian" and "Hutang Pemasok" print as A4 documents from their screens', async ({ page, qiro }) => {
  const s = await buka(page, qiro);
  const nota = await notaLewatApi(qiro, s, 4, 'Kirim pagi <gudang>');
  await page.evaluate(() => {
    (window as any).__bingkai = [];
    new MutationObserver((m) => {
      for (const r of m) for (const n of r.addedNodes) if (n instanceof HTMLIFrameElement) (window as any).__bingkai.push(n.getAttribute('srcdoc'));
    }).observe(document.body, { childList: true });
  });
  const cetak = async () => {
    const n = await page.evaluate(() => (window as any).__bingkai.length);
    await page.getByTestId('screen-header').locator(':visible').getByRole('button', { name: 'Cetak', exact: true }).first().click();
    await expect.poll(() => page.evaluate(() => (window as any).__bingkai.length)).toBe(n + 1);
    const html: string = await page.evaluate(() => (window as any).__bingkai.at(-1));
    const hal = await page.context().newPage();
    await hal.setContent(html);
    const path = test.info().outputPath(`dokumen-${n}.pdf`);
    writeFileSync(path, await hal.pdf({ preferCSSPageSize: true }));
    await hal.close();
    return { html, teks: teksPdf(path) };
  };
  await ke(page, `/(app)/purchase-receive?nota=${encodeURIComponent(nota)}`);
  await expect(tampak(page, 'baris-terima-1')).toContainText('4 / 10');
  const d1 = await cetak();
  expect(d1.html).toContain(`<h1>Nota Pembelian ${nota}</h1>`);
  expect(d1.html).toContain('Keterangan: Kirim pagi &lt;gudang&gt;');
  expect(d1.teks).toContain(`Nota Pembelian ${nota}`);
  expect(d1.teks).toMatch(/A1\s+Apel Fuji\s+10 pcs\s+4\s+Rp\s?3\.000/);

  await ke(page, '/(app)/debts');
  await expect(tampak(page, 'daftar-hutang').getByText(nota)).toBeVisible();
  const d2 = await cetak();
  expect(d2.teks).toContain('Hutang Pemasok');
  expect(d2.teks).toContain('1 dari 1 nota');
  expect(d2.teks).toMatch(/TOTAL HUTANG\s+NILAI NOTA\s+Rp\s?30\.000\s+Rp\s?30\.000/);
  expect(d2.teks).toMatch(new RegExp(`${nota.replace(/\//g, '\\/')}\\s+CV Sumber Pangan\\s+\\S+ \\S+ \\S+\\s+—\\s+Rp\\s?30\\.000\\s+Rp\\s?0\\s+Rp\\s?30\\.000`));
  expect(d2.teks).toContain('Dibuat dari Kovra PoS');
});

for (const tema of TEMA_POTRET)
  test(`purchase screens at every width, ${tema}`, async ({ page, qiro }) => {
    test.setTimeout(180_000);
    const s = await buka(page, qiro, { qiro_theme_mode: tema });
    // A note received in part and booked as a debt, so every screen has something to show.
    const buat = await fetch(`${qiro.url}/api/mobile/purchases`, {
      method: 'POST',
      headers: { authorization: `Bearer ${s.token}`, 'x-store-id': s.storeId, 'content-type': 'application/json' },
      body: JSON.stringify({ nota: '', nopo: '', tanggal: null, supplier: 'SUP001', jatuhTempo: null, biayaLain: 0, keterangan: 'Kirim pagi', items: [
        { kode: 'A1', nama: 'Apel Fuji', jumlahBeli: 10, hargaSatuan: 3000, totalBayar: 30000, updateBuyPrice: true, unitName: null, unitQtyDasar: 1 },
        { kode: 'OBT', nama: 'Obat Batuk', jumlahBeli: 4, hargaSatuan: 8000, totalBayar: 32000, updateBuyPrice: true, unitName: null, unitQtyDasar: 1 },
      ] }),
    });
    const { nota } = await buat.json();
    const niat = (body: unknown) =>
      fetch(`${qiro.url}/api/mobile/purchases/${encodeURIComponent(nota)}`, {
        method: 'POST',
        headers: { authorization: `Bearer ${s.token}`, 'x-store-id': s.storeId, 'content-type': 'application/json' },
        body: JSON.stringify(body),
      });
    await niat({ intent: 'confirm_item', no: 1, terima: 4 });
    await niat({ intent: 'pay_credit', due: besok(), jumlah: 62000 });
    for (const lebar of LEBAR_POTRET) {
      await page.setViewportSize({ width: lebar, height: lebar < 600 ? 844 : 900 });
      const potret = async (nama: string) => {
        await page.waitForTimeout(300);
        await potretChromium(page, `pembelian-${nama}-${lebar}-${tema}`);
      };
      await ke(page, '/(app)/purchases');
      await tampak(page, 'daftar-pembelian').getByText(nota).click();
      await expect(page.getByRole('button', { name: 'Terima barang' })).toBeVisible();
      await potret('daftar');
      await tampak(page, 'daftar-pembelian').getByText(nota).click();
      await ke(page, '/(app)/purchase-form');
      await tampak(page, 'beli-supplier').click();
      await page.getByRole('option', { name: 'CV Sumber Pangan' }).click();
      await tampak(page, 'cari-barang-stok').fill('apel');
      await page.getByRole('button', { name: 'Tambah Apel Fuji' }).click();
      await potret('form');
      await page.getByRole('button', { name: 'Hapus Apel Fuji' }).first().click();
      await ke(page, `/(app)/purchase-receive?nota=${encodeURIComponent(nota)}`);
      await expect(tampak(page, 'baris-terima-1')).toContainText('4 / 10');
      await potret('terima');
      await tampak(page, 'catat-terima-2').click();
      await expect(tampak(page, 'terima-jumlah')).toBeVisible();
      await potret('terima-editor');
      await tampak(page, 'editor-terima').getByRole('button', { name: 'Batal', exact: true }).click();
      await ke(page, '/(app)/debts');
      await tampak(page, 'daftar-hutang').getByText(nota).click();
      await tampak(page, 'daftar-hutang').getByRole('button', { name: 'Bayar' }).click();
      await tampak(page, 'bayar-metode').click();
      await page.getByRole('option', { name: 'Transfer bank' }).click();
      await expect(tampak(page, 'bayar-rekening')).toBeVisible();
      await potret('hutang-bayar');
      await tampak(page, 'sheet-bayar-pembelian').getByRole('button', { name: 'Batal', exact: true }).click();
      await tampak(page, 'daftar-hutang').getByRole('button', { name: 'Catat tempo' }).click();
      await potret('hutang-tempo');
      await tampak(page, 'sheet-hutang-pembelian').getByRole('button', { name: 'Batal', exact: true }).click();
      await tampak(page, 'daftar-hutang').getByText(nota).click();
      await potret('hutang');
      await ke(page, '/(app)/suppliers');
      await tampak(page, 'daftar-supplier').getByText('CV Sumber Pangan').click();
      await expect(tampak(page, 'daftar-supplier').getByText('Jl. Pasar Baru 12, Bandung')).toBeVisible();
      await potret('supplier');
      await tampak(page, 'daftar-supplier').getByText('CV Sumber Pangan').click();
      await ke(page, '/(app)/supplier-form?kode=SUP001');
      await expect(tampak(page, 'supplier-nama')).toHaveValue('CV Sumber Pangan');
      await potret('supplier-form');
    }
  });

test('a purchase saved, then its receiving marked done, each with Kelola Barang opened before the answer: the user stays there', async ({ page, qiro }) => {
  const s = await buka(page, qiro);
  const simpan = await buatNota(page);
  await tampak(page, 'qty-A1').fill('2');
  await tampak(page, 'qty-OBT').fill('1');
  await tampak(page, 'subtotal-OBT').fill('10000');
  await pindahSaatMenunggu(page, qiro, '/api/mobile/purchases', () => simpan.click(), /^Pembelian PB\/\d{4}\/0001 disimpan$/);

  const nota: string = (await api(qiro, s, '/api/mobile/purchases')).purchases[0].nota;
  await ke(page, `/(app)/purchase-receive?nota=${encodeURIComponent(nota)}`);
  // Something must have arrived before a note can be marked done.
  await tampak(page, 'catat-terima-1').click();
  await tampak(page, 'terima-jumlah').fill('2');
  await tampak(page, 'editor-terima').getByRole('button', { name: 'Konfirmasi' }).click();
  await expect(page.getByText('Penerimaan dicatat — stok bertambah')).toBeVisible();
  await tampak(page, 'tandai-selesai').click();
  await pindahSaatMenunggu(page, qiro, `/api/mobile/purchases/${nota}`, () => page.getByRole('button', { name: 'Tandai selesai' }).last().click(), 'Nota ditandai selesai diterima');
});
