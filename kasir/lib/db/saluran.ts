// The page's side of the database worker: one message per call, answers matched by id.
import type { Hasil, Jawaban, Langkah, Nilai, Pesan, ProfilCari, ProfilTransaksi } from './pelaksana';
import type { PermintaanCari, PermintaanSaring } from './cariProduk';
import type { TarikanTahap } from './tahapKatalog';

export interface Saluran {
  buka(nama: string): Promise<void>;
  sql(sql: string, params?: Nilai[]): Promise<Hasil>;
  tx(langkah: Langkah[]): Promise<Hasil[]>;
  /** The cashier search, ranked beside the connection (cariProduk.ts). */
  cari(p: PermintaanCari): Promise<Hasil>;
  /** The product list's search, matched beside the connection (cariProduk.ts). */
  saring(p: PermintaanSaring): Promise<Hasil>;
  /** Stages a catalogue pull's answer beside the connection (tahapKatalog.ts); null when it is no JSON object. */
  tahap(isi: unknown): Promise<TarikanTahap | null>;
  lepasTahap(tahap: number): Promise<void>;
  /** The benchmarks' profile of each transaction (pelaksana.ts). */
  profil?(aktif: boolean): Promise<ProfilTransaksi[]>;
  /** The benchmarks' profile of each cashier search in the worker (pelaksana.ts). */
  profilCari?(aktif: boolean): Promise<ProfilCari[]>;
  /** Registers for the worker's own failure (channels that can tell). */
  padaMati?(fn: (e: GalatPekerja) => void): void;
}

/** The worker is gone (it failed, or stopped answering): every call still waiting on it fails with this. */
export class GalatPekerja extends Error {
  override name = 'GalatPekerja';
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

export const PESAN_PEKERJA_MATI = 'Database lokal berhenti bekerja (worker SQLite mati).';

/**
 * A channel over any message port-like pair (the worker, or an in-process handler in tests). `padaGalat`
 * registers for the worker's own failure: from then on every waiting and every later call fails at once
 * with `GalatPekerja`, instead of waiting for an answer that cannot come.
 */
export function buatSaluran(
  kirim: Kirim,
  dengar: (fn: (j: Jawaban) => void) => void,
  wasmUrl: () => string,
  padaGalat?: (fn: (sebab?: string) => void) => void,
  batasKunciMs?: number,
): Saluran {
  let idBerikut = 1;
  const menunggu = new Map<number, { ok: (v: any) => void; gagal: (e: unknown) => void }>();
  let mati: GalatPekerja | null = null;
  const pendengarMati: ((e: GalatPekerja) => void)[] = [];
  dengar((j) => {
    const w = menunggu.get(j.id);
    if (!w) return;
    menunggu.delete(j.id);
    if (j.ok) w.ok(j.hasil);
    else w.gagal(new GalatSql(j.pesan, j.kode));
  });
  padaGalat?.((sebab) => {
    mati ??= new GalatPekerja(sebab ? `${PESAN_PEKERJA_MATI} ${sebab}` : PESAN_PEKERJA_MATI);
    const semua = [...menunggu.values()];
    menunggu.clear();
    for (const w of semua) w.gagal(mati);
    for (const fn of pendengarMati) fn(mati);
  });
  function panggil<T>(isi: { op: Pesan['op'] } & Record<string, unknown>): Promise<T> {
    if (mati) return Promise.reject(mati);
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
    buka: (nama) => panggil<void>({ op: 'buka', nama, wasmUrl: wasmUrl(), ...(batasKunciMs !== undefined ? { batasKunciMs } : {}) }),
    sql: (sql, params) => panggil<Hasil>({ op: 'sql', sql, params }),
    tx: (langkah) => panggil<Hasil[]>({ op: 'tx', langkah }),
    cari: (p) => panggil<Hasil>({ op: 'cari', ...p }),
    saring: (p) => panggil<Hasil>({ op: 'saring', ...p }),
    tahap: (isi) => panggil<TarikanTahap | null>({ op: 'tahap', isi }),
    lepasTahap: (tahap) => panggil<void>({ op: 'lepasTahap', tahap }),
    profil: (aktif) => panggil<ProfilTransaksi[]>({ op: 'profil', aktif }),
    profilCari: (aktif) => panggil<ProfilCari[]>({ op: 'profilCari', aktif }),
    padaMati: (fn) => void pendengarMati.push(fn),
  };
}
