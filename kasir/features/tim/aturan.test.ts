import { describe, expect, it } from 'vitest';
import { bolehHapusJabatan, halamanPengguna, inisialPengguna, isianAkun, ketikKodeJabatan, opsiLevel, petaLevel, validasiAkun, type IsianAkun } from './aturan';

describe('role code', () => {
  it.each([
    ['gudang', 'GUDANG'],
    ['kasir 2', 'KASIR2'],
    ['ka-sir_x', 'KASIR_X'],
    ['a'.repeat(25), 'A'.repeat(20)],
  ])('%j → %j', (t, h) => expect(ketikKodeJabatan(t)).toBe(h));
  it.each([
    [{ kode: 'OWNER', nama: 'Pemilik', userCount: 0 }, false],
    [{ kode: 'owner', nama: 'Pemilik', userCount: 0 }, false],
    [{ kode: 'GUDANG', nama: 'Gudang', userCount: 2 }, false],
    [{ kode: 'GUDANG', nama: 'Gudang', userCount: 0 }, true],
  ])('delete %j → %s', (j, ok) => expect(bolehHapusJabatan(j)).toBe(ok));
  it('levels: six labels, every module sent', () => {
    expect(opsiLevel().map((o) => o.label)).toEqual(['0 · Tidak ada', '1 · Baca', '2 · Tambah', '3 · Ubah', '4 · Hapus', '5 · Penuh']);
    const d = { nama: 'Gudang', levels: { INVENTORY: 3 }, modules: [{ slug: 'POS', label: 'Kasir' }, { slug: 'INVENTORY', label: 'Stok' }, { slug: 'REPORTS', label: 'Laporan' }] };
    expect(petaLevel(d, { REPORTS: 1 })).toEqual({ POS: 0, INVENTORY: 3, REPORTS: 1 });
  });
});

describe('account form', () => {
  const isi: IsianAkun = { username: 'kasir2', nama: 'Kasir Dua', jabatan: 'KASIR', password: 'rahasia', nohp: '', alamat: '  ' };
  it.each([
    [true, {}, {}],
    [true, { password: '12345' }, { password: 'Password minimal 6 karakter' }],
    [true, { password: '' }, { password: 'Wajib diisi' }],
    [true, { username: ' ', nama: '', jabatan: null }, { username: 'Wajib diisi', nama: 'Wajib diisi', jabatan: 'Jabatan wajib dipilih' }],
    [false, { password: '' }, {}],
    [false, { password: '12345' }, { password: 'Password minimal 6 karakter' }],
    [false, { username: '' }, {}],
  ])('creating %s with %j', (membuat, ubah, galat) => expect(validasiAkun(membuat)({ ...isi, ...ubah })).toEqual(galat));
  it('the body: empty password is null, blank texts null, username only when creating', () => {
    expect(isianAkun({ ...isi, password: '' }, false)).toEqual({ nama: 'Kasir Dua', jabatan: 'KASIR', nohp: null, alamat: null, password: null });
    expect(isianAkun({ ...isi, username: ' kasir2 ' }, true)).toEqual({ username: 'kasir2', nama: 'Kasir Dua', jabatan: 'KASIR', nohp: null, alamat: null, password: 'rahasia' });
  });
  it('initials and pages', () => {
    expect(inisialPengguna('sari dewi', 'sari')).toBe('SA');
    expect(inisialPengguna('', 'kasir2')).toBe('KA');
    expect(halamanPengguna({ users: [], total: 45, page: 2, totalPages: 3, canManage: true, positions: [] }).hasMore).toBe(true);
    expect(halamanPengguna({ users: [], total: 45, page: 3, totalPages: 3, canManage: true, positions: [] }).hasMore).toBe(false);
  });
});
