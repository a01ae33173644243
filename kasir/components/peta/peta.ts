// The screen map: a live registry of the focused screen, its open overlay and the controls on it, read by
// the assistant and the voice commands. Components register through the hooks in ./kait.

export type PeranPeta = 'tombol' | 'baris' | 'chip' | 'isian' | 'pilihan' | 'opsi' | 'sakelar' | 'cari' | 'tutup' | 'produk';
export type KelasPeta = 'aman' | 'tulis' | 'bahaya';

export interface RekamElemen {
  peran: PeranPeta;
  label: string;
  aktif: boolean;
  kelas: KelasPeta;
  terpilih?: boolean;
  opsi?: string[];
  jenis?: string;
  terisi?: boolean;
}

export type JalankanElemen = (nilai?: string) => void;

interface Layar {
  nama: string;
  fokusKe: number;
  keadaan: Map<string, unknown>;
}
interface Lapisan {
  layar: string | null;
  urut: number;
}
interface Elemen {
  layar: string | null;
  lapisan: string | null;
  baca: () => RekamElemen;
  jalankan: JalankanElemen;
}

export interface PotretPeta {
  layar: { id: string; nama: string } | null;
  lapisan: string | null;
  elemen: Array<RekamElemen & { id: string; jalankan: JalankanElemen }>;
  keadaan: Record<string, unknown>;
}

export class PetaLayar {
  private layar = new Map<string, Layar>();
  private lapisan = new Map<string, Lapisan>();
  private elemen = new Map<string, Elemen>();
  private nFokus = 0;
  private nLapisan = 0;
  private nElemen = 0;
  private pendengar = new Set<() => void>();
  versi = 0;

  private ubah() {
    this.versi++;
    for (const f of this.pendengar) f();
  }

  dengar(f: () => void): () => void {
    this.pendengar.add(f);
    return () => void this.pendengar.delete(f);
  }

  daftarLayar(id: string, nama: string): () => void {
    this.layar.set(id, { nama, fokusKe: 0, keadaan: new Map() });
    this.ubah();
    return () => {
      if (this.layar.delete(id)) this.ubah();
    };
  }

  setFokus(id: string, fokus: boolean) {
    const l = this.layar.get(id);
    if (!l) return;
    l.fokusKe = fokus ? ++this.nFokus : 0;
    this.ubah();
  }

  setKeadaan(id: string, nama: string, nilai: unknown) {
    const l = this.layar.get(id);
    if (!l) return;
    if (nilai === null || nilai === undefined) l.keadaan.delete(nama);
    else l.keadaan.set(nama, nilai);
  }

  bukaLapisan(layar: string | null): { id: string; tutup: () => void } {
    const urut = ++this.nLapisan;
    const id = `lapisan-${urut}`;
    this.lapisan.set(id, { layar, urut });
    this.ubah();
    return {
      id,
      tutup: () => {
        if (this.lapisan.delete(id)) this.ubah();
      },
    };
  }

  daftarElemen(e: Elemen): () => void {
    const id = `el-${++this.nElemen}`;
    this.elemen.set(id, e);
    this.ubah();
    return () => {
      if (this.elemen.delete(id)) this.ubah();
    };
  }

  /** Every registered control as it reads now, enabled or not (for diagnosis; the assistant reads `potret`). */
  bacaSemua(): RekamElemen[] {
    return Array.from(this.elemen.values(), (e) => e.baca());
  }

  potret(): PotretPeta {
    let fokus: [string, Layar] | null = null;
    for (const e of this.layar) if (e[1].fokusKe > 0 && (!fokus || e[1].fokusKe > fokus[1].fokusKe)) fokus = e;
    const idLayar = fokus ? fokus[0] : null;
    let aktif: [string, Lapisan] | null = null;
    for (const e of this.lapisan) {
      if (e[1].layar !== null && e[1].layar !== idLayar) continue;
      if (!aktif || e[1].urut > aktif[1].urut) aktif = e;
    }
    const idLapisan = aktif ? aktif[0] : null;
    const elemen: PotretPeta['elemen'] = [];
    for (const [id, e] of this.elemen) {
      if (idLapisan ? e.lapisan !== idLapisan : e.lapisan !== null || e.layar !== idLayar) continue;
      const r = e.baca();
      if (!r.aktif || !r.label.trim()) continue;
      elemen.push({ ...r, id, jalankan: e.jalankan });
    }
    return {
      layar: fokus ? { id: fokus[0], nama: fokus[1].nama } : null,
      lapisan: idLapisan,
      elemen,
      keadaan: fokus ? Object.fromEntries(fokus[1].keadaan) : {},
    };
  }
}

export const petaLayar = new PetaLayar();

/** Buttons: the danger variant is always dangerous; otherwise the caller's class, by default a write. */
export function kelasTombol(variant: string | undefined, kelas?: KelasPeta): KelasPeta {
  return variant === 'danger' ? 'bahaya' : (kelas ?? 'tulis');
}
