import { describe, expect, it } from 'vitest';
import { PESAN_TERCATAT } from '@/features/asisten/logika';
import {
  BIDANG_INTAKE, INSTRUKSI_FOTO, KUNCI_BOLEH_DIUBAH, PESAN_GAGAL_SIMPAN, PESAN_TANPA_USULAN, bacaNilai, hasilBacaFoto, hasilSimpanFoto, kesiapanIntake,
  nilaiTeks, placeholderIntake,
} from './intake';

const bidang = (k: string) => BIDANG_INTAKE.find((b) => b.kunci === k)!;

describe('photo intake', () => {
  it('fields in order with their placeholders', () => {
    expect(BIDANG_INTAKE.map((b) => b.kunci)).toEqual(['nama', 'hargajual', 'hargabeli', 'stokAwal', 'kategori', 'brand']);
    expect([placeholderIntake(bidang('nama')), placeholderIntake(bidang('hargajual'))]).toEqual(['Isi nama barang', '0']);
    expect([nilaiTeks(undefined), nilaiTeks(null), nilaiTeks(15000)]).toEqual(['', '', '15000']);
  });

  it.each([
    ['nama', '  Kopi Kapal Api 165 g ', 'Kopi Kapal Api 165 g'],
    ['kategori', '   ', ''],
    ['hargajual', 'Rp 15.000', 15000],
    ['hargajual', '2,5', 3],
    ['hargajual', '', ''],
    ['hargajual', '-500', undefined],
    ['hargajual', 'mahal', undefined],
    ['stokAwal', '12', 12],
    // Spoken and shorthand amounts read as the voice engine reads them.
    ['hargajual', 'lima belas ribu', 15000],
    ['hargajual', '15rb', 15000],
    ['hargabeli', 'Rp 7.500', 7500],
    // The reader knows no sign: a minus must not lose itself and turn into a price.
    ['hargajual', '- 500', undefined],
    ['hargajual', '−500', undefined],
    ['brand', ' Indofood ', 'Indofood'],
  ] as const)('%s ← %j gives %j', (k, teks, harap) => expect(bacaNilai(bidang(k), teks)).toBe(harap));

  it.each([
    [{ nama: 'Kopi', hargajual: 15000 }, false, null],
    [{ nama: ' ', hargajual: 15000 }, false, 'Lengkapi dulu: nama barang.'],
    [{ nama: 'Kopi', hargajual: 0 }, false, 'Lengkapi dulu: harga jual.'],
    [{}, true, 'Lengkapi dulu: nama barang dan harga jual.'],
    [{ nama: 'Kopi', hargajual: 15000 }, true, 'Pilih dulu nilai yang ditawarkan di atas.'],
  ])('kesiapanIntake(%j, %s)', (args, tertunda, harap) => expect(kesiapanIntake(args, tertunda)).toBe(harap));

  it('edits only the fields of the sheet and asks for a product', () => {
    expect([...KUNCI_BOLEH_DIUBAH]).toEqual(['nama', 'hargajual', 'hargabeli', 'stokAwal', 'kategori', 'brand']);
    expect(KUNCI_BOLEH_DIUBAH.has('kode')).toBe(false);
    expect(INSTRUKSI_FOTO.startsWith('Panggil tool products.create SEKARANG')).toBe(true);
  });

  const usulan = { tool: 'products.create', args: { nama: 'Teh' } };
  const tanya = { id: '1', role: 'user' as const, content: 'x' };
  it.each([
    ['a proposal', [tanya, { id: '1-a', role: 'assistant' as const, content: 'Saya siapkan', usulan }], null, { fase: 'usulan', id: '1-a' }],
    ['a text answer', [tanya, { id: '1-a', role: 'assistant' as const, content: 'Gambar tidak jelas.' }], null, { fase: 'galat', teks: 'Gambar tidak jelas.' }],
    ['an empty answer', [tanya, { id: '1-a', role: 'assistant' as const, content: '  ' }], null, { fase: 'galat', teks: PESAN_TANPA_USULAN }],
    // Busy assistant: nothing was sent, the old proposal at the end is not this photo's.
    ['no new message', [{ id: '0-a', role: 'assistant' as const, content: 'lama', usulan }], '0-a', { fase: 'galat', teks: PESAN_TANPA_USULAN }],
    ['the question last', [tanya], null, { fase: 'galat', teks: PESAN_TANPA_USULAN }],
  ])('after sending: %s', (_n, pesan, sebelum, harap) => expect(hasilBacaFoto(pesan, sebelum)).toEqual(harap));

  it.each([
    ['recorded', [{ id: '1-a-k', role: 'assistant' as const, content: PESAN_TERCATAT }], '1-a', null],
    ['refused', [{ id: '1-a-k', role: 'assistant' as const, content: 'Tidak tersimpan: Kode barang sudah dipakai.' }], '1-a', 'Tidak tersimpan: Kode barang sudah dipakai.'],
    // Nothing answered (the proposal was already gone): an old "Sudah dicatat." is no success.
    ['nothing new', [{ id: '1-a', role: 'assistant' as const, content: PESAN_TERCATAT }], '1-a', PESAN_GAGAL_SIMPAN],
  ])('after saving: %s', (_n, pesan, sebelum, harap) => expect(hasilSimpanFoto(pesan, sebelum)).toBe(harap));
});
