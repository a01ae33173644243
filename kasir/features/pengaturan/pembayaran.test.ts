import { describe, expect, it } from 'vitest';
import { formLoyalitasDari, inputLoyalitasDari } from '@/features/keranjang/loyalitas';
import { INTERVAL_SEGAR_MS, barisMeja, pesanTambahMassal, teksPersenMeja } from './meja';
import { bolehUbahSakelar, hintFaktur, hintLapangan, ringkasTitipan } from './sales';
import { FORM_SKEMA_AWAL, bolehSimpanRadius, hintJualJasa, isianSkema, ringkasSkema, type SkemaBaris } from './jasa';
import {
  barisHubLayanan, barisRekening, barisTipe, bolehKirimForm, formKosong, isianForm, judulPerangkat, pembandingPerangkat, pesanTanyaLepas,
  pesanTanyaTipe, type CaraBerjualan, type FormBayar,
} from './pembayaran';

const f = (jenis: FormBayar['jenis'], isi: Partial<FormBayar>): FormBayar => ({ ...formKosong(jenis), ...isi });

describe('payment forms', () => {
  it.each([
    ['method with a name', f('metode', { nama: 'OVO' }), true],
    ['method blank', f('metode', { nama: '  ' }), false],
    ['account without bank', f('rekening', { nama: 'Budi', norek: '123' }), false],
    ['account without number', f('rekening', { nama: 'Budi', bank: 'BCA' }), false],
    ['account complete', f('rekening', { nama: 'Budi', bank: 'BCA', norek: '123' }), true],
    ['price type without code', f('tipe', { nama: 'Grosir' }), false],
    ['price type complete', f('tipe', { nama: 'Grosir', kode: 'g' }), true],
  ])('%s → submit %s', (_n, form, boleh) => expect(bolehKirimForm(form)).toBe(boleh));

  it('sends trimmed fields; a price type code upper-cased, an account edit with its number', () => {
    expect(isianForm(f('tipe', { kode: ' grosir ', nama: ' Grosir ', keterangan: '  ' }))).toEqual({
      intent: 'add_price_type',
      fields: { kode: 'GROSIR', nama: 'Grosir', keterangan: '' },
    });
    expect(isianForm(f('rekening', { ubah: true, no: 4, bank: ' BCA', norek: '12 ', nama: 'Budi', kode: '' }))).toEqual({
      intent: 'edit_account',
      fields: { no: 4, bank: 'BCA', norek: '12', nama: 'Budi', kode: '' },
    });
    expect(isianForm(f('rekening', { bank: 'BCA', norek: '12', nama: 'Budi' })).fields).not.toHaveProperty('no');
    expect(isianForm(f('metode', { nama: ' OVO ' }))).toEqual({ intent: 'add_method', fields: { nama: 'OVO' } });
  });

  it('card lines and the delete question of a price type', () => {
    expect(barisRekening({ no: 1, bank: 'BCA', norek: '123', nama: 'Budi', kode: 'BCA' })).toEqual(['BCA · 123', 'a.n. Budi · kode BCA']);
    expect(barisTipe({ kode: 'GROSIR', nama: 'Grosir', keterangan: '', usageCount: 3 })).toEqual(['Grosir (GROSIR)', '— · dipakai 3 barang']);
    expect(pesanTanyaTipe({ kode: 'G', nama: 'Grosir', usageCount: 3 })).toBe(
      '3 barang punya harga khusus tipe ini — ikut terhapus. Anda akan diminta mengetik ulang kodenya.',
    );
    expect(pesanTanyaTipe({ kode: 'G', nama: 'Grosir', usageCount: 0 })).toBe('Grosir tidak dipakai barang mana pun.');
  });
});

describe('device rows', () => {
  it.each([
    [{ deviceId: 'd-1', seatNo: 2, label: 'Kasir Depan', pendingCount: 2 }, '#2 · Kasir Depan', 'Kasir Depan', '2 transaksi di perangkat itu BELUM terkirim'],
    [{ deviceId: 'd-2', seatNo: 1, label: '', platform: 'web', pendingCount: 0 }, '#1 · web', 'd-2', 'd-2 tidak bisa membuka kasir sampai mengklaim kursi lagi.'],
    [{ deviceId: 'd-3', seatNo: 3, label: ' ', platform: '' }, '#3 · d-3', 'd-3', 'd-3 tidak bisa'],
  ])('%j', (p, judul, pembanding, tanya) => {
    expect(judulPerangkat(p)).toBe(judul);
    expect(pembandingPerangkat(p)).toBe(pembanding);
    expect(pesanTanyaLepas(p)).toContain(tanya);
  });
});

