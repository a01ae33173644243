import { describe, expect, it } from 'vitest';
import { buatPenanganPesan, type Jawaban, type Pesan } from './pelaksana';
import { bukaNode } from './uji/sqliteNode';
import { bacaJawaban, gambarTerlaris, PESAN_TAHAP_HILANG, TahapanKatalog, tahapkan } from './tahapKatalog';

const bita = (v: unknown) => new TextEncoder().encode(JSON.stringify(v));

describe('reading a pull answer', () => {
  it.each<[string, unknown, unknown]>([
    ['bytes of an object (ArrayBuffer)', bita({ mode: 'full', nama: 'Kopi – ☕ 𝄞' }).buffer, { mode: 'full', nama: 'Kopi – ☕ 𝄞' }],
    ['bytes of an object (Uint8Array)', bita({ a: 1 }), { a: 1 }],
    ['an object already read', { a: 1 }, { a: 1 }],
    ['bytes of an array', bita([1, 2]).buffer, null],
    ['bytes that are no JSON', new TextEncoder().encode('<html>').buffer, null],
    ['no bytes', new ArrayBuffer(0), null],
    ['null', null, null],
    ['text', '{"a":1}', null],
  ])('%s', (_, isi, hasil) => {
    expect(bacaJawaban(isi)).toEqual(hasil);
  });
});

describe('staging', () => {
  it('keeps the large lists out of what the page gets, maps their rows, and a delta carries its children', () => {
    const r = {
      mode: 'delta',
      products: [{ kode: 'A', nama: 'Apel', sisa: '2.5', skalaQty: 10, units: [{ namaSatuan: 'Dus', qtyDasar: 10, hargaJual: 9000 }, 'x'] }, { nama: 'tanpa kode' }, 7],
      prices: [{ kode_barang: 'A', kode_tipe: 'G', harga: 800 }, null],
      customers: [{ kode: 'C1', nama: 'Ani' }, { kode: 'C2', aktif: false }],
      cursor: 'c9',
      store: { nama: 'Toko' },
    };
    const { ringkas, baris } = tahapkan(r, '2026-01-01T00:00:00.000Z');
    expect(ringkas.lain).toEqual({ mode: 'delta', cursor: 'c9', store: { nama: 'Toko' } });
    expect(ringkas.jumlah).toEqual({ produk: 1, satuan: 1, harga: 1, pelanggan: 1 });
    expect(ringkas.nonaktif).toEqual(['C2']);
    expect(ringkas.kodeProduk).toEqual(['A']);
    expect(ringkas.satuanDelta).toEqual([{ kode_barang: 'A', namaSatuan: 'Dus', qtyDasar: 10, hargaJual: 9000 }]);
    expect(ringkas.hargaDelta).toEqual([{ kode_barang: 'A', kode_tipe: 'G', harga: 800 }]);
    expect(ringkas.pelangganDelta).toEqual([{ kode: 'C1', nama: 'Ani' }]);
    expect(baris.produk).toEqual([['A', 'Apel', null, 0, 0, 25, null, null, null, null, null, 0, 10, 0, 'SELLABLE', 0, '2026-01-01T00:00:00.000Z']]);
    expect(baris.satuan).toEqual([['A', 'Dus', 10, 9000]]);
    expect(baris.pelanggan).toEqual([['C1', 'Ani', null]]);
    // A full pull hands no list back at all.
    const penuh = tahapkan({ ...r, mode: 'full' }, 'x').ringkas;
    expect([penuh.kodeProduk, penuh.satuanDelta, penuh.hargaDelta, penuh.pelangganDelta]).toEqual([undefined, undefined, undefined, undefined]);
  });

  it('the thumbnails to warm: best sellers first, ties in answer order, empty addresses left out, at most 60', () => {
    const p = (kode: string, terjual: unknown, avatarThumbUrl: unknown) => ({ kode, nama: kode, terjual, avatarThumbUrl }) as any;
    expect(gambarTerlaris([p('a', 1, 'u-a'), p('b', '5', 'u-b'), p('c', 5, 'u-c'), p('d', 9, ''), p('e', 9, null), p('f', null, 'u-f')])).toEqual(['u-b', 'u-c', 'u-a', 'u-f']);
    expect(gambarTerlaris(Array.from({ length: 100 }, (_, i) => p(`k${i}`, i, `u${i}`)))).toHaveLength(60);
    expect(gambarTerlaris(Array.from({ length: 100 }, (_, i) => p(`k${i}`, i, `u${i}`)))[0]).toBe('u99');
  });

  it('ranges of a staged list; a pull released or never staged names no rows', () => {
    const t = new TahapanKatalog();
    const a = t.tahap(bita({ products: Array.from({ length: 5 }, (_, i) => ({ kode: `K${i}`, nama: `N${i}` })) }).buffer)!;
    const b = t.tahap({ products: [{ kode: 'Z', nama: 'Z' }] })!;
    expect(b.tahap).not.toBe(a.tahap);
    expect(t.baris({ tahap: a.tahap, daftar: 'produk', mulai: 3, akhir: 10 }).map((x) => x[0])).toEqual(['K3', 'K4']);
    expect(t.baris({ tahap: a.tahap, daftar: 'produk' })).toHaveLength(5);
    expect(t.baris({ tahap: b.tahap, daftar: 'produk' }).map((x) => x[0])).toEqual(['Z']);
    t.lepas(a.tahap);
    expect(() => t.baris({ tahap: a.tahap, daftar: 'produk' })).toThrow(PESAN_TAHAP_HILANG);
    expect(t.banyak).toBe(1);
    expect(t.tahap(bita('teks').buffer)).toBeNull();
    expect(t.banyak).toBe(1);
  });
});

describe('the worker handler', () => {
  it('writes a staged range in a transaction; after the release the same write fails and writes nothing', async () => {
    const tangani = buatPenanganPesan(() => bukaNode());
    let id = 0;
    const kirim = async (p: Record<string, unknown>) => (await tangani({ ...p, id: ++id } as Pesan)) as Jawaban & { hasil?: any; pesan?: string };
    await kirim({ op: 'buka', nama: 'x', wasmUrl: '' });
    await kirim({ op: 'sql', sql: 'CREATE TABLE t (kode TEXT PRIMARY KEY, nama TEXT)' });
    const t = await kirim({ op: 'tahap', isi: bita({ customers: [{ kode: 'C1', nama: 'Ani' }, { kode: 'C2', nama: 'Budi' }, { kode: 'C3' }] }).buffer });
    expect(t.ok).toBe(true);
    const tahap = t.hasil.tahap as number;
    const tulis = () => kirim({ op: 'tx', langkah: [{ sql: 'INSERT INTO t (kode, nama) VALUES (?, ?)', dariTahap: { tahap, daftar: 'pelanggan', mulai: 1 } }] });
    expect((await tulis()).ok).toBe(true);
    expect((await kirim({ op: 'sql', sql: 'SELECT kode, nama FROM t ORDER BY kode' })).hasil.rows).toEqual([
      { kode: 'C2', nama: 'Budi' },
      { kode: 'C3', nama: null },
    ]);
    expect((await kirim({ op: 'lepasTahap', tahap })).ok).toBe(true);
    await kirim({ op: 'sql', sql: 'DELETE FROM t' });
    expect(await tulis()).toMatchObject({ ok: false, pesan: PESAN_TAHAP_HILANG });
    expect((await kirim({ op: 'sql', sql: 'SELECT count(*) AS n FROM t' })).hasil.rows).toEqual([{ n: 0 }]);
  });
});
