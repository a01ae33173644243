// Sent sales stay in the queue for weeks: the look-ups by sale number that run after every accepted sale
// and for every server tombstone must go through an index, not read every sent row with its payload.
import { describe, expect, it } from 'vitest';
import { pakaiDbNode } from './uji/sqliteNode';
import type { Saluran } from './saluran';
import type { Nilai } from './pelaksana';
import {
  antre,
  bacaDasarNota,
  getNotaLokalTerakhir,
  hapusTransaksiTersinkron,
  hapusTransaksiTersinkronSebelum,
  klaimAntrean,
  pasangPabrikSaluran,
  simpanPenjualan,
  tulisHasilKlaim,
  updateTransactionStatus,
  updateTransactionStatuses,
} from '.';

/** The counter-sale table as it was before it kept the server's number (nor a retry time). */
const TABEL_LAMA = `CREATE TABLE pending_transactions (id TEXT PRIMARY KEY, data TEXT NOT NULL,
  status TEXT NOT NULL DEFAULT 'PENDING', created_at TEXT NOT NULL, synced_at TEXT, error TEXT,
  retry_count INTEGER NOT NULL DEFAULT 0, nota TEXT UNIQUE NOT NULL)`;

/** A test database whose statements are recorded as the module sends them; `awal` runs right after opening. */
function bukaTercatat(awal: string[]) {
  const s = pakaiDbNode();
  const tercatat: { sql: string; params: Nilai[] }[] = [];
  const catat = (sql: string, params: Nilai[] | undefined) => tercatat.push({ sql, params: params ?? [] });
  const dicatat: Saluran = {
    buka: async (nama) => {
      await s.buka(nama);
      for (const q of awal) await s.sql(q);
    },
    sql: (sql, params) => {
      catat(sql, params);
      return s.sql(sql, params);
    },
    tx: (langkah) => {
      for (const l of langkah) catat(l.sql, l.params ?? l.banyak?.[0]);
      return s.tx(langkah);
    },
    cari: (p) => s.cari(p),
    saring: (p) => s.saring(p),
    tahap: (isi) => s.tahap(isi),
    lepasTahap: (t) => s.lepasTahap(t),
  };
  pasangPabrikSaluran(() => dicatat);
  return { s, tercatat };
}

// A busy till's weeks of sent sales: with statistics gathered, a table a few hundred rows long is cheaper
// to read whole than through a full batch of tombstones, and the planner rightly does that.
const BANYAK_TERKIRIM = 3000;
const nota = (i: number) => `T2612${String(i).padStart(5, '0')}`;

async function isiTerkirim() {
  const isi = JSON.stringify({ items: Array.from({ length: 8 }, (_, i) => ({ kode: `P${i}`, qty: 1, harga: 12_500 })) });
  await antre((db) =>
    db.tx([
      {
        sql: `INSERT INTO pending_transactions (id, nota, data, status, created_at, synced_at, server_nota)
              VALUES (?, ?, ?, 'SYNCED', '2026-12-01T00:00:00.000Z', '2026-12-01T00:00:05.000Z', ?)`,
        banyak: Array.from({ length: BANYAK_TERKIRIM }, (_, i) => [`id-${i}`, nota(i), isi, `S-${i}`]),
      },
      {
        sql: `INSERT INTO pending_transactions (id, nota, data, status, created_at) VALUES (?, ?, ?, 'PENDING', ?)`,
        banyak: [0, 1, 2].map((i) => [`baru-${i}`, nota(BANYAK_TERKIRIM + i), isi, '2026-12-18T08:00:00.000Z']),
      },
    ]),
  );
}

/** Every statement on the counter-sale queue that the look-ups by sale number send. */
async function pernyataanPencarian(tercatat: { sql: string; params: Nilai[] }[]) {
  tercatat.length = 0;
  await updateTransactionStatus('baru-0', 'SYNCED', null, 'S-3');
  await updateTransactionStatuses([{ id: 'baru-1', status: 'SYNCED', serverNota: nota(7) }]);
  const { klaim } = await klaimAntrean('pending_transactions', ['baru-2'], 'manual');
  await tulisHasilKlaim('pending_transactions', klaim, [{ id: 'baru-2', status: 'SYNCED', nomor: 'S-11' }]);
  // A full batch of tombstones, most of them for sales this device never had.
  await hapusTransaksiTersinkron([nota(20), 'S-21', nota(22), ...Array.from({ length: 247 }, (_, i) => `S-lain-${i}`)]);
  await hapusTransaksiTersinkronSebelum([
    { nota: nota(30), deletedAt: '2026-12-02T00:00:00+07:00' },
    { nota: 'S-31', deletedAt: '2026-12-02T00:00:00+07:00' },
  ]);
  return tercatat.filter((t) => /^\s*DELETE FROM pending_transactions/.test(t.sql));
}

// An access to the table that reads only the rows of the numbers asked for: by the local or the server's number.
const AKSES_TERARAH = /^SEARCH pending_transactions USING (COVERING )?INDEX (sqlite_autoindex_pending_transactions_\d+|idx_pending_server_nota) \((nota|server_nota)=\?\)$/;

