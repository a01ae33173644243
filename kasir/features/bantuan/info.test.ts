import { describe, expect, it } from 'vitest';
import { BATAS_INFO, INFO_HALAMAN } from './info';
import { bacaDilihat, INFO_GENERIK, infoUntuk, kunciInfo } from './logika';

const KUNCI = 'abc asset-categories asset-detail asset-form assets attendance attendance-terminals cart cs-chat cs-inbox customer-form customer-loyalty customers debts expense-types expenses history index invoice-create invoice-surat invoices kas kasir komisi layanan layanan-cart layanan-detail layanan-preset meja meja-bill meja-hub meja-pilih-item meja-split meja-tagih module muat-stok-salesman notifications order-manage order-selesai payment preset-barang price-history printer product-form product-impor product-kategori product-merek product-refs products profile purchase-create purchase-form purchase-receive purchases report-attendance report-debts report-fee-talent report-layanan report-meja report-operational report-performa-talent report-pos report-purchases report-receivables report-sales-invoice report-sesi-talent report-view reports resep-pilih role-form roles settings settings-assistant settings-backup settings-cs-whatsapp settings-devices settings-general settings-laci settings-layanan settings-layanan-jasa settings-layanan-meja settings-layanan-sales settings-loyalitas settings-payment shifts shopping stock stock-adjustment stock-adjustment-form stock-expiring stock-in stock-in-form stock-low stock-mutasi stock-out stock-out-form stock-retur stock-surat-jalan stock-valuasi store-analysis supplier-form suppliers talent-orders tasks transaction-detail user-form users users-admin variasi'.split(' ');

describe('page help records', () => {
  it('exactly the 109 keys', () => {
    expect(KUNCI).toHaveLength(109);
    expect(Object.keys(INFO_HALAMAN).sort()).toEqual([...KUNCI].sort());
  });
  it.each(KUNCI)('%s keeps within the authoring limits', (k) => {
    const r = INFO_HALAMAN[k]!;
    expect(r.ringkas.length).toBeGreaterThan(10);
    expect(r.ringkas.length).toBeLessThanOrEqual(BATAS_INFO.ringkas);
    expect(r.bisa.length).toBeGreaterThanOrEqual(1);
    expect(r.bisa.length).toBeLessThanOrEqual(BATAS_INFO.bisa);
    expect((r.tips ?? []).length).toBeLessThanOrEqual(BATAS_INFO.tips);
    for (const t of [...r.bisa, ...(r.tips ?? []), ...(r.istilah ?? []).map((i) => i.arti)]) expect(t.length).toBeLessThanOrEqual(BATAS_INFO.item);
  });
  it('the three written records', () => {
    expect(INFO_HALAMAN.kas).toEqual({
      ringkas: 'Laci Kasir: sesi kas per perangkat, dari modal awal sampai setoran.',
      bisa: ['Buka sesi dengan modal awal', 'Catat uang masuk dan keluar di luar penjualan', 'Tutup sesi dan lihat selisih antara hitungan dan isi laci'],
      tips: ['Saldo dihitung dari catatan transaksi, bukan diketik — selisih berarti ada yang belum tercatat.'],
      istilah: [{ istilah: 'Setoran', arti: 'uang yang Anda serahkan saat menutup sesi.' }],
    });
    expect(INFO_HALAMAN.kasir!.istilah).toEqual([{ istilah: 'Nota', arti: 'nomor unik setiap transaksi, dipakai untuk mencari riwayat.' }]);
    expect(INFO_HALAMAN.index!.bisa).toHaveLength(4);
  });
});

describe('help keys', () => {
  it.each<[string, Record<string, string>, string]>([
    ['/(app)/stock-admin', { view: 'low' }, 'stock-low'],
    ['/(app)/stock-admin', {}, 'stock'],
    ['/(app)/product-refs', { jenis: 'merek' }, 'product-merek'],
    ['/(app)/product-refs', {}, 'product-refs'],
    ['/(app)/impor-barang', {}, 'product-impor'],
    ['/(app)/report-view', { kind: 'pos' }, 'report-pos'],
    ['/(app)/report-view', { kind: 'lain' }, 'report-view'],
    ['/(app)', {}, 'index'],
    ['/(app)/cart', {}, 'cart'],
  ])('kunciInfo(%s, %j) = %s', (p, q, want) => {
    expect(kunciInfo(p, q)).toBe(want);
  });
  it('mended: the settings-general screen keeps its own record (the alias applies only without one)', () => {
    expect(kunciInfo('/(app)/settings-general')).toBe('settings-general');
    expect(infoUntuk(kunciInfo('/(app)/settings-general')).info).toBe(INFO_HALAMAN['settings-general']);
  });
  it('records, the generic record and the seen list', () => {
    expect(infoUntuk('kasir')).toEqual({ info: INFO_HALAMAN.kasir, generik: false });
    expect(infoUntuk('tidak-ada')).toEqual({ info: INFO_GENERIK, generik: true });
    expect(bacaDilihat('["kasir",1,"kas"]')).toEqual(['kasir', 'kas']);
    expect(bacaDilihat('rusak')).toEqual([]);
    expect(bacaDilihat(null)).toEqual([]);
  });
});
