// Credit invoices in Chromium against the stand-in: a retail invoice with discount and tax, re-priced on a
// change of customer, paid in two instalments (double clicks record once), its delivery note written once and
// printed as A4; a salesman load sends no hidden amounts; screenshots of the three screens.
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { resolve } from 'node:path';
import type { Page } from '@playwright/test';
import { test, expect } from './fixtures';
import { seedQiro, type Qiro } from '../lib/qiro';
import { pindahSaatMenunggu } from '../lib/kembali';
import { LEBAR_POTRET, TEMA_POTRET, potretChromium } from '../lib/shots';
import { bukaHalaman, pasangSesi, tungguKatalog, type Sesi } from '../lib/jual';

type Toko = Sesi & { salesId: string };

async function toko(q: Qiro): Promise<Toko> {
  const tag = `inv-${process.pid}-${Date.now()}-${Math.random().toString(36).slice(2, 6)}`;
  const r = await seedQiro(q, {
    users: [
      { email: `${tag}@uji.id`, password: 'sandi-uji-123', name: 'Sari Wulandari' },
      { email: `${tag}-s@uji.id`, password: 'sandi-uji-123', name: 'Joko Sales' },
    ],
    stores: [
      {
        name: 'Toko Kredit',
        slug: tag,
        owner: `${tag}@uji.id`,
        settings: {
          alamat: 'Jl. Merdeka 10, Bandung',
          notelp: '022-123456',
          priceTypes: [{ kode: 'UMUM', nama: 'Umum' }, { kode: 'GROSIR', nama: 'Grosir' }, { kode: 'SALES', nama: 'Harga Salesman' }],
          paymentMethods: [{ nama: 'Cash' }, { nama: 'Transfer' }],
        },
        members: [{ email: `${tag}-s@uji.id`, role: 'SALES', jabatan: 'Sales' }],
        products: [
          { kode: 'A1', nama: 'Apel Fuji', hargajual: 10000, hargabeli: 6000, sisa: 50, satuan: 'kg', prices: [{ kode_tipe: 'GROSIR', harga: 9000 }, { kode_tipe: 'SALES', harga: 8000 }] },
          { kode: 'B1', nama: 'Beras Pulen', hargajual: 20000, hargabeli: 15000, sisa: 30, satuan: 'karung' },
        ],
        customers: [
          { kode: 'PLG00001', nama: 'Bu Ani Lestari', kodeTipeHarga: 'GROSIR', nohp: '081200000001', alamat: 'Jl. Kenanga 2' },
          { kode: 'PLG00002', nama: 'Pak Budi Santoso', nohp: '081200000002' },
        ],
      },
    ],
  });
  return { token: r.users[0].token, userId: r.users[0].id, nama: 'Sari Wulandari', storeId: r.stores[0].id, storeName: 'Toko Kredit', salesId: r.users[1].id };
}

const tampak = (page: Page, id: string) => page.locator(`[data-testid="${id}"]:visible`);
const ke = (page: Page, rute: string) => page.evaluate((r) => (window as any).__kovraAkar.router.navigate(r), rute);

async function api(q: Qiro, s: Sesi, path: string) {
  const r = await fetch(`${q.url}${path}`, { headers: { authorization: `Bearer ${s.token}`, 'x-store-id': s.storeId, 'x-device-id': 'web' } });
  return r.json();
}
const daftarInvoice = async (q: Qiro, s: Sesi) => ((await api(q, s, '/api/mobile/invoices/list')).invoices ?? []) as any[];
const sisaStok = async (q: Qiro, s: Sesi, kode: string) =>
  ((await api(q, s, `/api/mobile/products?search=${kode}`)).products as any[]).find((p) => p.kode === kode)?.sisa;

async function buka(page: Page, qiro: Qiro, extra: Record<string, string> = {}) {
  const s = await toko(qiro);
  await pasangSesi(page, s, extra);
  await page.setViewportSize({ width: 1280, height: 900 });
  await bukaHalaman(page, qiro, '/kasir');
  await tungguKatalog(page, 2);
  return s;
}

async function pilih(page: Page, id: string, opsi: string | RegExp) {
  await tampak(page, id).click();
  await page.getByRole('option', { name: opsi }).click();
}

async function tambahBarang(page: Page, cari: string, nama: string, qty: string) {
  await tampak(page, 'cari-barang-stok').fill(cari);
  await page.getByRole('button', { name: `Tambah ${nama}` }).click();
  const kode = nama === 'Apel Fuji' ? 'A1' : 'B1';
  await tampak(page, `qty-${kode}`).fill(qty);
}

const ringkasan = (page: Page) => tampak(page, 'ringkasan-invoice');