describe('selling-modes hub summaries', () => {
  const ringkas = (c: CaraBerjualan, laci?: boolean | null) => Object.fromEntries(barisHubLayanan(c, laci).map((b) => [b.key, b.ringkas]));
  it('names each mode and drops field sales when neither goods nor field sales are on', () => {
    const r = ringkas({ jualBarang: true, jualJasa: false, punyaLayanan: true, layananMejaMode: 'MEJA', laciKasirAktif: false, salesLapanganAktif: true, salesFakturAktif: false, absensiAktif: true });
    expect(r).toEqual({
      meja: 'Bill meja — mode pesanan, daftar meja & area',
      jasa: 'Aktif — jual jasa, talent, preset & fee',
      laci: 'Nonaktif — sesi laci & rekonsiliasi kas',
      sales: 'Lapangan aktif · Faktur nonaktif — salesman keliling & faktur B2B',
      absensi: 'Aktif — shift, jadwal, lokasi & terminal',
    });
    const s = ringkas({ jualBarang: false, jualJasa: true, layananMejaMode: 'COUNTER', salesLapanganAktif: false });
    expect(s.sales).toBeUndefined();
    expect(s.meja).toBe('Pesanan counter — mode pesanan, daftar meja & area');
    expect(s.laci).toBe('Sesi laci per perangkat — sesi laci & rekonsiliasi kas');
    expect(s.absensi).toBe('Shift, jadwal, lokasi & terminal — shift, jadwal, lokasi & terminal');
    expect(ringkas({ jualJasa: false, punyaLayanan: false }).jasa).toBe('Nonaktif — jual jasa, talent, preset & fee');
    expect(ringkas({ salesLapanganAktif: false }).sales).toBe('Lapangan nonaktif — salesman keliling & faktur B2B');
    // Without the server's flag the drawer follows the user's submenu.
    expect(ringkas({}, true).laci).toBe('Aktif — sesi laci & rekonsiliasi kas');
    expect(ringkas({ layananMejaMode: 'OFF' }).meja).toBe('Tidak dipakai — mode pesanan, daftar meja & area');
  });
});

describe('loyalty form', () => {
  it('sends the amount without leading zeros and empty counts as 0', () => {
    const f = { ...formLoyalitasDari({ aktif: true, ambangTransaksi: 0, ambangNominal: '0', diskonPersen: 5 }), ambangNominal: '001000000' };
    expect(f.ambangTransaksi).toBe('');
    expect(inputLoyalitasDari(f)).toMatchObject({ ambangTransaksi: 0, ambangNominal: '1000000', diskonPersen: 5 });
    expect(inputLoyalitasDari({ ...f, ambangNominal: '' }).ambangNominal).toBe('0');
  });
});

describe('table-service settings', () => {
  it.each([
    [5.5, '5,5'],
    [0, ''],
    [10, '10'],
    [undefined, ''],
  ])('percent %s shows as %j', (n, teks) => expect(teksPersenMeja(n)).toBe(teks));
  it('bulk add answer and a table line', () => {
    expect(pesanTambahMassal(9, 1)).toBe('9 meja ditambahkan, 1 sudah ada');
    expect(pesanTambahMassal(10, 0)).toBe('10 meja ditambahkan');
    expect(barisMeja({ kapasitas: 4, aktif: true }, 'Teras')).toBe('Teras · 4 kursi');
    expect(barisMeja({ kapasitas: 2, aktif: false }, null)).toBe('Tanpa area · 2 kursi · nonaktif');
  });
  it('the re-read period', () => expect(INTERVAL_SEGAR_MS).toBe(10_000));
});

