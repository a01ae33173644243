// The settings hub's sections, the update card's release notes, and the general settings form.
import { JAM_BAWAAN, type JamBuka } from '@/features/buat-toko/jam';

export type BagianHub = 'Akun' | 'Data & Pembaruan' | 'Pengaturan Toko' | 'Pemilik Toko' | 'Manajemen User' | 'Printer' | 'Tampilan' | 'Mode Aplikasi';

export type KonteksHub = {
  levelPengaturan: number;
  levelUser: number;
  pemilik: boolean;
  storeRole: string | null;
  modeLebihDariSatu: boolean;
  pemilikSalahSatuToko: boolean;
};

export function bagianHub(k: KonteksHub): BagianHub[] {
  const out: BagianHub[] = ['Akun', 'Data & Pembaruan'];
  if (k.levelPengaturan >= 1) out.push('Pengaturan Toko');
  if (k.pemilik) out.push('Pemilik Toko');
  if (k.levelUser >= 1) out.push('Manajemen User');
  out.push('Printer', 'Tampilan');
  if (k.modeLebihDariSatu || k.pemilikSalahSatuToko) out.push('Mode Aplikasi');
  return out;
}

/** The shifts row of "Manajemen User": an admin who is not the owner. */
export const tampilAbsensi = (k: KonteksHub) => !k.pemilik && k.storeRole === 'ADMIN';

export function pesanKeluar(belumTerkirim: number): string {
  return belumTerkirim > 0
    ? `Ada ${belumTerkirim} transaksi yang belum terkirim ke server. Semuanya tetap tersimpan di perangkat dan akan dikirim setelah Anda masuk lagi di toko yang sama.`
    : 'Semua transaksi sudah terkirim. Anda bisa masuk lagi kapan saja.';
}

export const bolehHapusAkun = (ketik: string) => ketik.trim().toUpperCase() === 'HAPUS';

export type BarisCatatan = { jenis: 'judul' | 'butir' | 'teks'; teks: string };

/** Release notes line by line: "**" dropped, "#…# " headings, "- " / "* " bullets, blank lines skipped. */
export function barisCatatan(catatan: string): BarisCatatan[] {
  const out: BarisCatatan[] = [];
  for (const mentah of catatan.split(/\r?\n/)) {
    const baris = mentah.replace(/\*\*/g, '').replace(/\s+$/, '');
    if (!baris.trim()) continue;
    const judul = /^#{1,6}\s+(.*)$/.exec(baris);
    if (judul) {
      out.push({ jenis: 'judul', teks: judul[1]! });
      continue;
    }
    const butir = /^[-*]\s+(.*)$/.exec(baris);
    if (butir) out.push({ jenis: 'butir', teks: butir[1]! });
    else out.push({ jenis: 'teks', teks: baris });
  }
  return out;
}

/** "Tarif PPN" as typed: digits only, the first three, at most 100. */
export function ketikPpn(teks: string): string {
  const angka = teks.replace(/\D/g, '').slice(0, 3);
  if (!angka) return '';
  return String(Math.min(100, Number(angka)));
}

export type JawabanUmum = {
  nama?: string | null;
  tagline?: string | null;
  alamat?: string | null;
  notelp?: string | null;
  pajakppn?: number | null;
  strukPenutup?: string | null;
  strukPenutupJasa?: string | null;
  strukPelanggan?: boolean | null;
  jamBuka?: JamBuka | null;
  storeType?: string | null;
  storeTypes?: { value: string; label: string }[];
  logoUrl?: string | null;
  can?: { edit?: boolean; changeType?: boolean };
};

export type FormUmum = {
  nama: string;
  tagline: string;
  alamat: string;
  notelp: string;
  pajakppn: string;
  strukPenutup: string;
  strukPenutupJasa: string;
  strukPelanggan: boolean;
  jamBuka: JamBuka;
};

export function formDariUmum(j: JawabanUmum | undefined | null): FormUmum {
  return {
    nama: j?.nama ?? '',
    tagline: j?.tagline ?? '',
    alamat: j?.alamat ?? '',
    notelp: j?.notelp ?? '',
    pajakppn: j?.pajakppn == null ? '0' : String(j.pajakppn),
    strukPenutup: j?.strukPenutup ?? '',
    strukPenutupJasa: j?.strukPenutupJasa ?? '',
    strukPelanggan: j?.strukPelanggan !== false,
    jamBuka: j?.jamBuka ?? JAM_BAWAAN,
  };
}

const atauNull = (s: string) => (s.trim() ? s.trim() : null);

export function isianUmum(f: FormUmum) {
  return {
    nama: f.nama.trim(),
    tagline: atauNull(f.tagline),
    alamat: atauNull(f.alamat),
    notelp: atauNull(f.notelp),
    pajakppn: Number(f.pajakppn || '0'),
    jamBuka: f.jamBuka,
    strukPenutup: atauNull(f.strukPenutup),
    strukPenutupJasa: atauNull(f.strukPenutupJasa),
    strukPelanggan: f.strukPelanggan,
  };
}

const samaForm = (a: FormUmum, b: FormUmum) => JSON.stringify(a) === JSON.stringify(b);

export type KeadaanFormUmum = { form: FormUmum; dasar: FormUmum };

/**
 * A new answer (a refetch on focus, an invalidation from another screen) restarts the form only while it
 * holds no unsaved edits; otherwise the owner's typing stays and the new answer becomes the next baseline
 * only after a save.
 */
export function setelahJawaban(k: KeadaanFormUmum | null, j: JawabanUmum, paksa = false): KeadaanFormUmum {
  const baru = formDariUmum(j);
  if (!k || paksa || samaForm(k.form, k.dasar)) return { form: baru, dasar: baru };
  return k;
}

export const adaPerubahan = (k: KeadaanFormUmum | null) => Boolean(k && !samaForm(k.form, k.dasar));
