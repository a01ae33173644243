// The store creation wizard's answers and rules, apart from the screen.
import { ASAL_CLOUD } from '@/lib/api/base';
import { JAM_BAWAAN, jamDari, jamUntukPola, ringkasJamBukaHp, type JamBuka, type PolaJam } from './jam';

export const LANGKAH = ['Identitas', 'WhatsApp', 'Jenis Usaha', 'Cara Berjualan', 'Preferensi'] as const;
export const LANGKAH_WA = 1;

/** The steps shown: all five, or without "WhatsApp" when the platform does not ask for verification. */
export function langkahTampil(verifikasiWa: boolean): number[] {
  return LANGKAH.map((_, i) => i).filter((i) => verifikasiWa || i !== LANGKAH_WA);
}

export function langkahBerikut(step: number, verifikasiWa: boolean): number {
  const t = langkahTampil(verifikasiWa);
  return t.find((i) => i > step) ?? step;
}

export function langkahSebelum(step: number, verifikasiWa: boolean): number | null {
  const t = langkahTampil(verifikasiWa);
  const s = t.filter((i) => i < step);
  return s.length ? s[s.length - 1] : null;
}

/** "Langkah 2 dari 4 · Jenis Usaha". */
export function teksLangkah(step: number, verifikasiWa: boolean): string {
  const t = langkahTampil(verifikasiWa);
  const pos = Math.max(0, t.indexOf(step));
  return `Langkah ${pos + 1} dari ${t.length} · ${LANGKAH[step]}`;
}

// ---- meta ----

export interface PrefillBidang {
  skalaQty?: number;
  jualBarang?: boolean;
  jualJasa?: boolean;
  layananTerjadwal?: boolean;
  jualPulsa?: boolean;
  pakaiLaci?: boolean;
  ringkas?: string;
}
export interface BidangUsaha {
  kode: string;
  label: string;
  prefill?: PrefillBidang;
}
export interface JenisToko {
  value: string;
  label: string;
  description?: string;
  supportsSalesPrice?: boolean;
  preset?: { priceTypes?: { diskon?: boolean; sales?: boolean }; payments?: { cash?: boolean; transfer?: boolean; qris?: boolean } };
}
export interface MetaOnboarding {
  storeTypes: JenisToko[];
  bidangUsaha: Record<string, BidangUsaha[]>;
  chatbot: { phone: string };
  verifikasiWa: boolean;
  nomorTerdaftar: string;
}

export function bacaMetaOnboarding(v: any): MetaOnboarding {
  const jenis = Array.isArray(v?.storeTypes) ? v.storeTypes.filter((t: any) => typeof t?.value === 'string') : [];
  const bidang: Record<string, BidangUsaha[]> = {};
  if (v?.bidangUsaha && typeof v.bidangUsaha === 'object')
    for (const [k, daftar] of Object.entries(v.bidangUsaha))
      if (Array.isArray(daftar)) bidang[k] = daftar.filter((b: any) => typeof b?.kode === 'string') as BidangUsaha[];
  return {
    storeTypes: jenis,
    bidangUsaha: bidang,
    chatbot: { phone: typeof v?.chatbot?.phone === 'string' ? v.chatbot.phone : '' },
    verifikasiWa: v?.verifikasiWa !== false,
    nomorTerdaftar: typeof v?.nomorTerdaftar === 'string' ? v.nomorTerdaftar : '',
  };
}

// ---- answers ----

export type Jual = 'BARANG' | 'JASA' | 'KEDUANYA';
export type ModeOperasi = 'MANDIRI' | 'TIM';
export type StatusSlug = 'idle' | 'checking' | 'free' | 'taken' | 'error';
export type StatusWa = 'PENDING' | 'LINKED' | 'VERIFIED' | 'EXPIRED';

