// Credit selling in the real shell's web view (WebKitGTK) against its own stand-in: an invoice re-priced for its
// customer, an instalment clicked twice and recorded once, the delivery note written once and printed as A4 (read
// back as PDF text), a deactivated customer gone from the device; screenshots of the customer and invoice screens.
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { expect } from '@playwright/test';
import { test, type Shell } from '../lib/shell';
import { seedQiro } from '../lib/qiro';
import { isiSesi } from '../lib/jual';
import { masukHalamanShell } from '../lib/masuk-shell';
import { LEBAR_POTRET, TEMA_POTRET, potretShell, ukurShell } from '../lib/shots';

const js = (s: Shell, kode: string) => s.evaluate('main', kode);
const tunggu = (s: Shell, kode: string, apa: string, ms = 30_000) => s.until(() => js(s, kode).catch(() => null), (v) => Boolean(v), apa, ms);
const sel = (id: string) => `[...document.querySelectorAll('[data-testid="${id}"]')].find((e) => e.getClientRects().length > 0)`;
const isi = (s: Shell, id: string, v: string) =>
  js(s, `const el = ${sel(id)}; const proto = el instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
    Object.getOwnPropertyDescriptor(proto, 'value').set.call(el, ${JSON.stringify(v)}); el.dispatchEvent(new Event('input', { bubbles: true })); return el.value;`);
const klikTeks = (s: Shell, role: string, teks: string) =>
  js(s, `const el = [...document.querySelectorAll('[role="${role}"]')].find((e) => e.getClientRects().length > 0 && e.textContent.includes(${JSON.stringify(teks)}));
    if (!el) return false; el.click(); return true;`);
const klikLabel = (s: Shell, label: string, kali = 1) =>
  js(s, `const el = [...document.querySelectorAll('[aria-label="${label}"]')].find((e) => e.getClientRects().length > 0);
    if (!el) return false; for (let i = 0; i < ${kali}; i++) el.click(); return true;`);
const klik = (s: Shell, id: string, kali = 1) => js(s, `const el = ${sel(id)}; if (!el) return false; for (let i = 0; i < ${kali}; i++) el.click(); return true;`);
const ke = (s: Shell, rute: string) => js(s, `window.__kovraAkar.router.navigate(${JSON.stringify(rute)}); return true;`);
const adaTeks = (teks: string) => `return document.body.innerText.includes(${JSON.stringify(teks)})`;