describe.each([
  ['a new database', []],
  ['a database from before the server number was kept', [TABEL_LAMA]],
] as const)('look-ups by sale number on %s', (_, awal) => {
  it.each([
    ['as opened', false],
    ['after the statistics are gathered', true],
  ])('use the indexes of both numbers, %s', async (_k, analisis) => {
    const { s, tercatat } = bukaTercatat([...awal]);
    await isiTerkirim();
    if (analisis) await s.sql('ANALYZE');

    const daftar = await pernyataanPencarian(tercatat);
    // Each of the three kinds of look-up was recorded (the accepted sale's cleanup once per acceptance).
    expect(daftar.length).toBe(5);
    for (const { sql, params } of daftar) {
      const rencana = (await s.sql(`EXPLAIN QUERY PLAN ${sql}`, params)).rows.map((r) => String(r.detail));
      const akses = rencana.filter((d) => d.includes('pending_transactions'));
      expect(akses.length, `${sql}\n${rencana.join('\n')}`).toBeGreaterThan(0);
      for (const d of akses) expect(d, `${sql}\n${rencana.join('\n')}`).toMatch(AKSES_TERARAH);
    }

    // The look-ups still remove exactly the sent copies of the numbers named.
    const sisa = (await s.sql('SELECT id FROM pending_transactions ORDER BY id')).rows.map((r) => r.id);
    const hilang = ['id-3', 'id-7', 'id-11', 'id-20', 'id-21', 'id-22', 'id-30', 'id-31'];
    expect(sisa).toHaveLength(BANYAK_TERKIRIM + 3 - hilang.length);
    for (const id of hilang) expect(sisa).not.toContain(id);
    expect(sisa).toEqual(expect.arrayContaining(['baru-0', 'baru-1', 'baru-2']));
  });
});

describe('the last local number of a prefix', () => {
  it('reads only the numbers of that prefix, and the right one', async () => {
    const { s, tercatat } = bukaTercatat([]);
    // Months of sales of this seat and another, and one past the month's 99,999th sale.
    const lain = ['T2610', 'T2611', 'K22612'].flatMap((a) => Array.from({ length: 1000 }, (_, i) => `${a}${String(i + 1).padStart(5, '0')}`));
    await antre((db) =>
      db.tx([
        {
          sql: `INSERT INTO pending_transactions (id, nota, data, status, created_at) VALUES (?1, ?1, '{}', 'SYNCED', '2026-12-01')`,
          banyak: [...lain, 'T261299998', 'T261299999', 'T2612100000', 'T2612ABC'].map((n) => [n]),
        },
      ]),
    );

    tercatat.length = 0;
    const dasar = await bacaDasarNota('T2612');
    expect(dasar).toEqual({ awalan: 'T2612', terakhir: null, lokal: 'T2612100000' });
    await simpanPenjualan(dasar, { id: 'baru', nota: 'T2612100001', payload: {}, createdAt: '2026-12-18T08:00:00.000Z' });
    const bacaan = tercatat.filter((t) => /^\s*SELECT/.test(t.sql) && t.sql.includes('pending_transactions'));
    expect(bacaan.length).toBe(2);
    for (const { sql, params } of bacaan) {
      const rencana = (await s.sql(`EXPLAIN QUERY PLAN ${sql}`, params)).rows.map((r) => String(r.detail));
      const akses = rencana.filter((d) => d.includes('pending_transactions'));
      expect(akses.length, `${sql}\n${rencana.join('\n')}`).toBeGreaterThan(0);
      for (const d of akses) {
        expect(d, `${sql}\n${rencana.join('\n')}`).toMatch(/^SEARCH pending_transactions USING COVERING INDEX \S+ \(nota>\? AND nota<\?\)$/);
      }
    }

    // The longest number wins over a longer-sorting shorter one; other prefixes never answer for this one.
    for (const [awalan, harap] of [
      ['T2612', 'T2612100001'],
      ['T2611', 'T261101000'],
      ['K22612', 'K2261201000'],
      ['K2', 'K2261201000'],
      ['T2613', null],
      ['', 'T2612100001'],
    ] as const) {
      expect(await getNotaLokalTerakhir(awalan), awalan).toBe(harap);
    }
  });
});

describe('claims of queue rows', () => {
  it.each([
    ['as opened', false],
    ['after the statistics are gathered', true],
  ])('find the rows named by id, %s, and take only those still to send', async (_k, analisis) => {
    const { s, tercatat } = bukaTercatat([]);
    // A long queue waiting (the claim of each batch must not read it whole), some failed for good.
    await antre((db) =>
      db.tx([
        {
          sql: `INSERT INTO pending_transactions (id, nota, data, status, created_at) VALUES (?1, ?1, '{}', ?2, ?3)`,
          banyak: Array.from({ length: 1200 }, (_, i) => [nota(i), i % 10 === 9 ? 'DEAD' : 'PENDING', `2026-12-18T08:${String(i % 60).padStart(2, '0')}:00.000Z`]),
        },
      ]),
    );
    if (analisis) await s.sql('ANALYZE');

    tercatat.length = 0;
    const putaran = await klaimAntrean('pending_transactions', [nota(0), nota(9), nota(10)], 'putaran');
    const manual = await klaimAntrean('pending_transactions', [nota(19), nota(0)], 'manual');
    expect(putaran.rows.map((r) => r.id).sort()).toEqual([nota(0), nota(10)]);
    expect(manual.rows.map((r) => r.id)).toEqual([nota(19)]);
    const klaim = tercatat.filter((t) => /^\s*UPDATE pending_transactions SET status = 'SYNCING'/.test(t.sql));
    expect(klaim.length).toBe(2);
    for (const { sql, params } of klaim) {
      const rencana = (await s.sql(`EXPLAIN QUERY PLAN ${sql}`, params)).rows.map((r) => String(r.detail));
      const akses = rencana.filter((d) => d.includes('pending_transactions'));
      expect(akses, `${sql}\n${rencana.join('\n')}`).toEqual([expect.stringMatching(/^SEARCH pending_transactions USING INDEX sqlite_autoindex_pending_transactions_1 \(id=\?\)$/)]);
    }
  });
});