export interface Jawaban {
  step: number;
  name: string;
  slug: string;
  slugTouched: boolean;
  alamat: string;
  tagline: string;
  notelp: string;
  storeType: string;
  bidangUsaha: string | null;
  modeOperasi: ModeOperasi;
  jual: Jual;
  layananTerjadwal: boolean;
  jualPulsa: boolean;
  pakaiLaci: boolean;
  layananMeja: boolean;
  jualPecahan: boolean;
  caraDisentuh: boolean;
  polaJam: PolaJam;
  jamBuka: JamBuka | null;
  useDiskon: boolean;
  useSales: boolean;
  useCash: boolean;
  useTransfer: boolean;
  useQris: boolean;
  pajakppn: string;
  waToken: string | null;
  waStatus: StatusWa | null;
  waVerified: string | null;
  pakaiNomorTerdaftar: boolean;
}

export const JAWABAN_AWAL: Jawaban = {
  step: 0,
  name: '',
  slug: '',
  slugTouched: false,
  alamat: '',
  tagline: '',
  notelp: '',
  storeType: 'RETAIL',
  bidangUsaha: null,
  modeOperasi: 'TIM',
  jual: 'BARANG',
  layananTerjadwal: false,
  jualPulsa: false,
  pakaiLaci: false,
  layananMeja: false,
  jualPecahan: false,
  caraDisentuh: false,
  polaJam: 'sen-sab',
  jamBuka: JAM_BAWAAN,
  useDiskon: false,
  useSales: false,
  useCash: false,
  useTransfer: false,
  useQris: false,
  pajakppn: '0',
  waToken: null,
  waStatus: null,
  waVerified: null,
  pakaiNomorTerdaftar: true,
};

/** trim, lower-case, each run of blanks to "-", then only a-z, 0-9 and "-" kept. */
export function normalSlug(s: string): string {
  return s
    .trim()
    .toLowerCase()
    .replace(/\s+/g, '-')
    .replace(/[^a-z0-9-]/g, '');
}

export function ubahNama(j: Jawaban, name: string): Jawaban {
  return j.slugTouched ? { ...j, name } : { ...j, name, slug: normalSlug(name) };
}

/** A store type chosen with a chip: the business line goes, presets and (until touched) what is sold follow. */
export function pilihJenis(j: Jawaban, meta: MetaOnboarding | null, value: string): Jawaban {
  const t = meta?.storeTypes.find((x) => x.value === value);
  const n: Jawaban = { ...j, storeType: value, bidangUsaha: null };
  if (!j.caraDisentuh) n.jual = value === 'JASA' ? 'JASA' : 'BARANG';
  if (value !== 'FNB') {
    n.pakaiLaci = false;
    n.layananMeja = false;
  }
  const pt = t?.preset?.priceTypes ?? {};
  const pay = t?.preset?.payments ?? {};
  n.useDiskon = Boolean(pt.diskon);
  n.useSales = Boolean(t?.supportsSalesPrice) && Boolean(pt.sales);
  n.useCash = Boolean(pay.cash);
  n.useTransfer = Boolean(pay.transfer);
  n.useQris = Boolean(pay.qris);
  return n;
}

export function pilihBidang(j: Jawaban, meta: MetaOnboarding | null, kode: string): Jawaban {
  const b = meta?.bidangUsaha[j.storeType]?.find((x) => x.kode === kode);
  const p = b?.prefill;
  const n: Jawaban = { ...j, bidangUsaha: kode, jualPecahan: (p?.skalaQty ?? 1) > 1 };
  if (p && !j.caraDisentuh) {
    const jasa = p.jualJasa ?? false;
    const barang = p.jualBarang ?? !jasa;
    n.jual = barang && jasa ? 'KEDUANYA' : jasa ? 'JASA' : 'BARANG';
    n.layananTerjadwal = jasa && Boolean(p.layananTerjadwal);
    if (p.jualPulsa !== undefined) n.jualPulsa = p.jualPulsa;
    if (p.pakaiLaci !== undefined && j.storeType === 'FNB') n.pakaiLaci = p.pakaiLaci;
  }
  return n;
}

