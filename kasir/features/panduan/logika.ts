// The setup guide's rules: which steps and habits the page knows a screen for, and what the home card shows.

export interface LangkahPanduan {
  key: string;
  title: string;
  description?: string;
  required: boolean;
  done: boolean;
}
export interface KebiasaanPanduan {
  key: string;
  title: string;
  description?: string;
  cadence?: string;
  detail?: string;
}
export interface JawabPanduan {
  allRequiredDone: boolean;
  steps: LangkahPanduan[];
  progress: { done: number; total: number };
  tokoBaru?: boolean;
  ritme?: { pending: KebiasaanPanduan[]; progress?: { done: number; total: number } };
}

export const RUTE_LANGKAH: Readonly<Record<string, string>> = {
  profil: '/(app)/settings-general',
  produk: '/(app)/product-form',
  layanan: '/(app)/layanan',
  transaksi: '/(app)/kasir',
  supplier: '/(app)/supplier-form',
};

export const RUTE_RITME: Readonly<Record<string, string>> = {
  transaksi_harian: '/(app)/kasir',
  laci_tutup: '/(app)/kas',
  stok_menipis: '/(app)/stock-admin?view=low',
  hutang_tempo: '/(app)/debts',
  stok_kadaluarsa: '/(app)/stock-expiring',
  pengeluaran_bulanan: '/(app)/expenses',
};

export const LABEL_IRAMA: Readonly<Record<string, string>> = { HARIAN: 'Hari ini', MINGGUAN: 'Minggu ini', BULANAN: 'Bulan ini' };

export const MAKS_BARIS_PANDUAN = 4;

export function hanyaYangDikenal<T extends { key: string }>(items: readonly T[] | null | undefined, rute: Readonly<Record<string, string>>): T[] {
  return (Array.isArray(items) ? items : []).filter((x) => Object.prototype.hasOwnProperty.call(rute, x.key));
}

const langkahTerbuka = (j: JawabPanduan) => hanyaYangDikenal(j.steps, RUTE_LANGKAH).filter((s) => s.required && !s.done);
const kebiasaanTerbuka = (j: JawabPanduan) => hanyaYangDikenal(j.ritme?.pending, RUTE_RITME);

export function jumlahIsiPanduan(j: JawabPanduan | null | undefined): number {
  if (!j) return 0;
  return j.allRequiredDone ? kebiasaanTerbuka(j).length : langkahTerbuka(j).length;
}

export function adaIsiPanduan(j: JawabPanduan | null | undefined): boolean {
  if (!j) return false;
  if (!j.allRequiredDone) return langkahTerbuka(j).length > 0;
  return j.tokoBaru === true || kebiasaanTerbuka(j).length > 0;
}

export interface BarisKartu {
  key: string;
  judul: string;
  keterangan: string | null;
  rute: string;
}
export interface IsiKartu {
  judul: string;
  sub: string;
  /** The progress bar of the setup steps: segments in all and how many are done. */
  segmen: { total: number; selesai: number } | null;
  baris: BarisKartu[];
}

/** What the card shows, or null for no card. */
export function isiKartuPanduan(j: JawabPanduan | null | undefined): IsiKartu | null {
  if (!j) return null;
  if (!j.allRequiredDone) {
    const buka = langkahTerbuka(j);
    if (!buka.length) return null;
    const total = j.progress?.total ?? 0;
    const done = j.progress?.done ?? 0;
    return {
      judul: 'Siapkan toko Anda',
      sub: `${done} dari ${total} langkah wajib selesai`,
      segmen: { total: Math.max(total, 1), selesai: done },
      baris: buka.slice(0, MAKS_BARIS_PANDUAN).map((s, i) => ({
        key: s.key,
        judul: s.title,
        keterangan: i === 0 && s.description ? s.description : null,
        rute: RUTE_LANGKAH[s.key]!,
      })),
    };
  }
  const buka = kebiasaanTerbuka(j);
  if (!j.tokoBaru && !buka.length) return null;
  const p = j.ritme?.progress;
  const sub = j.tokoBaru
    ? 'Semua langkah wajib selesai. Berikutnya: kebiasaan yang menjaga tokonya sehat.'
    : p
      ? `${p.done} dari ${p.total} beres`
      : 'Kebiasaan yang menjaga toko tetap sehat.';
  return {
    judul: j.tokoBaru ? 'Toko Anda sudah siap' : 'Ritme Toko',
    sub,
    segmen: null,
    baris: buka.slice(0, MAKS_BARIS_PANDUAN).map((h) => ({
      key: h.key,
      judul: h.title,
      keterangan: h.detail ? h.detail : [LABEL_IRAMA[h.cadence ?? ''] ?? h.cadence ?? '', h.description ?? ''].filter(Boolean).join(' · '),
      rute: RUTE_RITME[h.key]!,
    })),
  };
}
