// What the voice pipeline reads from a screen-map snapshot: the summary for the assistant and recognition hints.

export const MAKS_ELEMEN_AI = 60;
export const MAKS_OPSI_AI = 12;
export const MAKS_TUJUAN_AI = 80;
export const MAKS_PETUNJUK = 60;
const PANJANG_PETUNJUK = 40;

interface ElemenPotret {
  peran: string;
  label: string;
  kelas: string;
  jenis?: string;
  terpilih?: boolean;
  opsi?: string[];
}
export interface PotretSuara {
  layar: { id: string; nama: string } | null;
  elemen: readonly ElemenPotret[];
}

export interface RingkasanPeta {
  layar?: string;
  elemen: Array<{ peran: string; label: string; kelas: string; jenis?: string; terpilih?: true; opsi?: string[] }>;
  tujuan?: string[];
}

export function ringkasPetaUntukAi(p: PotretSuara, labelTujuan: readonly string[]): RingkasanPeta {
  const tujuan = [...new Set(labelTujuan)].slice(0, MAKS_TUJUAN_AI);
  return {
    ...(p.layar ? { layar: p.layar.nama } : {}),
    elemen: p.elemen.slice(0, MAKS_ELEMEN_AI).map((e) => ({
      peran: e.peran,
      label: e.label,
      kelas: e.kelas,
      ...(e.jenis ? { jenis: e.jenis } : {}),
      ...(e.terpilih === true ? { terpilih: true as const } : {}),
      ...(e.opsi ? { opsi: e.opsi.slice(0, MAKS_OPSI_AI) } : {}),
    })),
    ...(tujuan.length ? { tujuan } : {}),
  };
}

export function petunjukDariPeta(p: PotretSuara, tambahan: readonly string[], batas = MAKS_PETUNJUK): string[] {
  const calon: string[] = [];
  for (const e of p.elemen) {
    if (e.peran === 'cari') continue;
    calon.push(e.label, ...(e.opsi ?? []));
  }
  calon.push(...tambahan);
  const hasil: string[] = [];
  const sudah = new Set<string>();
  for (const c of calon) {
    const t = (c ?? '').replace(/\s+/g, ' ').trim();
    if (!t || t.length > PANJANG_PETUNJUK) continue;
    const k = t.toLowerCase();
    if (sudah.has(k)) continue;
    sudah.add(k);
    hasil.push(t);
    if (hasil.length >= batas) break;
  }
  return hasil;
}