/** Chooses the type and its business line from one chip (the "… lainnya" chip passes no line). */
export function pilihChip(j: Jawaban, meta: MetaOnboarding | null, value: string, kode: string | null): Jawaban {
  const n = pilihJenis(j, meta, value);
  return kode ? pilihBidang(n, meta, kode) : n;
}

export const jualBarang = (j: Pick<Jawaban, 'jual'>) => j.jual !== 'JASA';
export const jualJasa = (j: Pick<Jawaban, 'jual'>) => j.jual !== 'BARANG';

export function waTerverifikasi(j: Jawaban): boolean {
  return j.waVerified !== null;
}

export function bolehLanjut(j: Jawaban, o: { statusSlug: StatusSlug; verifikasiWa: boolean; nomorTerdaftar: string }): boolean {
  if (j.step === 0) return j.name.trim() !== '' && normalSlug(j.slug) !== '' && o.statusSlug !== 'taken';
  if (j.step === LANGKAH_WA)
    return !o.verifikasiWa || waTerverifikasi(j) || (j.pakaiNomorTerdaftar && o.nomorTerdaftar.trim() !== '');
  return true;
}

/** The VAT text as a whole number; 0 when empty or not a number. */
export function angkaPajak(teks: string): number {
  const n = parseInt(teks.trim(), 10);
  return Number.isFinite(n) ? n : 0;
}

/** The creation request, in the order the server reads it. */
export function isianBuatToko(j: Jawaban): Record<string, unknown> {
  const fnb = j.storeType === 'FNB';
  const isi: Record<string, unknown> = {
    name: j.name.trim(),
    slug: normalSlug(j.slug),
    storeType: j.storeType,
  };
  if (j.bidangUsaha) isi.bidangUsaha = j.bidangUsaha;
  isi.alamat = j.alamat.trim();
  if (j.tagline.trim()) isi.tagline = j.tagline.trim();
  isi.notelp = j.notelp.trim();
  isi.verifyToken = waTerverifikasi(j) && j.waToken ? j.waToken : '';
  isi.modeOperasi = j.modeOperasi;
  isi.jualBarang = jualBarang(j);
  isi.jualJasa = jualJasa(j);
  isi.layananTerjadwal = jualJasa(j) && j.layananTerjadwal;
  isi.jualPulsa = j.jualPulsa;
  isi.jualPecahan = j.jualPecahan;
  isi.pakaiLaci = fnb && j.pakaiLaci;
  isi.layananMeja = fnb && j.layananMeja ? 'COUNTER' : 'OFF';
  isi.jamBuka = j.polaJam === 'nanti' ? null : (j.jamBuka ?? JAM_BAWAAN);
  isi.pajakppn = angkaPajak(j.pajakppn);
  isi.useDiskon = j.useDiskon;
  isi.useSales = j.useSales;
  isi.useCash = j.useCash;
  isi.useTransfer = j.useTransfer;
  isi.useQris = j.useQris;
  return isi;
}

// ---- draft ----

export const VERSI_DRAF = 1;
export const UMUR_DRAF_MS = 86_400_000;
export const KUNCI_DRAF = 'onboarding_draft';
export const KUNCI_NOMOR_PENDAFTARAN = 'onboarding_phone_hint';

export function teksDraf(userId: string, j: Jawaban, now: number): string {
  return JSON.stringify({
    versi: VERSI_DRAF,
    userId,
    disimpanPada: now,
    step: j.step,
    name: j.name,
    slug: j.slug,
    slugTouched: j.slugTouched,
    alamat: j.alamat,
    tagline: j.tagline,
    notelp: j.notelp,
    storeType: j.storeType,
    bidangUsaha: j.bidangUsaha,
    modeOperasi: j.modeOperasi,
    jual: j.jual,
    layananTerjadwal: j.layananTerjadwal,
    jualPulsa: j.jualPulsa,
    jamBuka: j.polaJam === 'nanti' ? null : j.jamBuka,
    polaJam: j.polaJam,
    pakaiLaci: j.pakaiLaci,
    layananMeja: j.layananMeja,
    caraDisentuh: j.caraDisentuh,
    useDiskon: j.useDiskon,
    useSales: j.useSales,
    useCash: j.useCash,
    useTransfer: j.useTransfer,
    useQris: j.useQris,
    pajakppn: j.pajakppn,
    waToken: j.waToken,
    waVerified: j.waVerified,
  });
}

