import { describe, expect, it, vi } from 'vitest';
import { AntreanUcapan, kirimLog, ringkasHasil } from './antrean';

const isi = (transkrip: string) => ({ transkrip, hasil: 'tidak-dikenal' as const, langkah: 0, petunjuk: 3 });

describe('AntreanUcapan', () => {
  it('keeps at most 200 entries, dropping the oldest', () => {
    const a = new AntreanUcapan(() => 0);
    const ids = Array.from({ length: 205 }, (_, i) => a.catat(isi(`u${i}`)));
    expect(a.panjang).toBe(200);
    expect(a.siapKirim(true)[0].transkrip).toBe('u5');
    expect(new Set(ids).size).toBe(205);
  });

  it('sends only entries at least 20 s old, at most 50 at a time', () => {
    let t = 1_000_000;
    const a = new AntreanUcapan(() => t);
    for (let i = 0; i < 60; i++) a.catat(isi(` u${i} `));
    t += 19_999;
    expect(a.siapKirim()).toHaveLength(0);
    t += 1;
    const s = a.siapKirim();
    expect(s).toHaveLength(50);
    expect(s[0]).toMatchObject({ transkrip: 'u0', langkah: 1, petunjuk: 3, diucapkanAt: new Date(1_000_000).toISOString() });
    expect(s[0].id).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
  });

  it('a close never overwrites an earlier mark; targets are cut to 120 characters', () => {
    const a = new AntreanUcapan(() => 0);
    const id = a.catat(isi('hapus'));
    a.tandai(id, 'setuju');
    a.tandai(id, 'tutup');
    a.perbarui(id, { hasil: 'aksi', target: 'x'.repeat(200) });
    const [e] = a.siapKirim(true);
    expect(e.tindak).toBe('setuju');
    expect(e.target).toHaveLength(120);
    expect(e.hasil).toBe('aksi');
  });

  it('a failed send keeps the entries for the next round', async () => {
    let t = 0;
    const a = new AntreanUcapan(() => t);
    a.catat(isi('satu'));
    t = 20_000;
    await expect(kirimLog(a, () => Promise.reject(new Error('offline')))).rejects.toThrow('offline');
    expect(a.panjang).toBe(1);
    const kirim = vi.fn().mockResolvedValue({});
    expect(await kirimLog(a, kirim)).toBe(1);
    expect(kirim.mock.calls[0][0][0].transkrip).toBe('satu');
    expect(a.panjang).toBe(0);
  });
});

describe('ringkasHasil', () => {
  const elemen = { id: 'el-1', peran: 'tombol' as const, label: 'Bayar', kelas: 'tulis' as const, jalankan: () => {} };
  it.each([
    [{ jenis: 'navigasi', layar: { key: 'kasir', label: 'Kasir', route: '/' }, skor: 1 }, { hasil: 'navigasi', target: 'Kasir' }],
    [{ jenis: 'aksi', aksi: { kunci: 'k', label: 'Kosongkan', frasa: [], jalankan: () => {} }, angka: null, skor: 1, olehKonteks: true }, { hasil: 'aksi', target: 'Kosongkan', olehKonteks: true }],
    [{ jenis: 'elemen', elemen, skor: 1 }, { hasil: 'elemen', target: 'tombol:Bayar' }],
    [{ jenis: 'kembali' }, { hasil: 'kembali' }],
    [{ jenis: 'tidak-dikenal', transkrip: 'x', saran: [] }, { hasil: 'tidak-dikenal' }],
  ])('%#', (h, r) => {
    expect(ringkasHasil(h as never)).toEqual(r);
  });
});