async function buka(launch: (o?: any) => Promise<Shell>, tema: 'light' | 'dark' = 'light') {
  const s = await launch({ env: { QIRO_TEST_CONTROL: '1' } });
  const w = await s.until(() => s.window('main'), (w) => !!w && w.visible && /^http:\/\/127\.0\.0\.1:\d+\//.test(w.url), 'main window');
  const server = { url: new URL(w.url).origin };
  const tag = `shell-inv-${Date.now()}`;
  const r = await seedQiro(server, {
    users: [{ email: `${tag}@uji.id`, password: 'sandi-uji-123', name: 'Sari Wulandari' }],
    stores: [
      {
        name: 'Toko Kredit',
        slug: tag,
        owner: `${tag}@uji.id`,
        settings: { priceTypes: [{ kode: 'UMUM', nama: 'Umum' }, { kode: 'GROSIR', nama: 'Grosir' }], paymentMethods: [{ nama: 'Cash' }, { nama: 'Transfer' }] },
        products: [{ kode: 'A1', nama: 'Apel Fuji', hargajual: 10000, hargabeli: 6000, sisa: 50, satuan: 'kg', prices: [{ kode_tipe: 'GROSIR', harga: 9000 }] }],
        customers: [
          { kode: 'PLG00001', nama: 'Bu Ani Lestari', kodeTipeHarga: 'GROSIR', nohp: '081200000001', alamat: 'Jl. Kenanga 2' },
          { kode: 'PLG00002', nama: 'Pak Budi Santoso' },
        ],
      },
    ],
  });
  const sesi = { token: r.users[0].token, userId: r.users[0].id, nama: 'Sari Wulandari', storeId: r.stores[0].id, storeName: 'Toko Kredit' };
  await masukHalamanShell(s, { ...isiSesi(sesi), qiro_theme_mode: tema });
  await tunggu(s, `return (await window.__kovraAkar.db.getProductCount()) >= 1`, 'catalogue');
  return { s, server, sesi };
}

const dari = async (server: { url: string }, sesi: { token: string; storeId: string }, path: string, init: RequestInit = {}) =>
  (await fetch(`${server.url}${path}`, {
    ...init,
    headers: { authorization: `Bearer ${sesi.token}`, 'x-store-id': sesi.storeId, 'x-device-id': 'web', 'content-type': 'application/json' },
  })).json();

test('WebKitGTK: an invoice re-priced for its customer, an instalment clicked twice recorded once, one delivery note printed as A4, a deactivated customer off the device', async ({ launch }) => {
  test.setTimeout(180_000);
  const { s, server, sesi } = await buka(launch);
  await ukurShell(s, 1280, 900);

  await ke(s, '/(app)/invoice-form');
  await tunggu(s, adaTeks('INV/'), 'the next number');
  await klik(s, 'invoice-pelanggan');
  await tunggu(s, `return document.querySelectorAll('[role="option"]').length > 0`, 'customer options');
  expect(await klikTeks(s, 'option', 'Bu Ani Lestari')).toBe(true);
  await isi(s, 'cari-barang-stok', 'apel');
  await tunggu(s, `return !!document.querySelector('[aria-label="Tambah Apel Fuji"]')`, 'search result');
  await klikLabel(s, 'Tambah Apel Fuji');
  await tunggu(s, `return ${sel('harga-A1')}?.value === '9000'`, 'the special price of the customer');
  await isi(s, 'qty-A1', '5');
  await isi(s, 'invoice-diskon-persen', '10');
  await tunggu(s, `return ${sel('invoice-diskon-rp')}?.value === '4.500'`, 'the discount in rupiah');
  await klik(s, 'terbitkan-invoice', 2);
  await tunggu(s, adaTeks('diterbitkan'), 'the toast');
  const list = await dari(server, sesi, '/api/mobile/invoices/list');
  expect(list.invoices.map((i: any) => [i.total, i.status])).toEqual([[40500, 'PENDING']]);
  const nota: string = list.invoices[0].nota;

  await ke(s, '/(app)/invoices');
  await tunggu(s, `return ${sel('daftar-invoice')}?.innerText.includes(${JSON.stringify(nota)})`, 'the invoice listed');
  expect(await klikTeks(s, 'button', nota)).toBe(true);
  await tunggu(s, `return !!document.querySelector('[aria-label="Catat Pembayaran"]')`, 'the row opened');
  await klikLabel(s, 'Catat Pembayaran');
  await tunggu(s, `return ${sel('bayar-jumlah')}?.value === '40.500'`, 'the remaining amount');
  await isi(s, 'bayar-jumlah', '20000');
  await klikLabel(s, 'Simpan pembayaran', 2);
  await tunggu(s, adaTeks('Pembayaran disimpan'), 'the payment toast');
  await s.until(async () => (await dari(server, sesi, '/api/mobile/invoices/list')).invoices[0], (i: any) => i?.status === 'SEBAGIAN', 'partly paid');
  expect((await dari(server, sesi, '/api/mobile/invoices/list')).invoices[0].sudahbayar).toBe(20000);

  await ke(s, `/(app)/invoice-surat?nota=${encodeURIComponent(nota)}`);
  await tunggu(s, `return ${sel('surat-penerima')}?.value === 'Bu Ani Lestari'`, 'the delivery note prefilled');
  await isi(s, 'surat-nomor', 'SJ/001');
  await klik(s, 'simpan-surat-jalan', 2);
  await tunggu(s, adaTeks('No. SJ/001'), 'the stored note');
  expect(await js(s, adaTeks('Surat Jalan untuk invoice ini sudah ada.'))).toBe(false);

  // "Cetak" prints the A4 note from its own frame; the file printer writes it, read back as PDF text.
  const since = (await s.journal()).at(-1)!.seq;
  await js(s, `setTimeout(() => [...document.querySelectorAll('[aria-label="Cetak"]')].find((e) => e.getClientRects().length > 0).click(), 50); return true`);
  await s.waitFor((e) => e.seq > since && e.kind === 'print-dialog' && e.window === 'main', 'print dialog');
  await s.until(() => s.control('print-dialog', { op: 'list' }), (v) => v.length === 1, 'dialog listed');
  const pdf = join(s.dir.root, 'surat-jalan.pdf');
  await s.until(() => s.control('print-dialog', { op: 'pdf', path: pdf }), (v) => v.printed === true, 'file printer chosen');
  expect(await s.waitFor((e) => e.seq > since && e.kind === 'print-done', 'print job done')).toMatchObject({ window: 'main', ok: true });
  await s.until(async () => existsSync(pdf) && readFileSync(pdf).length > 0, (v) => v, 'PDF written');
  const teks = execFileSync('pdftotext', ['-layout', pdf, '-']).toString();
  expect(teks).toContain('SURAT JALAN');
  expect(teks).toContain(`No. SJ/001 · Ref. Invoice ${nota}`);
  expect(teks).toMatch(/Kepada\s+Bu Ani Lestari/);
  expect(teks).toMatch(/1\s+Apel Fuji\s+5\s+kg/);
  expect(teks).not.toContain('Barang dari invoice');

  // Pak Budi switched off on the server: the next pull takes him off the device.
  await dari(server, sesi, '/api/mobile/customers/PLG00002', { method: 'PUT', body: JSON.stringify({ status: 'Non-Aktif' }) });
  await js(s, `const k = window.__kovraAkar; await k.tungguSyncSelesai(); k.sinkronkanSekarang(); await k.tungguSyncSelesai(); return true;`);
  await tunggu(s, `return JSON.stringify((await window.__kovraAkar.db.searchCustomers('')).map((c) => c.kode)) === '["PLG00001"]'`, 'the inactive customer gone');
});

for (const tema of TEMA_POTRET)
  test(`WebKitGTK screenshots of customers, invoices and the delivery note, ${tema}`, async ({ launch }) => {
    test.setTimeout(240_000);
    const { s, server, sesi } = await buka(launch, tema);
    const { nota } = await dari(server, sesi, '/api/mobile/invoices', {
      method: 'POST',
      body: JSON.stringify({ pelanggan: 'PLG00001', transactionType: 'retail', items: [{ kode: 'A1', nama: 'Apel Fuji', jumlah: 3, hargaSatuan: 9000 }] }),
    });
    for (const lebar of LEBAR_POTRET) {
      await ukurShell(s, lebar, lebar < 600 ? 844 : 900);
      const layar: [string, string, string][] = [
        ['/(app)/customers', `return ${sel('daftar-pelanggan')}?.innerText.includes('Bu Ani Lestari')`, 'pelanggan-daftar'],
        ['/(app)/customer-form?kode=PLG00001', `return ${sel('pelanggan-nama')}?.value === 'Bu Ani Lestari'`, 'pelanggan-form'],
        ['/(app)/customer-loyalty', adaTeks('Biaya diskon loyalitas'), 'pelanggan-loyalitas'],
        ['/(app)/invoices', `return ${sel('daftar-invoice')}?.innerText.includes(${JSON.stringify(nota)})`, 'invoice-daftar'],
        ['/(app)/invoice-form', `return !!${sel('cari-barang-stok')} && document.body.innerText.includes('INV/')`, 'invoice-form'],
        [`/(app)/invoice-surat?nota=${encodeURIComponent(nota)}`, `return ${sel('surat-penerima')}?.value === 'Bu Ani Lestari'`, 'invoice-surat'],
      ];
      for (const [rute, siap, nama] of layar) {
        await ke(s, rute);
        await tunggu(s, siap, nama);
        await new Promise((r) => setTimeout(r, 600));
        await potretShell(s, `${nama}-${lebar}-${tema}`);
      }
    }
  });