const teks = (v: unknown, d: string) => (typeof v === 'string' ? v : d);
const bool = (v: unknown, d: boolean) => (typeof v === 'boolean' ? v : d);
const POLA: readonly PolaJam[] = ['sen-sab', 'setiap-hari', 'sen-jum', 'per-hari', 'nanti'];

/** The saved answers when the draft is this user's, of this version and younger than 24 hours; else null. */
export function bacaTeksDraf(t: string | null | undefined, userId: string, now: number): Jawaban | null {
  if (!t) return null;
  let d: any;
  try {
    d = JSON.parse(t);
  } catch {
    return null;
  }
  if (!d || typeof d !== 'object' || d.versi !== VERSI_DRAF || d.userId !== userId) return null;
  if (typeof d.disimpanPada !== 'number' || !(now - d.disimpanPada < UMUR_DRAF_MS) || d.disimpanPada > now) return null;
  const a = JAWABAN_AWAL;
  const polaJam: PolaJam = POLA.includes(d.polaJam) ? d.polaJam : a.polaJam;
  const jual: Jual = d.jual === 'JASA' || d.jual === 'KEDUANYA' || d.jual === 'BARANG' ? d.jual : a.jual;
  return {
    ...a,
    step: Number.isInteger(d.step) && d.step >= 0 ? d.step : 0,
    name: teks(d.name, ''),
    slug: teks(d.slug, ''),
    slugTouched: bool(d.slugTouched, false),
    alamat: teks(d.alamat, ''),
    tagline: teks(d.tagline, ''),
    notelp: teks(d.notelp, ''),
    storeType: teks(d.storeType, a.storeType),
    bidangUsaha: typeof d.bidangUsaha === 'string' && d.bidangUsaha ? d.bidangUsaha : null,
    modeOperasi: d.modeOperasi === 'MANDIRI' ? 'MANDIRI' : 'TIM',
    jual,
    layananTerjadwal: bool(d.layananTerjadwal, false),
    jualPulsa: bool(d.jualPulsa, false),
    polaJam,
    jamBuka: polaJam === 'nanti' ? null : (jamDari(d.jamBuka) ?? jamUntukPola(polaJam) ?? JAM_BAWAAN),
    pakaiLaci: bool(d.pakaiLaci, false),
    layananMeja: bool(d.layananMeja, false),
    caraDisentuh: bool(d.caraDisentuh, false),
    useDiskon: bool(d.useDiskon, false),
    useSales: bool(d.useSales, false),
    useCash: bool(d.useCash, false),
    useTransfer: bool(d.useTransfer, false),
    useQris: bool(d.useQris, false),
    pajakppn: teks(d.pajakppn, '0').replace(/\D/g, '') || '0',
    waToken: typeof d.waToken === 'string' && d.waToken ? d.waToken : null,
    waVerified: typeof d.waVerified === 'string' ? d.waVerified : null,
  };
}

// ---- WhatsApp ----

/** Digits only, a leading "0" as the country code 62. */
export function nomorInternasional(phone: string): string {
  const d = phone.replace(/\D/g, '');
  return d.startsWith('0') ? `62${d.slice(1)}` : d;
}

export function tautanWaMe(phone: string, pesan: string): string {
  const n = nomorInternasional(phone);
  if (!n) return '';
  return `https://wa.me/${n}?text=${encodeURIComponent(pesan)}`;
}