// The printed note is pinned: its date comes from a fixed clock in the store's time zone.
test.describe('on a fixed clock', () => {
  test.use({ timezoneId: 'Asia/Jakarta' });

  test('retail invoice: re-priced per customer, discount and tax, two instalments and one delivery note printed as A4', async ({ page, qiro, consoleErrors }) => {
    test.setTimeout(120_000);
    await page.clock.setFixedTime(new Date('2025-03-05T10:00:00+07:00'));
    const s = await buka(page, qiro);
    await ke(page, '/(app)/invoice-form');
    await expect(tampak(page, 'layar-form-invoice').getByText(/^INV\/\d{4}\/0001$/)).toBeVisible();
    await pilih(page, 'invoice-pelanggan', 'Bu Ani Lestari · GROSIR');
    await expect(page.getByText('Harga baris mengikuti tipe harga pelanggan ini.')).toBeVisible();
    await tambahBarang(page, 'apel', 'Apel Fuji', '10');
    await expect(tampak(page, 'harga-A1')).toHaveValue('9000');
    await tambahBarang(page, 'beras', 'Beras Pulen', '1');
    await tampak(page, 'harga-B1').fill('21000');
    // Another customer without special prices: the special price goes, the typed one stays.
    await pilih(page, 'invoice-pelanggan', 'Pak Budi Santoso');
    await expect(tampak(page, 'harga-A1')).toHaveValue('10000');
    await expect(tampak(page, 'harga-B1')).toHaveValue('21000');
    await pilih(page, 'invoice-pelanggan', 'Bu Ani Lestari · GROSIR');
    await expect(tampak(page, 'harga-A1')).toHaveValue('9000');

    // S = 90000 + 21000 = 111000; 10 % → 11100; tax 11 % of 99900 = 10989; cost 2000.
    await tampak(page, 'invoice-diskon-persen').fill('10');
    await expect(tampak(page, 'invoice-diskon-rp')).toHaveValue('11.100');
    await tampak(page, 'qty-A1').fill('20');
    await expect(tampak(page, 'invoice-diskon-rp')).toHaveValue('20.100');
    await tampak(page, 'qty-A1').fill('10');
    await tampak(page, 'invoice-pajak').fill('11');
    await tampak(page, 'invoice-biaya').fill('2000');
    await expect(ringkasan(page)).toContainText('Pajak 11%');
    await expect(ringkasan(page)).toContainText('Biaya Lain');
    await expect(ringkasan(page)).toContainText(/Total \(dihitung server\)\s*Rp\s?112\.889/);

    const kirim = page.waitForRequest((r) => r.method() === 'POST' && r.url().endsWith('/api/mobile/invoices'));
    await tampak(page, 'terbitkan-invoice').dblclick();
    const body = (await kirim).postDataJSON();
    expect(body).toMatchObject({ pelanggan: 'PLG00001', salesman: null, transactionType: 'retail', diskonNominal: 11100, diskonPersen: 10, pajakPersen: 11, biayaLain: 2000, biayaNama: 'Biaya Lain' });
    expect(body.items).toEqual([
      { kode: 'A1', nama: 'Apel Fuji', jumlah: 10, hargaSatuan: 9000 },
      { kode: 'B1', nama: 'Beras Pulen', jumlah: 1, hargaSatuan: 21000 },
    ]);
    await expect(page.getByText(/^Invoice INV\/\d{4}\/0001 diterbitkan$/)).toBeVisible();
    await expect.poll(() => daftarInvoice(qiro, s)).toHaveLength(1);
    const [inv] = await daftarInvoice(qiro, s);
    expect(inv).toMatchObject({ total: 112889, sisa: 112889, status: 'PENDING' });
    expect(await sisaStok(qiro, s, 'A1')).toBe(40);

    // Two instalments, each sheet submitted with a double click.
    await ke(page, '/(app)/invoices');
    const daftar = tampak(page, 'daftar-invoice');
    await daftar.getByText(inv.nota).click();
    for (const [jumlah, status] of [['50000', 'SEBAGIAN'], [null, 'LUNAS']] as const) {
      await daftar.getByRole('button', { name: 'Catat Pembayaran' }).click();
      const sheet = tampak(page, 'sheet-bayar-invoice');
      await expect(sheet.getByText(`Bayar ${inv.nota}`)).toBeVisible();
      if (jumlah) {
        await expect(tampak(page, 'bayar-jumlah')).toHaveValue('112.889');
        await tampak(page, 'bayar-jumlah').fill(jumlah);
      } else {
        await expect(tampak(page, 'bayar-jumlah')).toHaveValue('62.889');
        await tampak(page, 'bayar-jumlah').fill('70000');
        await expect(page.getByText('Melebihi sisa — kelebihan bayar sah')).toBeVisible();
      }
      await page.getByRole('button', { name: 'Simpan pembayaran' }).dblclick();
      await expect(page.getByText('Pembayaran disimpan')).toBeVisible();
      await expect.poll(async () => (await daftarInvoice(qiro, s))[0].status).toBe(status);
      await expect(daftar.getByText(status, { exact: true })).toBeVisible();
    }
    expect((await daftarInvoice(qiro, s))[0].sudahbayar).toBe(120000);

    await page.evaluate(() => {
      (window as any).__bingkai = [];
      new MutationObserver((m) => {
        for (const r of m) for (const n of r.addedNodes) if (n instanceof HTMLIFrameElement) (window as any).__bingkai.push(n.getAttribute('srcdoc'));
      }).observe(document.body, { childList: true });
    });
    // The list's document: the rows shown, as printed from a frame.
    await page.getByRole('button', { name: 'Cetak', exact: true }).click();
    await expect.poll(() => page.evaluate(() => (window as any).__bingkai.length)).toBe(1);
    const daftarHtml: string = await page.evaluate(() => (window as any).__bingkai[0]);
    expect(daftarHtml).toContain('<h1>Data Invoice</h1>');
    expect(daftarHtml).toContain('<p class="sub">1 dari 1 invoice</p>');
    expect(daftarHtml).toContain(`<td>${inv.nota}</td><td>Bu Ani Lestari</td><td>05 Mar 25</td>`);
    expect(daftarHtml).toContain('<td>LUNAS</td>');

    // The delivery note, once; printed from a frame whose document is pinned.
    await daftar.getByRole('button', { name: 'Surat Jalan' }).click();
    await expect(tampak(page, 'layar-surat-jalan').getByText(`Invoice ${inv.nota}`)).toBeVisible();
    await expect(page.getByText('Stok tidak dikurangi lagi — invoice sudah memotongnya.')).toBeVisible();
    await expect(tampak(page, 'surat-penerima')).toHaveValue('Bu Ani Lestari');
    await expect(tampak(page, 'surat-alamat')).toHaveValue('Jl. Kenanga 2');
    await expect(page.getByText('Total 11 qty')).toBeVisible();
    await expect(tampak(page, 'simpan-surat-jalan')).toHaveAttribute('aria-disabled', 'true');
    await tampak(page, 'surat-nomor').fill(' SJ/2612/001 ');
    await tampak(page, 'surat-sopir').fill('Pak Darto');
    await tampak(page, 'surat-nopol').fill('d 1234 abc');
    const simpanSurat = page.waitForResponse((r) => r.request().method() === 'POST' && r.url().endsWith('/surat'));
    await tampak(page, 'simpan-surat-jalan').dblclick();
    expect((await simpanSurat).status()).toBe(201);
    await expect(page.getByText('Surat Jalan disimpan')).toBeVisible();
    await expect(tampak(page, 'kartu-surat-jalan').getByText('No. SJ/2612/001')).toBeVisible();
    await expect(tampak(page, 'kartu-surat-jalan').getByText('Sopir Pak Darto · No. polisi D 1234 ABC')).toBeVisible();
    await expect(page.getByText('Surat Jalan untuk invoice ini sudah ada.')).toHaveCount(0);

    await page.getByRole('button', { name: 'Cetak', exact: true }).click();
    await expect.poll(() => page.evaluate(() => (window as any).__bingkai.length)).toBe(2);
    const html: string = await page.evaluate(() => (window as any).__bingkai[1]);
    expect(html).toContain('<td class="k">Tanggal</td><td>05 Mar 25</td>');
    const berkas = resolve(import.meta.dirname, 'golden', 'surat-jalan.html');
    if (process.env.KOVRA_PERBARUI_EMAS === '1') {
      mkdirSync(resolve(import.meta.dirname, 'golden'), { recursive: true });
      writeFileSync(berkas, `${html.replaceAll(inv.nota, '<nota>')}\n`);
    }
    expect(html.replaceAll(inv.nota, '<nota>')).toBe(readFileSync(berkas, 'utf8').trim());
    expect(await daftarInvoice(qiro, s)).toHaveLength(1);
    // The print frames are sandboxed without scripts; the browser says so when a second one is printed.
    expect(consoleErrors.filter((e) => !e.includes("'about:srcdoc'"))).toEqual([]);
  });
});

