// The shapes the voice engine matches: screen candidates, screen actions and screen-map elements.

export type PeranElemen = 'tombol' | 'baris' | 'chip' | 'isian' | 'pilihan' | 'opsi' | 'sakelar' | 'cari' | 'tutup' | 'produk';

export interface ElemenSuara {
  id: string;
  peran: PeranElemen;
  label: string;
  kelas: 'aman' | 'tulis' | 'bahaya';
  terpilih?: boolean;
  opsi?: string[];
  jenis?: string;
  terisi?: boolean;
  jalankan: (nilai?: string) => void;
}

export interface KandidatLayar {
  key: string;
  label: string;
  route: string;
}

export interface AksiLayar {
  kunci: string;
  label: string;
  frasa: string[];
  merusak?: boolean;
  /** A screen-map state value that must be true or above 0 for the action to count. */
  butuh?: string;
  angka?: boolean;
  jalankan: (n?: number | null) => void;
}

export interface NilaiElemen {
  elemen: ElemenSuara;
  arg?: string;
  skor: number;
}

export type HasilCocok =
  | { jenis: 'kembali' }
  | { jenis: 'navigasi'; layar: KandidatLayar; skor: number; olehKonteks?: boolean }
  | { jenis: 'aksi'; aksi: AksiLayar; angka: number | null; skor: number; olehKonteks?: boolean }
  | { jenis: 'elemen'; elemen: ElemenSuara; arg?: string; skor: number; olehKonteks?: boolean }
  | { jenis: 'tidak-dikenal'; transkrip: string; saran: KandidatLayar[]; saranProduk?: Array<{ elemen: ElemenSuara; arg?: string }> };

export interface KonteksCocok {
  layar: readonly KandidatLayar[];
  aksi?: readonly AksiLayar[];
  elemen?: readonly ElemenSuara[];
  keadaan?: Record<string, unknown>;
}
