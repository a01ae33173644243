// The page's side of the database worker: one message per call, answers matched by id.
import type { Hasil, Jawaban, Langkah, Nilai, Pesan } from './pelaksana';
import type { PermintaanCari } from './cariProduk';

export interface Saluran {
  buka(nama: string): Promise<void>;
  sql(sql: string, params?: Nilai[]): Promise<Hasil>;
  tx(langkah: Langkah[]): Promise<Hasil[]>;
  /** The cashier search, ranked beside the connection (cariProduk.ts). */
  cari(p: PermintaanCari): Promise<Hasil>;
}

export class GalatSql extends Error {
  override name = 'GalatSql';
  kode?: number;
  constructor(pesan: string, kode?: number) {
    super(pesan);
    if (kode !== undefined) this.kode = kode;
  }
}

type Kirim = (p: Pesan) => void;

/** A channel over any message port-like pair (the worker, or an in-process handler in tests). */
export function buatSaluran(kirim: Kirim, dengar: (fn: (j: Jawaban) => void) => void, wasmUrl: () => string): Saluran {
  let idBerikut = 1;
  const menunggu = new Map<number, { ok: (v: any) => void; gagal: (e: unknown) => void }>();
  dengar((j) => {
    const w = menunggu.get(j.id);
    if (!w) return;
    menunggu.delete(j.id);
    if (j.ok) w.ok(j.hasil);
    else w.gagal(new GalatSql(j.pesan, j.kode));
  });
  function panggil<T>(isi: { op: Pesan['op'] } & Record<string, unknown>): Promise<T> {
    const id = idBerikut++;
    return new Promise<T>((ok, gagal) => {
      menunggu.set(id, { ok, gagal });
      try {
        kirim({ ...isi, id } as Pesan);
      } catch (e) {
        menunggu.delete(id);
        gagal(e);
      }
    });
  }
  return {
    buka: (nama) => panggil<void>({ op: 'buka', nama, wasmUrl: wasmUrl() }),
    sql: (sql, params) => panggil<Hasil>({ op: 'sql', sql, params }),
    tx: (langkah) => panggil<Hasil[]>({ op: 'tx', langkah }),
    cari: (p) => panggil<Hasil>({ op: 'cari', ...p }),
  };
}
