// The server's loyalty rule as the texts of the loyalty settings form, and back.

export interface AturanLoyalitas {
  aktif?: boolean;
  ambangTransaksi?: number | null;
  ambangNominal?: string | null;
  diskonPersen?: number | null;
  berlakuBarang?: boolean;
  berlakuJasa?: boolean;
}

export interface FormLoyalitas {
  aktif?: boolean;
  ambangTransaksi: string;
  ambangNominal: string;
  diskonPersen: string;
  berlakuBarang?: boolean;
  berlakuJasa?: boolean;
}

const teksAngka = (v: unknown) => (typeof v === 'number' && Number.isFinite(v) && v !== 0 ? String(v) : '');

export function hanyaDigit(teks: string): string {
  return (teks ?? '').replace(/\D/g, '');
}

export function formLoyalitasDari(r: AturanLoyalitas | null | undefined): FormLoyalitas {
  const nominal = r?.ambangNominal;
  return {
    aktif: r?.aktif,
    ambangTransaksi: teksAngka(r?.ambangTransaksi),
    ambangNominal: typeof nominal === 'string' && nominal !== '' && nominal !== '0' ? nominal : '',
    diskonPersen: teksAngka(r?.diskonPersen),
    berlakuBarang: r?.berlakuBarang,
    berlakuJasa: r?.berlakuJasa,
  };
}

export function inputLoyalitasDari(f: FormLoyalitas) {
  const digit = (t: string) => hanyaDigit(t);
  const n = (t: string) => (digit(t) ? Number(digit(t)) : 0);
  return {
    aktif: f.aktif,
    ambangTransaksi: n(f.ambangTransaksi),
    ambangNominal: digit(f.ambangNominal).replace(/^0+(?=\d)/, '') || '0',
    diskonPersen: n(f.diskonPersen),
    berlakuBarang: f.berlakuBarang,
    berlakuJasa: f.berlakuJasa,
  };
}

const BULAN = ['Jan', 'Feb', 'Mar', 'Apr', 'Mei', 'Jun', 'Jul', 'Agu', 'Sep', 'Okt', 'Nov', 'Des'];

export function labelBulanLoyalitas(teks: string): string {
  const m = /^(\d{4})-(\d{2})$/.exec(teks ?? '');
  const i = m ? Number(m[2]) - 1 : -1;
  return m && i >= 0 && i < 12 ? `${BULAN[i]} ${m[1]}` : teks;
}
