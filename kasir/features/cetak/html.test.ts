// The HTML receipt: escaping once, capitals before escaping, its rows, and the PDF file name.
process.env.TZ = 'Asia/Jakarta';

import { describe, expect, it } from 'vitest';
import { buildReceiptHtml, escapeHtml, receiptPdfFileName } from './html';
import type { ReceiptItem, ReceiptTransaction } from './jenis';
import { PROFIL_KOSONG, type ReceiptStoreProfile } from './profil';

const PROFIL: ReceiptStoreProfile = { ...PROFIL_KOSONG, nama: 'Sari & Putra', tagline: 'Kopi "enak" <asli>', alamat: 'Jl. A & B', notelp: '0812' };
const TRX: ReceiptTransaction = {
  nota: 'T261200042',
  kasir: 'SITI',
  createdAt: '2026-12-16T03:04:05.000Z',
  subtotal: 30_000,
  discount: 1_000,
  biaya: 1_500,
  biayaNama: 'Service & Antar',
  tax: 3_000,
  labelPajak: 'PB1 & PBJT',
  pembulatan: -200,
  total: 33_300,
  paymentAmount: 50_000,
  kembalian: 16_700,
  catatan: 'Tanpa <b>es</b>',
  pelanggan: 'Budi & Ani',
  jenisOrder: 'DINE_IN',
  mejaLabel: 'Meja 9',
};
const ITEMS: ReceiptItem[] = [
  { nama: 'Kopi <script>alert(1)</script>', qty: '1.5', harga: 20_000, catatan: 'catatan baris' },
];

/** The visible text of the body, tags dropped, entities left as written. */
const teks = (html: string) =>
  html
    .replace(/^[\s\S]*<body>/, '')
    .replace(/<[^>]+>/g, ' ')
    .replace(/\s+/g, ' ')
    .trim();

describe('escapeHtml', () => {
  it.each([
    ['a & b', 'a &amp; b'],
    ['<i>"x"</i>', '&lt;i&gt;&quot;x&quot;&lt;/i&gt;'],
    ["O'Brien", "O'Brien"],
    ['&amp;', '&amp;amp;'],
    [null, ''],
  ])('%j', (t, want) => expect(escapeHtml(t)).toBe(want));
});

describe('receiptPdfFileName', () => {
  it.each([
    ['T261200042', 'struk-T261200042.pdf'],
    ['///', 'struk-struk.pdf'],
    ['K3/2612 00001', 'struk-K3261200001.pdf'],
    ['../../etc/passwd', 'struk-etcpasswd.pdf'],
    ['nota_1-a', 'struk-nota_1-a.pdf'],
    ['', 'struk-struk.pdf'],
  ])('%j', (nota, want) => expect(receiptPdfFileName(nota)).toBe(want));
});

describe('buildReceiptHtml', () => {
  const html = buildReceiptHtml(PROFIL, TRX, ITEMS, { reprint: true, logoDataUrl: 'data:image/png;base64,QUJD"x' });

  it('escapes every data field exactly once, capitals first', () => {
    expect(html).toContain('<div class="nama">SARI &amp; PUTRA</div>');
    expect(html).not.toMatch(/&amp;amp;|&AMP;/);
    for (const s of ['Service &amp; Antar', 'PB1 &amp; PBJT', 'Jl. A &amp; B', 'Budi &amp; Ani', 'Kopi &quot;enak&quot; &lt;asli&gt;', 'Tanpa &lt;b&gt;es&lt;/b&gt;'])
      expect(html).toContain(s);
    expect(html).toContain('Kopi &lt;script&gt;alert(1)&lt;/script&gt;');
    expect(html).not.toContain('<script');
    expect(html).toContain('<img class="logo" src="data:image/png;base64,QUJD&quot;x" alt="">');
    expect(html).toContain('<title>T261200042</title>');
  });

  it('rows in order: header, reprint, sale, lines, totals, payment, note, closing lines', () => {
    expect(teks(html)).toBe(
      [
        'SARI &amp; PUTRA Kopi &quot;enak&quot; &lt;asli&gt; Jl. A &amp; B 0812',
        '** CETAK ULANG **',
        'T261200042 SITI 16/12/2026 10:04:05 Pelanggan Budi &amp; Ani',
        'Kopi &lt;script&gt;alert(1)&lt;/script&gt; 1,5 x 20.000 30.000',
        'Total Item 1,5 Subtotal 30.000 Diskon -1.000 Service &amp; Antar +1.500 PB1 &amp; PBJT +3.000 Pembulatan -200 Grand Total 33.300',
        'Tunai 50.000 Kembali 16.700',
        'Catatan: Tanpa &lt;b&gt;es&lt;/b&gt;',
        'Terima Kasih Barang yang sudah dibeli tidak dapat ditukar/dikembalikan',
      ].join(' '),
    );
    expect(html).toContain('@page { size: 58mm auto; margin: 3mm; }');
    expect(html).toMatch(/<html lang="id">[\s\S]*<meta charset="utf-8">/);
    // Neither the order summary nor the line notes.
    expect(html).not.toContain('Makan di tempat');
    expect(html).not.toContain('catatan baris');
  });

  it.each([
    ['with a method', { metode: 'QRIS' }, PROFIL, ['Metode QRIS Bayar 50.000 Kembali'], ['Tunai']],
    ['credit', { metode: 'KREDIT', sisaHutang: 0, jatuhTempo: '2027-01-31' }, PROFIL, ['Sisa Hutang 0 Jatuh Tempo 31/01/2027'], ['Kembali']],
    ['walk-in customer', { pelanggan: 'umum' }, PROFIL, [], ['Pelanggan']],
    ['customers hidden by the store', {}, { ...PROFIL, strukPelanggan: false }, [], ['Pelanggan']],
    ['service closing lines', {}, { ...PROFIL, strukPenutupJasa: 'Garansi 7 hari' }, [], []],
    ['no store name; missing amounts read 0', { discount: undefined, kembalian: undefined }, PROFIL_KOSONG, ['TOKO RETAIL', 'Kembali 0'], ['Diskon']],
  ])('%s', (_n, ubah, profil, ada, tiada) => {
    const t = teks(buildReceiptHtml(profil as ReceiptStoreProfile, { ...TRX, ...(ubah as object) } as ReceiptTransaction, ITEMS));
    for (const s of ada) expect(t).toContain(s);
    for (const s of tiada) expect(t).not.toContain(s);
  });

  it('the kind picks the closing lines; a line discount shows under its line', () => {
    const t = teks(buildReceiptHtml({ ...PROFIL, strukPenutupJasa: 'Garansi 7 hari' }, TRX, [{ nama: 'Servis', qty: 1, harga: 50_000, diskon: 5_000 }], { jenis: 'JASA' }));
    expect(t).toContain('Servis 1 x 50.000 50.000 Diskon -5.000');
    expect(t.endsWith('Garansi 7 hari')).toBe(true);
  });
});
