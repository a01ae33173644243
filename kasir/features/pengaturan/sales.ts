// The field-sales settings' rules: when a switch may be moved and what its hint says.
export type SakelarSales = {
  aktif?: boolean;
  bolehMenyalakan?: boolean;
  alasanTolakMati?: string | null;
  alasanTolakNyala?: string | null;
  ikutTemplate?: boolean;
};
export type JawabanSales = SakelarSales & {
  bolehUbah?: boolean;
  ringkasan?: { stokTitipan?: number; salesmanBerstok?: number; notaBelumLunas?: number };
  faktur?: SakelarSales;
  jabatanSalesDibuat?: boolean;
};

/** While on: movable unless switching off is refused; while off: only when switching on is allowed. */
export function bolehUbahSakelar(s: SakelarSales): boolean {
  return s.aktif ? !s.alasanTolakMati : Boolean(s.bolehMenyalakan) && !s.alasanTolakNyala;
}

const alasan = (s: SakelarSales) => (s.aktif ? s.alasanTolakMati : s.alasanTolakNyala) || null;

export function hintLapangan(s: SakelarSales): string {
  return (
    alasan(s) ??
    (s.aktif
      ? 'Mematikan menyembunyikan mode Sales, Monitoring Sales, dan Stok Sales. Data lama tetap tersimpan.'
      : 'Menyalakan membuka mode Sales, Monitoring Sales, dan Stok Sales untuk pemilik dan salesman.')
  );
}

export function hintFaktur(f: SakelarSales): string {
  const a = alasan(f);
  if (a) return a;
  if (!f.aktif)
    return 'Menyalakan membuka Buat/Data Invoice, Penawaran, dan Lap. Piutang untuk penjualan ke pelanggan dengan faktur atau tempo.';
  return f.ikutTemplate
    ? 'Aktif mengikuti jenis usaha toko. Mematikan menyembunyikan Buat/Data Invoice, Penawaran, dan Lap. Piutang.'
    : 'Mematikan menyembunyikan Buat/Data Invoice, Penawaran, dan Lap. Piutang. Data lama tetap tersimpan.';
}

/** Shown only when consigned stock or unpaid field sales exist. */
export function ringkasTitipan(r: JawabanSales['ringkasan']): string | null {
  const a = r?.stokTitipan ?? 0,
    b = r?.salesmanBerstok ?? 0,
    c = r?.notaBelumLunas ?? 0;
  if (a <= 0 && c <= 0) return null;
  return `Stok titipan: ${a} item di ${b} salesman · Nota lapangan belum lunas: ${c}`;
}
