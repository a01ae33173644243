// The cash-drawer switch's rules: whether the feature is on, what is known about open drawer sessions, and the
// question asked before switching it off.
export type StatusLaci = 'AKTIF' | 'NONAKTIF';

export function statusLaci(flagServer: boolean | null | undefined, flagSubmenu: boolean | null | undefined): StatusLaci | null {
  if (typeof flagServer === 'boolean') return flagServer ? 'AKTIF' : 'NONAKTIF';
  if (typeof flagSubmenu === 'boolean') return flagSubmenu ? 'AKTIF' : 'NONAKTIF';
  return null;
}

export interface RingkasSesiLaci {
  jumlah: number | null;
  sumber: 'server' | 'perangkat' | 'tak-diketahui';
  perluKonfirmasiMatikan: boolean;
}

export function ringkasSesiLaci(jumlahServer: unknown, sesiPerangkat: unknown): RingkasSesiLaci {
  if (typeof jumlahServer === 'number' && Number.isFinite(jumlahServer))
    return { jumlah: jumlahServer, sumber: 'server', perluKonfirmasiMatikan: jumlahServer > 0 };
  if (sesiPerangkat === true) return { jumlah: 1, sumber: 'perangkat', perluKonfirmasiMatikan: true };
  return { jumlah: null, sumber: 'tak-diketahui', perluKonfirmasiMatikan: true };
}

export const jumlahSesiTampil = (n: number) => (n >= 5 ? '5+' : String(n));

const EKOR_MATIKAN =
  'Mematikan hanya menyembunyikan menunya — sesi tetap terbuka dan belum dihitung selisihnya; transaksi dan riwayat tidak dihapus.';

export function pesanMatikanLaci(r: RingkasSesiLaci): string {
  const awal =
    r.sumber === 'server'
      ? `Masih ada ${jumlahSesiTampil(r.jumlah ?? 0)} sesi laci yang terbuka.`
      : r.sumber === 'perangkat'
        ? 'Perangkat ini masih punya sesi laci yang terbuka (perangkat lain tidak dapat diperiksa).'
        : 'Server belum melaporkan sesi laci yang terbuka, jadi sesi yang masih berjalan tidak dapat diperiksa.';
  return `${awal} ${EKOR_MATIKAN}`;
}

/**
 * A table-bill percentage: trimmed, the first comma read as the decimal point, empty as 0. Unlike the lenient
 * reader of the cashier, a second separator or any other character refuses the text, and so does a value above
 * 100. Answers null when refused.
 */
export function bacaPersenMeja(teks: string | null | undefined): number | null {
  const t = (teks ?? '').trim().replace(',', '.');
  if (t === '') return 0;
  if (!/^\d+(\.\d+)?$|^\.\d+$/.test(t)) return null;
  const n = Number(t);
  return Number.isFinite(n) && n <= 100 ? n : null;
}
