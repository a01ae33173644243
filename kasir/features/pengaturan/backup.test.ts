import { describe, expect, it } from 'vitest';
import { unzipSync, strFromU8 } from 'fflate';
import { jalankanBackupPenuh, namaArsipBackup, namaEntriTabel, pesanHasilBackup, ringkasanBackup, type HasilTabelBackup } from './backup';

const HARI = new Date(2025, 0, 31, 8, 15, 0);
const ok = (kode: string, label: string, rowCount: number): HasilTabelBackup => ({ kode, label, csv: 'x\n', rowCount });
const gagal = (kode: string, label: string, sebab: string): HasilTabelBackup => ({ kode, label, csv: null, rowCount: 0, sebab });

describe('namaArsipBackup', () => {
  it.each([
    ['Toko Maju Jaya!', 'backup-toko-maju-jaya-2025-01-31.zip'],
    ['!!! ---', 'backup-2025-01-31.zip'],
    ['', 'backup-2025-01-31.zip'],
    [null, 'backup-2025-01-31.zip'],
    ['Kopi Kenangan Senja Kota Tua Jakarta Utara Raya', 'backup-kopi-kenangan-senja-kota-tua-jakarta-uta-2025-01-31.zip'],
    ['Warung ' + 'a'.repeat(32) + ' b', `backup-warung-${'a'.repeat(32)}--2025-01-31.zip`],
  ])('%j', (toko, nama) => expect(namaArsipBackup(toko, HARI)).toBe(nama));
  it('entry per table', () => expect(namaEntriTabel('products')).toBe('products.csv'));
});

describe('ringkasanBackup', () => {
  it('byte for byte, with a label holding a comma and a message holding quotes', () => {
    const teks = ringkasanBackup(
      [ok('products', 'Barang', 12), gagal('sales', 'Penjualan', 'Timeout "server" lambat'), ok('kategori', 'Barang, Jasa', 3), ok('a"b', 'Kutip "x"', 0)],
      { toko: 'Toko Maju', waktu: new Date(Date.UTC(2025, 0, 31, 8, 15, 0)) },
    );
    expect(teks).toBe(
      '# Backup Kovra PoS\n# Toko: Toko Maju\n# Dibuat: 2025-01-31T08:15:00.000Z\n\nkode,label,status,baris,keterangan\n' +
        'products,Barang,OK,12,""\n' +
        "sales,Penjualan,GAGAL,0,\"Timeout 'server' lambat\"\n" +
        'kategori,"Barang, Jasa",OK,3,""\n' +
        '"a""b","Kutip ""x""",OK,0,""\n',
    );
  });
  it('no store name', () => {
    expect(ringkasanBackup([], { toko: null, waktu: new Date(0) })).toBe('# Backup Kovra PoS\n# Toko: -\n# Dibuat: 1970-01-01T00:00:00.000Z\n\nkode,label,status,baris,keterangan\n');
  });
});

describe('pesanHasilBackup', () => {
  it.each([
    [[ok('a', 'A', 2), ok('b', 'B', 3)], { pesan: '2 tabel tersimpan (5 baris).', semuaGagal: false, adaGagal: false }],
    [[ok('a', 'A', 2), gagal('b', 'B', 'x'), gagal('c', 'C', 'y')], { pesan: '1 dari 3 tabel tersimpan (2 baris). Gagal: B, C.', semuaGagal: false, adaGagal: true }],
    [[gagal('a', 'A', 'x'), gagal('b', 'B', 'y')], { pesan: 'Tidak ada tabel yang berhasil diekspor.', semuaGagal: true, adaGagal: true }],
  ])('%#', (hasil, harap) => expect(pesanHasilBackup(hasil)).toEqual(harap));
});

describe('jalankanBackupPenuh', () => {
  const TABEL = [
    { kode: 'products', label: 'Barang' },
    { kode: 'sales', label: 'Penjualan' },
    { kode: 'customers', label: 'Pelanggan' },
  ];
  function jalan(gagalDi: Record<string, string>, simpanOk = true) {
    const diminta: string[] = [];
    const progres: string[] = [];
    const disimpan: { isi: Uint8Array; nama: string }[] = [];
    const p = jalankanBackupPenuh({
      tabel: TABEL,
      toko: 'Toko Maju Jaya!',
      sekarang: () => HARI,
      progres: (t) => progres.push(t),
      ekspor: async (kode) => {
        diminta.push(kode);
        if (gagalDi[kode]) throw new Error(gagalDi[kode]);
        return { kode, csv: `id\n${kode}-1\n${kode}-2\n`, rowCount: 2 };
      },
      simpan: async (isi, nama) => {
        disimpan.push({ isi, nama });
        return simpanOk ? { ok: true } : { ok: false, message: 'Unduhan tidak didukung.' };
      },
    });
    return { p, diminta, progres, disimpan };
  }

  it('the second of three tables fails: two CSVs and the summary, an info toast', async () => {
    const r = jalan({ sales: 'Timeout' });
    expect(await r.p).toEqual({ ok: true, pesan: '2 dari 3 tabel tersimpan (4 baris). Gagal: Penjualan.', jenis: 'info' });
    expect(r.progres).toEqual(['Barang (1/3)', 'Penjualan (2/3)', 'Pelanggan (3/3)', 'Menyusun arsip…']);
    expect(r.disimpan).toHaveLength(1);
    expect(r.disimpan[0]!.nama).toBe('backup-toko-maju-jaya-2025-01-31.zip');
    const isi = unzipSync(r.disimpan[0]!.isi);
    expect(Object.keys(isi)).toEqual(['products.csv', 'customers.csv', 'ringkasan.csv']);
    expect(strFromU8(isi['products.csv']!)).toBe('id\nproducts-1\nproducts-2\n');
    expect(strFromU8(isi['ringkasan.csv']!).split('\n')[6]).toBe('sales,Penjualan,GAGAL,0,"Timeout"');
  });

  it('a password refusal stops at once and saves nothing', async () => {
    const r = jalan({ products: 'Password salah.' });
    expect(await r.p).toEqual({ ok: false, pesan: 'Password salah.' });
    expect(r.diminta).toEqual(['products']);
    expect(r.disimpan).toEqual([]);
  });

  it('every table failing saves nothing', async () => {
    const r = jalan({ products: 'a', sales: 'b', customers: 'c' });
    expect(await r.p).toEqual({ ok: false, pesan: 'Tidak ada tabel yang berhasil diekspor.' });
    expect(r.disimpan).toEqual([]);
  });

  it('a save that is not ok is the failure', async () => {
    expect(await jalan({}, false).p).toEqual({ ok: false, pesan: 'Unduhan tidak didukung.' });
  });

  it('no tables loaded', async () => {
    const r = await jalankanBackupPenuh({ tabel: [], toko: '', progres: () => {}, ekspor: async () => ({ csv: '', rowCount: 0 }), simpan: async () => ({ ok: true }) });
    expect(r).toEqual({ ok: false, pesan: 'Daftar tabel belum termuat.' });
  });

  it('all succeed: a success toast', async () => {
    expect(await jalan({}).p).toEqual({ ok: true, pesan: '3 tabel tersimpan (6 baris).', jenis: 'success' });
  });
});
