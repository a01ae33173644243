// The receipt as an HTML document for the system print dialog (and so as PDF). Every text taken from data
// is escaped exactly once, after any change of case, so "&" reads "&amp;" and never "&amp;amp;" or "&AMP;".

import { tampilDariWire } from '@/lib/qty';
import type { ReceiptItem, ReceiptTransaction } from './jenis';
import { barisPenutup, pelangganStruk, pengaturanStruk, type JenisStruk, type ReceiptStoreProfile } from './profil';
import { jumlahBarisStruk, potonganBaris, TANDA_CETAK_ULANG, totalItemStruk } from './struk';
import { angkaStruk, jamPanjang, tanggalBisnis, teksPembulatan, tglPanjang, waktuStruk } from './tata';

export function escapeHtml(teks: unknown): string {
  return String(teks ?? '')
    .replace(/&/g, '&amp;')
    .replace(/</g, '&lt;')
    .replace(/>/g, '&gt;')
    .replace(/"/g, '&quot;');
}

export function receiptPdfFileName(nota: unknown): string {
  const bersih = String(nota ?? '').replace(/[^A-Za-z0-9_-]/g, '');
  return `struk-${bersih || 'struk'}.pdf`;
}

export interface OpsiStrukHtml {
  jenis?: JenisStruk;
  logoDataUrl?: string | null;
  reprint?: boolean;
}

const teksAda = (v: unknown): v is string => typeof v === 'string' && v.trim() !== '';
const angka = (v: unknown) => (typeof v === 'number' && Number.isFinite(v) ? v : 0);

const GAYA = `
@page { size: 58mm auto; margin: 3mm; }
* { box-sizing: border-box; }
html, body { margin: 0; padding: 0; background: #fff; }
body { font-family: "Courier New", Courier, monospace; font-size: 9pt; color: #000; line-height: 1.35; }
/* Where the dialog's paper is wider than the slip (A4, a PDF), the receipt keeps its slip width. */
body { max-width: 52mm; margin: 0 auto; }
.tengah { text-align: center; }
.logo { width: 48px; height: auto; }
.nama { font-weight: bold; font-size: 11pt; }
.kecil { font-size: 8pt; }
.miring { font-style: italic; }
.tebal { font-weight: bold; }
.besar { font-size: 11pt; }
.baris { display: flex; justify-content: space-between; gap: 8px; }
.baris > :last-child { text-align: right; white-space: nowrap; }
.item { margin: 2px 0; }
hr { border: 0; margin: 4px 0; }
hr.ganda { border-top: 3px double #000; }
hr.putus { border-top: 1px dashed #000; }
hr.penuh { border-top: 1px solid #000; }
`;

export function buildReceiptHtml(
  profil: ReceiptStoreProfile | null | undefined,
  trx: ReceiptTransaction,
  items: readonly ReceiptItem[],
  opsi: OpsiStrukHtml = {},
): string {
  const e = escapeHtml;
  const jenis: JenisStruk = opsi.jenis === 'JASA' ? 'JASA' : 'BARANG';
  const baris = (kiri: string, kanan: string, kelas = '') =>
    `<div class="baris${kelas ? ' ' + kelas : ''}"><span>${kiri}</span><span>${kanan}</span></div>`;
  const h: string[] = [];

  h.push('<div class="tengah">');
  if (teksAda(opsi.logoDataUrl)) h.push(`<img class="logo" src="${e(opsi.logoDataUrl)}" alt="">`);
  h.push(`<div class="nama">${e((teksAda(profil?.nama) ? profil.nama.trim() : 'Toko Retail').toUpperCase())}</div>`);
  if (teksAda(profil?.tagline)) h.push(`<div class="kecil miring">${e(profil.tagline)}</div>`);
  if (teksAda(profil?.alamat)) h.push(`<div class="kecil">${e(profil.alamat)}</div>`);
  if (teksAda(profil?.notelp)) h.push(`<div class="kecil">${e(profil.notelp)}</div>`);
  h.push('</div>', '<hr class="ganda">');
  if (opsi.reprint) h.push(`<div class="tengah tebal">${e(TANDA_CETAK_ULANG)}</div>`);

  const waktu = waktuStruk(trx.createdAt);
  h.push(baris(e(trx.nota), e(trx.kasir)));
  h.push(baris(e(tglPanjang(waktu)), e(jamPanjang(waktu))));
  const pelanggan = pelangganStruk(pengaturanStruk(profil), trx.pelanggan);
  if (pelanggan) h.push(baris('Pelanggan', e(pelanggan)));

  h.push('<hr class="putus">');
  for (const it of items) {
    h.push('<div class="item">');
    h.push(`<div class="tebal">${e(it.nama)}</div>`);
    h.push(baris(`<span class="kecil">${e(tampilDariWire(it.qty))} x ${e(angkaStruk(angka(it.harga)))}</span>`, e(angkaStruk(jumlahBarisStruk(it)))));
    const potongan = potonganBaris(it);
    if (potongan > 0) h.push(baris('<span class="kecil">Diskon</span>', e(angkaStruk(-potongan))));
    h.push('</div>');
  }

  h.push('<hr class="putus">');
  h.push(baris('Total Item', e(totalItemStruk(items))));
  h.push(baris('Subtotal', e(angkaStruk(trx.subtotal)), 'tebal'));
  if (angka(trx.discount) > 0) h.push(baris('Diskon', '-' + e(angkaStruk(trx.discount))));
  if (angka(trx.biaya) > 0) h.push(baris(e(teksAda(trx.biayaNama) ? trx.biayaNama.trim() : 'Biaya'), '+' + e(angkaStruk(trx.biaya))));
  if (angka(trx.tax) > 0) h.push(baris(e(teksAda(trx.labelPajak) ? trx.labelPajak.trim() : 'Pajak (PPN)'), '+' + e(angkaStruk(trx.tax))));
  if (angka(trx.pembulatan) !== 0) h.push(baris('Pembulatan', e(teksPembulatan(angka(trx.pembulatan)))));
  h.push(baris('Grand Total', e(angkaStruk(trx.total)), 'tebal besar'));
  h.push('<hr class="penuh">');
  const metode = teksAda(trx.metode) ? trx.metode.trim() : null;
  if (metode) h.push(baris('Metode', e(metode)));
  h.push(baris(metode ? 'Bayar' : 'Tunai', e(angkaStruk(trx.paymentAmount))));
  if (typeof trx.sisaHutang === 'number' && Number.isFinite(trx.sisaHutang)) {
    h.push(baris('Sisa Hutang', e(angkaStruk(trx.sisaHutang))));
    if (teksAda(trx.jatuhTempo)) h.push(baris('Jatuh Tempo', e(tanggalBisnis(trx.jatuhTempo))));
  } else {
    h.push(baris('Kembali', e(angkaStruk(trx.kembalian))));
  }
  if (teksAda(trx.catatan)) h.push('<hr class="putus">', `<div class="kecil">Catatan: ${e(trx.catatan.trim())}</div>`);
  h.push('<hr class="putus">', '<div class="tengah kecil">');
  for (const b of barisPenutup(pengaturanStruk(profil), jenis)) h.push(`<div>${e(b)}</div>`);
  h.push('</div>');

  return [
    '<!DOCTYPE html>',
    '<html lang="id">',
    '<head>',
    '<meta charset="utf-8">',
    `<title>${e(trx.nota)}</title>`,
    `<style>${GAYA}</style>`,
    '</head>',
    '<body>',
    ...h,
    '</body>',
    '</html>',
  ].join('\n');
}
