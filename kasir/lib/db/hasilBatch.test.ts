// A claim's outcomes written as one UPDATE (and one DELETE) over a JSON text leave every queue table exactly
// as the row-by-row statements did, whatever the rows' states and however the numbers collide.
import { describe, expect, it } from 'vitest';
import { pakaiDbNode } from './uji/sqliteNode';
import { antre, langkahHasilKlaim, type HasilKirim, type StatusAntrean, type TabelAntrean } from '.';

const KLAIM = '2026-03-01T10:00:30.000Z';
const LAIN = '2026-03-01T10:00:45.000Z';

/** A small deterministic generator, so a failing case can be run again by its number. */
function acak(benih: number) {
  let x = benih * 2654435761 + 1;
  const r = () => ((x = (x * 1103515245 + 12345) % 2147483648) / 2147483648);
  return { r, pilih: <T,>(xs: readonly T[]) => xs[Math.floor(r() * xs.length)]! };
}

interface Kasus {
  tabel: TabelAntrean;
  baris: { id: string; nota: string; server_nota: string | null; status: StatusAntrean; next: string | null; retry: number }[];
  hasil: HasilKirim[];
}

function kasus(benih: number, tabel: TabelAntrean): Kasus {
  const { r, pilih } = acak(benih);
  const n = 4 + Math.floor(r() * 7);
  // Server numbers drawn from a small pool that also holds local numbers, so they collide often.
  const nomor = [null, 'S1', 'S2', 'S3', 'N0', 'N1', 'N2'];
  const baris = Array.from({ length: n }, (_, i) => {
    const status = pilih(['PENDING', 'SYNCING', 'SYNCING', 'SYNCED', 'SYNCED', 'FAILED', 'DEAD'] as StatusAntrean[]);
    return { id: 'r' + i, nota: 'N' + i, server_nota: pilih(nomor), status, next: status === 'SYNCING' ? pilih([KLAIM, KLAIM, LAIN]) : pilih([null, LAIN]), retry: Math.floor(r() * 3) };
  });
  const ids = [...baris.map((b) => b.id), 'hilang'].sort(() => r() - 0.5).slice(0, 2 + Math.floor(r() * 6));
  const hasil: HasilKirim[] = ids.map((id) => {
    const status = pilih(['SYNCED', 'SYNCED', 'SYNCED', 'FAILED', 'DEAD'] as StatusAntrean[]);
    return status === 'SYNCED'
      ? { id, status, nomor: pilih([...nomor, '', undefined]) }
      : { id, status, error: pilih(['Ditolak "server"', 'Gagal\njaringan ✗', null]), o: { nextAttemptAt: pilih([null, LAIN]), bumpRetry: r() < 0.5 } };
  });
  return { tabel, baris, hasil };
}

const KOLOM: Record<TabelAntrean, string> = { pending_transactions: 'server_nota', pending_layanan: 'server_nota', pending_sales_tx: 'nota', pending_tulis: 'hasil' };

async function jalankan(k: Kasus, satuSatu: boolean) {
  const kolom = KOLOM[k.tabel];
  await antre(async (db) => {
    await db.sql(`DELETE FROM ${k.tabel}`);
    for (const b of k.baris) {
      const kolomIsi = k.tabel === 'pending_transactions' ? ['nota', 'server_nota'] : k.tabel === 'pending_layanan' ? ['server_nota'] : k.tabel === 'pending_sales_tx' ? ['nota'] : ['hasil', 'jenis'];
      const isi = k.tabel === 'pending_transactions' ? [b.nota, b.server_nota] : k.tabel === 'pending_tulis' ? [b.server_nota, 'x'] : [b.server_nota];
      await db.sql(
        `INSERT INTO ${k.tabel} (id, data, status, created_at, next_attempt_at, retry_count, ${kolomIsi.join(', ')}) VALUES (?, '{}', ?, '2026-01-01', ?, ?${', ?'.repeat(kolomIsi.length)})`,
        [b.id, b.status, b.next, b.retry, ...isi],
      );
    }
  });
  const langkah = langkahHasilKlaim(k.tabel, KLAIM, k.hasil, satuSatu);
  await antre((db) => db.tx(langkah));
  const isi = await antre((db) => db.sql(`SELECT id, status, synced_at IS NOT NULL AS terkirim, error, next_attempt_at, retry_count, ${kolom} AS nomor FROM ${k.tabel} ORDER BY id`));
  return { isi: isi.rows, langkah: langkah.length };
}

describe("a claim's outcomes as one statement", () => {
  it.each(['pending_transactions', 'pending_layanan', 'pending_sales_tx', 'pending_tulis'] as TabelAntrean[])(
    'leave %s as the row-by-row statements do, over 150 mixed cases',
    async (tabel) => {
      pakaiDbNode();
      let berbeda = 0;
      for (let benih = 1; benih <= 150; benih++) {
        const k = kasus(benih, tabel);
        const lama = await jalankan(k, true);
        const baru = await jalankan(k, false);
        expect({ benih, isi: baru.isi }).toEqual({ benih, isi: lama.isi });
        expect(baru.langkah).toBeLessThanOrEqual(2);
        berbeda += JSON.stringify(lama.isi) !== JSON.stringify(k.baris) ? 1 : 0;
      }
      expect(berbeda).toBeGreaterThan(100);
    },
    60_000,
  );

  it('an accepted copy removes the older sent copy before it in the batch, not the one after it', async () => {
    pakaiDbNode();
    // r0 and r1 are two local copies of one sale; the server answers both with S9 (it recorded it once).
    const k: Kasus = {
      tabel: 'pending_transactions',
      baris: [
        { id: 'r0', nota: 'A', server_nota: null, status: 'SYNCING', next: KLAIM, retry: 0 },
        { id: 'r1', nota: 'B', server_nota: null, status: 'SYNCING', next: KLAIM, retry: 0 },
        { id: 'r2', nota: 'C', server_nota: 'S9', status: 'SYNCED', next: null, retry: 0 },
      ],
      hasil: [
        { id: 'r0', status: 'SYNCED', nomor: 'S9' },
        { id: 'r1', status: 'SYNCED', nomor: 'S9' },
      ],
    };
    const lama = await jalankan(k, true);
    expect(lama.isi.map((b) => b.id)).toEqual(['r1']);
    expect((await jalankan(k, false)).isi).toEqual(lama.isi);
  });

  it.each([
    ['an error text with a lone surrogate half', { id: 'r1', status: 'FAILED', error: 'x\ud800' }],
    ['the same row twice', { id: 'r0', status: 'FAILED', error: 'lagi' }],
  ] as [string, HasilKirim][])('keep the row-by-row statements for %s', (_, h) => {
    expect(langkahHasilKlaim('pending_layanan', KLAIM, [{ id: 'r0', status: 'SYNCED', nomor: 'S1' }, h])).toHaveLength(2);
    expect(langkahHasilKlaim('pending_layanan', KLAIM, [{ id: 'r0', status: 'SYNCED', nomor: 'S1' }, { id: 'r2', status: 'FAILED' }])).toHaveLength(1);
  });
});