export function pesanDaftar(token: string): string {
  return `DAFTAR ${token}`;
}

/** A 6-digit token as "123 456"; anything else unchanged. */
export function tokenTampil(token: string): string {
  return /^\d{6}$/.test(token) ? `${token.slice(0, 3)} ${token.slice(3)}` : token;
}

export function teksStatusWa(status: StatusWa | null): string {
  if (status === 'LINKED') return 'Pesan Anda sudah diterima — cek kode balasan di WhatsApp.';
  if (status === 'EXPIRED') return 'Sesi kedaluwarsa. Minta kode baru.';
  return 'Menunggu pesan Anda masuk…';
}

export function perluPoll(j: Pick<Jawaban, 'waToken' | 'waVerified' | 'waStatus'>): boolean {
  return Boolean(j.waToken) && j.waVerified === null && (j.waStatus === 'PENDING' || j.waStatus === 'LINKED');
}

// ---- summary ----

export function domainToko(asal: string = ASAL_CLOUD): string {
  try {
    return new URL(asal).hostname;
  } catch {
    return asal.replace(/^[a-z]+:\/\//i, '').replace(/[/:].*$/, '');
  }
}

export function alamatOnline(slug: string, domain = domainToko()): string {
  return `${normalSlug(slug) || 'id-toko'}.${domain}`;
}

export function ringkasanJam(j: Jawaban): string {
  return j.polaJam === 'nanti' || !j.jamBuka ? '' : ringkasJamBukaHp(j.jamBuka);
}

export function barisRingkasan(
  j: Jawaban,
  o: { meta: MetaOnboarding | null; verifikasiWa: boolean; nomorTerdaftar: string; domain?: string },
): Array<{ label: string; nilai: string }> {
  const jenis = o.meta?.storeTypes.find((t) => t.value === j.storeType);
  const dijual =
    (j.jual === 'BARANG'
      ? 'Barang saja — menu Layanan disembunyikan'
      : j.jual === 'JASA'
        ? 'Jasa saja — menu Barang, Belanja & Stok disembunyikan'
        : 'Barang & jasa') + (jualJasa(j) && j.layananTerjadwal ? ' · Manajemen Order aktif' : '');
  const bayar = [j.useCash && 'Tunai', j.useTransfer && 'Transfer', j.useQris && 'QRIS'].filter(Boolean) as string[];
  const wa = waTerverifikasi(j)
    ? `Pemilik terverifikasi (${j.waVerified || j.notelp.trim()})`
    : o.verifikasiWa && j.pakaiNomorTerdaftar && o.nomorTerdaftar
      ? `Memakai nomor terverifikasi Anda (${o.nomorTerdaftar})`
      : !o.verifikasiWa
        ? 'Tidak diverifikasi'
        : 'Belum terverifikasi';
  return [
    { label: 'Toko', nilai: `${j.name.trim() || '—'} · ${alamatOnline(j.slug, o.domain)}` },
    { label: 'Jenis usaha', nilai: jenis?.label ?? j.storeType },
    {
      label: 'Dijalankan',
      nilai: j.modeOperasi === 'MANDIRI' ? 'Sendiri — menu jabatan, shift & absensi disembunyikan' : 'Bersama karyawan — jabatan bawaan disiapkan',
    },
    { label: 'Dijual', nilai: dijual },
    {
      label: 'Jam buka',
      nilai: j.polaJam === 'nanti' ? 'Diatur nanti' : ringkasanJam(j) + (j.modeOperasi === 'TIM' ? ' — shift kerja awal disiapkan' : ''),
    },
    { label: 'Pembayaran', nilai: bayar.length ? bayar.join(', ') : 'Belum ada — pilih minimal satu' },
    { label: 'WhatsApp', nilai: wa },
    { label: 'Kontak toko', nilai: j.notelp.trim() || 'Mengikuti nomor pemilik' },
  ];
}
