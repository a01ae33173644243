// The Kategori/Brand choice on a device without a physical keyboard: a button that opens a sheet of names.

export interface BarisPilihRef {
  nilai: string;
  label: string;
  terpilih: boolean;
}

/** "Tanpa …" first (the empty value), then each name once in the order given; the current value check-marked. */
export function barisPilihRef(opsi: string[], nilai: string, labelKosong: string): BarisPilihRef[] {
  const sekarang = nilai.trim();
  const nama = [...new Set(opsi.filter((o) => o.trim() !== ''))];
  return [{ nilai: '', label: labelKosong, terpilih: sekarang === '' }, ...nama.map((o) => ({ nilai: o, label: o, terpilih: o === sekarang }))];
}

/** The button's accessibility label: the placeholder, ", " and the value or "belum dipilih". */
export function labelTombolPilihRef(placeholder: string, nilai: string): string {
  return `${placeholder}, ${nilai.trim() || 'belum dipilih'}`;
}
