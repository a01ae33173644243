// The voice log kept on the page: each utterance, what it matched and what the user did next, sent in batches.
import type { HasilCocok } from '@/lib/suara';

export const DIAM_MS = 20_000;
export const MAKS_KIRIM = 50;
export const MAKS_ANTREAN = 200;
export const PERIODE_LOG_MS = 30_000;
export const MAKS_TARGET_LOG = 120;

export type HasilLog = 'tidak-dikenal' | 'navigasi' | 'aksi' | 'elemen' | 'kembali' | 'berhenti' | 'rangkaian';
export type TindakLog = 'tanya' | 'batal' | 'tutup' | 'saran' | 'produk' | 'setuju';

export interface EntriSuara {
  id: string;
  transkrip: string;
  diucapkanAt: string;
  hasil: HasilLog;
  target?: string;
  olehKonteks?: true;
  langkah: number;
  petunjuk: number;
  layar?: string;
  versiApp?: string;
  tindak?: TindakLog;
}

type Isian = Omit<EntriSuara, 'id' | 'diucapkanAt'>;

function uuid(): string {
  const c = (globalThis as { crypto?: Crypto }).crypto;
  if (c?.randomUUID) return c.randomUUID();
  const b = new Uint8Array(16);
  c?.getRandomValues?.(b);
  b[6] = (b[6] & 0x0f) | 0x40;
  b[8] = (b[8] & 0x3f) | 0x80;
  const h = Array.from(b, (x) => x.toString(16).padStart(2, '0')).join('');
  return `${h.slice(0, 8)}-${h.slice(8, 12)}-${h.slice(12, 16)}-${h.slice(16, 20)}-${h.slice(20)}`;
}

const potong = (t: string | undefined) => (t === undefined ? undefined : t.slice(0, MAKS_TARGET_LOG));

export class AntreanUcapan {
  private entri: Array<{ e: EntriSuara; t: number }> = [];
  constructor(private sekarang: () => number = () => Date.now()) {}

  catat(f: Isian): string {
    const t = this.sekarang();
    const e: EntriSuara = {
      id: uuid(),
      ...f,
      transkrip: f.transkrip.trim(),
      diucapkanAt: new Date(t).toISOString(),
      langkah: Math.max(1, f.langkah),
      ...(f.target !== undefined ? { target: potong(f.target) } : {}),
    };
    this.entri.push({ e, t });
    while (this.entri.length > MAKS_ANTREAN) this.entri.shift();
    return e.id;
  }

  /** The user's next action; a later close never overwrites an earlier mark. */
  tandai(id: string, tindak: TindakLog) {
    const x = this.entri.find((y) => y.e.id === id);
    if (!x) return;
    if (tindak === 'tutup' || tindak === 'batal') {
      if (x.e.tindak) return;
    }
    x.e.tindak = tindak;
  }

  perbarui(id: string, f: Partial<Isian>) {
    const x = this.entri.find((y) => y.e.id === id);
    if (!x) return;
    Object.assign(x.e, f);
    if (f.target !== undefined) x.e.target = potong(f.target);
    if (f.olehKonteks === undefined && 'olehKonteks' in f) delete x.e.olehKonteks;
  }

  siapKirim(semua = false): EntriSuara[] {
    const kini = this.sekarang();
    return this.entri
      .filter((x) => semua || kini - x.t >= DIAM_MS)
      .slice(0, MAKS_KIRIM)
      .map((x) => ({ ...x.e }));
  }

  lepas(ids: readonly string[]) {
    const s = new Set(ids);
    this.entri = this.entri.filter((x) => !s.has(x.e.id));
  }

  get panjang(): number {
    return this.entri.length;
  }
}

export const antreanUcapan = new AntreanUcapan();

export function ringkasHasil(h: HasilCocok): { hasil: HasilLog; target?: string; olehKonteks?: true } {
  const konteks = 'olehKonteks' in h && h.olehKonteks ? { olehKonteks: true as const } : {};
  switch (h.jenis) {
    case 'navigasi':
      return { hasil: 'navigasi', target: h.layar.label, ...konteks };
    case 'aksi':
      return { hasil: 'aksi', target: h.aksi.label, ...konteks };
    case 'elemen':
      return { hasil: 'elemen', target: `${h.elemen.peran}:${h.elemen.label}`, ...konteks };
    case 'kembali':
      return { hasil: 'kembali' };
    default:
      return { hasil: 'tidak-dikenal' };
  }
}

/** One send of the log: the ripe entries, removed only after the server took them. */
export async function kirimLog(antrean: AntreanUcapan, kirim: (e: EntriSuara[]) => Promise<unknown>): Promise<number> {
  const siap = antrean.siapKirim();
  if (!siap.length) return 0;
  await kirim(siap);
  antrean.lepas(siap.map((e) => e.id));
  return siap.length;
}