test('a salesman load: the mode change drops typed discount, tax and cost; the load goes to his consigned stock at his price', async ({ page, qiro }) => {
  test.setTimeout(90_000);
  const s = await buka(page, qiro);
  await ke(page, '/(app)/invoice-form');
  await pilih(page, 'invoice-pelanggan', 'Pak Budi Santoso');
  await tampak(page, 'invoice-diskon-rp').fill('5000');
  await tampak(page, 'invoice-pajak').fill('11');
  await tampak(page, 'invoice-biaya').fill('3000');
  // The same mounted screen switched to loading a salesman.
  await page.evaluate(() => (window as any).__kovraAkar.router.setParams({ mode: 'muat' }));
  await expect(tampak(page, 'layar-form-invoice').getByText('Stok Salesman')).toBeVisible();
  await expect(tampak(page, 'invoice-pajak')).toHaveCount(0);
  await pilih(page, 'invoice-salesman-tujuan', 'Joko Sales');
  await expect(page.getByText('Harga baris mengikuti tipe harga salesman.')).toBeVisible();
  await tambahBarang(page, 'apel', 'Apel Fuji', '6');
  await expect(tampak(page, 'harga-A1')).toHaveValue('8000');
  await expect(tampak(page, 'terbitkan-invoice')).toHaveText('Muat ke Salesman (1 barang)');
  const kirim = page.waitForRequest((r) => r.method() === 'POST' && r.url().endsWith('/api/mobile/invoices'));
  await tampak(page, 'terbitkan-invoice').click();
  const body = (await kirim).postDataJSON();
  expect(body).toMatchObject({ pelanggan: s.salesId, salesman: null, transactionType: 'canvaser', diskonNominal: 0, diskonPersen: 0, pajakPersen: 0, biayaLain: 0, biayaNama: null });
  await expect(page.getByText(/^Invoice INV\/\d{4}\/\d{4} diterbitkan$/)).toBeVisible();
  await expect.poll(() => sisaStok(qiro, s, 'A1')).toBe(44);
  const [muat] = await daftarInvoice(qiro, s);
  expect(muat).toMatchObject({ pelangganNama: 'Joko Sales', total: 48000 });
});

