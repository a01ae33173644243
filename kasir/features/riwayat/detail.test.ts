import { describe, expect, it } from 'vitest';
import { bacaRekaman, type SumberRekaman } from './detail';
import type { BarisAntrean } from '@/lib/db';

const baris = (id: string, data: string): BarisAntrean => ({
  id, data, status: 'FAILED', created_at: '2026-12-20T01:00:00.000Z', synced_at: null, error: 'Ditolak', retry_count: 1, next_attempt_at: null,
});

function sumber(o: { server?: (x: string) => Promise<unknown>; lokal?: Record<string, BarisAntrean> } = {}) {
  const diminta: string[] = [];
  const s: SumberRekaman<{ dari: string; isi: unknown }, BarisAntrean> = {
    awalan: 'srv:',
    server: async (x) => {
      diminta.push(x);
      return o.server ? o.server(x) : { nota: x };
    },
    dariServer: (d) => ({ dari: 'server', isi: d }),
    lokal: (id) => o.lokal?.[id] ?? null,
    dariLokal: (row, payload) => ({ dari: `lokal ${row.status}`, isi: payload }),
  };
  return { s, diminta };
}

const galat = (status: number, pesan: string) => Object.assign(new Error(pesan), { status });

describe('a detail record', () => {
  it('with the prefix comes from the server, asked without the prefix', async () => {
    const { s, diminta } = sumber();
    expect(await bacaRekaman('srv:42', s)).toEqual({ dari: 'server', isi: { nota: '42' } });
    expect(diminta).toEqual(['42']);
  });
  it.each([
    ['a 404 from the server is no record', 'srv:9', { server: async (): Promise<unknown> => { throw galat(404, 'Tidak ditemukan'); } }, null],
    ['an empty answer from the server is no record', 'srv:9', { server: async (): Promise<unknown> => null }, null],
    ['an id on neither side is no record', 'lokal-1', {}, null],
    ['a queued row with its payload', 'lokal-1', { lokal: { 'lokal-1': baris('lokal-1', '{"items":[{"kode":"A"}]}') } }, { dari: 'lokal FAILED', isi: { items: [{ kode: 'A' }] } }],
    ['a broken payload reads as an empty one', 'lokal-1', { lokal: { 'lokal-1': baris('lokal-1', '{"items":[') } }, { dari: 'lokal FAILED', isi: {} }],
    ['a payload that is no object (null, a number) reads as an empty one', 'lokal-1', { lokal: { 'lokal-1': baris('lokal-1', 'null') } }, { dari: 'lokal FAILED', isi: {} }],
    ['a number as payload too', 'lokal-1', { lokal: { 'lokal-1': baris('lokal-1', '5') } }, { dari: 'lokal FAILED', isi: {} }],
  ] as const)('%s', async (_n, id, o, hasil) => {
    expect(await bacaRekaman(id, sumber(o as Parameters<typeof sumber>[0]).s)).toEqual(hasil);
  });
  it('any other refusal from the server fails the read', async () => {
    const { s } = sumber({ server: async () => { throw galat(500, 'Server sibuk'); } });
    await expect(bacaRekaman('srv:9', s)).rejects.toThrow('Server sibuk');
  });
});