describe('field-sales switches', () => {
  it.each([
    ['on, nothing refused', { aktif: true }, true, 'Mematikan menyembunyikan mode Sales, Monitoring Sales, dan Stok Sales. Data lama tetap tersimpan.'],
    ['on, switching off refused', { aktif: true, alasanTolakMati: 'Masih ada stok titipan.' }, false, 'Masih ada stok titipan.'],
    ['off, may switch on', { aktif: false, bolehMenyalakan: true }, true, 'Menyalakan membuka mode Sales, Monitoring Sales, dan Stok Sales untuk pemilik dan salesman.'],
    ['off, may not', { aktif: false, bolehMenyalakan: false }, false, 'Menyalakan membuka mode Sales, Monitoring Sales, dan Stok Sales untuk pemilik dan salesman.'],
    ['off, refused with a reason', { aktif: false, bolehMenyalakan: true, alasanTolakNyala: 'Paket tidak mencakup.' }, false, 'Paket tidak mencakup.'],
  ])('%s', (_n, s, boleh, hint) => {
    expect(bolehUbahSakelar(s)).toBe(boleh);
    expect(hintLapangan(s)).toBe(hint);
  });
  it('invoice hints follow the business type and the consigned-stock line shows only when there is some', () => {
    expect(hintFaktur({ aktif: true, ikutTemplate: true })).toMatch(/^Aktif mengikuti jenis usaha toko\./);
    expect(hintFaktur({ aktif: true, ikutTemplate: false })).toMatch(/Data lama tetap tersimpan\.$/);
    expect(hintFaktur({ aktif: false })).toMatch(/^Menyalakan membuka Buat\/Data Invoice/);
    expect(ringkasTitipan({ stokTitipan: 0, salesmanBerstok: 0, notaBelumLunas: 0 })).toBeNull();
    expect(ringkasTitipan({ stokTitipan: 12, salesmanBerstok: 2, notaBelumLunas: 3 })).toBe('Stok titipan: 12 item di 2 salesman · Nota lapangan belum lunas: 3');
  });
});

describe('service settings', () => {
  const baris = (x: Partial<SkemaBaris>): SkemaBaris => ({
    id: 's', talentNama: null, skema: 'BAGI_HASIL', persenTalent: 40, basis: 'BRUTO', ikutItemNonjasa: false, gajiPerPeriode: '0', periode: 'BULANAN',
    insentifPerOrder: '0', berlakuDari: '2026-12-19', catatan: null, ...x,
  });
  it.each([
    [baris({}), 'Bagi hasil 40% (bruto)'],
    [baris({ basis: 'NETO', ikutItemNonjasa: true, persenTalent: 35 }), 'Bagi hasil 35% (neto, + non-jasa)'],
    [baris({ skema: 'GAJI', gajiPerPeriode: '3000000', periode: 'MINGGUAN' }), 'Gaji Rp 3.000.000 / mingguan'],
    [baris({ skema: 'GAJI', gajiPerPeriode: '100000', periode: 'HARIAN', insentifPerOrder: '5000' }), 'Gaji Rp 100.000 / harian + insentif Rp 5.000/order'],
  ])('%j', (s, teks) => expect(ringkasSkema(s).replace(/\u00a0/g, ' ')).toBe(teks));
  it.each([
    ['500', 500, false],
    ['350', 500, true],
    ['0', 500, false],
    ['', null, false],
    ['200', null, true],
  ])('radius %j stored %s → %s', (t, s, b) => expect(bolehSimpanRadius(t, s)).toBe(b));
  it('hints and the save body', () => {
    expect(hintJualJasa(true, false)).toBe('Menu Layanan Jasa dan Preset Layanan aktif.');
    expect(hintJualJasa(false, true)).toMatch(/^Dimatikan, tetapi toko sudah punya preset layanan/);
    expect(hintJualJasa(false, false)).toMatch(/^Nyalakan untuk jasa seperti servis/);
    expect(isianSkema({ ...FORM_SKEMA_AWAL, gajiPerPeriode: '', insentifPerOrder: '005000', catatan: '  ' })).toEqual({
      talentId: null, skema: 'BAGI_HASIL', persenTalent: 40, basis: 'BRUTO', ikutItemNonjasa: false, gajiPerPeriode: '0', periode: 'BULANAN', insentifPerOrder: '5000', catatan: null,
    });
  });
});