for (const tema of TEMA_POTRET)
  test(`invoice form, list with the payment sheet and delivery note at every width, ${tema}`, async ({ page, qiro }) => {
    test.setTimeout(150_000);
    const s = await buka(page, qiro, { qiro_theme_mode: tema });
    const r = await fetch(`${qiro.url}/api/mobile/invoices`, {
      method: 'POST',
      headers: { authorization: `Bearer ${s.token}`, 'x-store-id': s.storeId, 'x-device-id': 'web', 'content-type': 'application/json' },
      body: JSON.stringify({ pelanggan: 'PLG00001', transactionType: 'retail', items: [{ kode: 'A1', nama: 'Apel Fuji', jumlah: 3, hargaSatuan: 9000 }] }),
    });
    const { nota } = await r.json();
    for (const lebar of LEBAR_POTRET) {
      await page.setViewportSize({ width: lebar, height: lebar < 600 ? 844 : 900 });
      await ke(page, '/(app)/invoice-form');
      await pilih(page, 'invoice-pelanggan', 'Bu Ani Lestari · GROSIR');
      await tambahBarang(page, 'apel', 'Apel Fuji', '2');
      await tampak(page, 'invoice-diskon-persen').fill('5');
      await page.waitForTimeout(300);
      await potretChromium(page, `invoice-form-${lebar}-${tema}`);
      await page.getByRole('button', { name: 'Hapus Apel Fuji' }).first().click();
      await ke(page, '/(app)/invoices');
      const baris = tampak(page, 'daftar-invoice').getByText(nota);
      await expect(baris).toBeVisible();
      if (!(await tampak(page, 'daftar-invoice').getByRole('button', { name: 'Catat Pembayaran' }).isVisible())) await baris.click();
      await tampak(page, 'daftar-invoice').getByRole('button', { name: 'Catat Pembayaran' }).click();
      await expect(tampak(page, 'bayar-jumlah')).toBeVisible();
      await page.waitForTimeout(400);
      await potretChromium(page, `invoice-bayar-${lebar}-${tema}`);
      await page.getByRole('button', { name: 'Batal' }).click();
      await ke(page, `/(app)/invoice-surat?nota=${encodeURIComponent(nota)}`);
      await expect(tampak(page, 'surat-nomor')).toBeVisible();
      await page.waitForTimeout(300);
      await potretChromium(page, `invoice-surat-${lebar}-${tema}`);
    }
  });

test('an invoice issued, then Kelola Barang opened before the answer: the user stays there', async ({ page, qiro }) => {
  await buka(page, qiro);
  await ke(page, '/(app)/invoice-form');
  await pilih(page, 'invoice-pelanggan', 'Pak Budi Santoso');
  await tambahBarang(page, 'beras', 'Beras Pulen', '2');
  await pindahSaatMenunggu(page, qiro, '/api/mobile/invoices', () => tampak(page, 'terbitkan-invoice').click(), /^Invoice INV\/\d{4}\/\d{4} diterbitkan$/);
});
