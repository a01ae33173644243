// Table-service print texts (station tickets, the pre-bill), the rules that find a round whose hub ticket is
// stuck and rebuild it for a manual print, and the hub's station choice.
import { ringkasPesanan } from '@/features/cetak/pesanan';
import { angkaStruk, bungkusDapur, garisGanda, garisTipis, jamPendek, tengah, tglPendek, waktuStruk } from '@/features/cetak/tata';
import type { PaperWidth } from '@/features/cetak/jenis';
import { persenKoma, rupiah, type Bill, type ItemBill, type PreBill, type RondeBill } from './logika';

export const KUNCI_HUB_STASIUN = 'meja_hub_stasiun';
export const KUNCI_HUB_BELUM_DITANDAI = 'meja_hub_belum_ditandai';
export const INTERVAL_HUB_MS = 3_000;
export const BATAS_TIKET_MACET_MS = 60_000;
export const BATAS_LOG_HUB = 30;

export interface StationTicket {
  id: string;
  stasiunNama: string | null;
  jenis: 'KIRIM' | 'VOID' | string;
  ulang: boolean;
  pesananKode: string;
  jenisPesanan: string | null;
  mejaKode: string | null;
  label: string | null;
  pax: number | null;
  nomor: number;
  dikirimOleh: string | null;
  dikirimPada: string;
  items: { nama: string; qty: number; satuan: string | null; catatan: string | null; alasan: string | null }[];
}

export interface StasiunCetak {
  id: string;
  nama: string;
  bawaan: boolean;
}

export const lebarKertas = (w: PaperWidth | string | null | undefined): number => (w === '58mm' ? 32 : 48);

const PENGGANTI: Record<string, string> = {
  '\u00d7': 'x',
  '\u2013': '-',
  '\u2014': '-',
  '\u2018': "'",
  '\u2019': "'",
  '\u201c': '"',
  '\u201d': '"',
};

/** Accents dropped, a few signs spelled in ASCII, anything else outside printable ASCII "?". */
export function asciiCetak(teks: unknown): string {
  const t = String(teks ?? '')
    .normalize('NFD')
    .replace(/[\u0300-\u036f]/g, '');
  let out = '';
  for (const ch of t) {
    const c = ch.codePointAt(0)!;
    if (c >= 0x20 && c <= 0x7e) out += ch;
    else out += PENGGANTI[ch] ?? '?';
  }
  return out;
}

const ada = (v: unknown): v is string => typeof v === 'string' && v.trim() !== '';

/** Two columns where the left text is cut to leave room for the right one and a space. */
function duaKolomPotong(kiri: string, kanan: string, w: number): string {
  const ruang = Math.max(0, w - kanan.length - 1);
  const k = kiri.length > ruang ? kiri.slice(0, ruang) : kiri;
  return k + ' '.repeat(Math.max(1, w - k.length - kanan.length)) + kanan;
}

export function buildTiketDapurText(t: StationTicket, lebar: PaperWidth | string): string {
  const w = lebarKertas(lebar);
  const a = asciiCetak;
  const out: string[] = [];
  const judul = ada(t.stasiunNama) ? a(t.stasiunNama).toUpperCase() : 'TIKET DAPUR';
  for (const p of bungkusDapur(judul, w)) out.push(tengah(p, w));
  if (t.ulang) out.push(tengah('** ULANG **', w));
  const batal = t.jenis === 'VOID';
  if (batal) out.push(tengah('*** VOID ***', w));
  out.push(garisGanda(w));
  const ringkas = ringkasPesanan(t.jenisPesanan, ada(t.mejaKode) ? t.mejaKode : t.label);
  let adaRingkas = false;
  if (ringkas) {
    for (const p of bungkusDapur(a(ringkas).toUpperCase(), w)) out.push(tengah(p, w));
    adaRingkas = true;
  }
  if (ada(t.mejaKode) && ada(t.label)) {
    for (const p of bungkusDapur(a(`a.n. ${t.label.trim()}`), w)) out.push(tengah(p, w));
    adaRingkas = true;
  }
  if (adaRingkas) out.push(garisTipis(w));
  const waktu = waktuStruk(t.dikirimPada);
  out.push(duaKolomPotong(a(t.pesananKode), `Ronde ${t.nomor}`, w));
  out.push(duaKolomPotong(a(`Pelayan: ${t.dikirimOleh ?? ''}`), jamPendek(waktu), w));
  if (t.pax) out.push(`Tamu: ${t.pax}`);
  out.push(garisTipis(w));
  let jumlah = 0;
  for (const it of t.items) {
    const q = Math.trunc(Number(it.qty) || 0);
    jumlah += q;
    const p = `${q} x `;
    const inden = ' '.repeat(p.length);
    const nama = a(it.nama + (ada(it.satuan) ? ` (${it.satuan.trim()})` : '')).toUpperCase();
    const potong = bungkusDapur(nama, w - p.length);
    (potong.length ? potong : ['']).forEach((s, i) => out.push((i === 0 ? p : inden) + s));
    if (ada(it.catatan)) for (const s of bungkusDapur(a('* ' + it.catatan.trim()), w - p.length)) out.push(inden + s);
    if (batal && ada(it.alasan)) for (const s of bungkusDapur(a('Alasan: ' + it.alasan.trim()), w - p.length)) out.push(inden + s);
  }
  out.push(garisTipis(w));
  out.push(duaKolomPotong(batal ? 'Total batal' : 'Total item', String(jumlah), w));
  out.push(garisGanda(w));
  out.push('', '', '');
  return out.map((b) => b + '\n').join('');
}

export interface InfoPreBill {
  namaToko: string;
  kode: string;
  pelayan: string;
  waktu: string | Date;
  jenis: string | null;
  mejaKode: string | null;
  label: string | null;
  pax: number | null;
}

function dua(kiri: string, kanan: string, w: number): string {
  return kiri + ' '.repeat(Math.max(1, w - kiri.length - kanan.length)) + kanan;
}

export function buildPreBillText(info: InfoPreBill, f: PreBill, lebar: PaperWidth | string): string {
  const w = lebarKertas(lebar);
  const a = asciiCetak;
  const out: string[] = [];
  for (const p of bungkusDapur(a(info.namaToko).toUpperCase(), w)) out.push(tengah(p, w));
  out.push(tengah('PRE-BILL', w), tengah('BELUM LUNAS - BUKAN STRUK', w), garisGanda(w));
  const ringkas = ringkasPesanan(info.jenis, ada(info.mejaKode) ? info.mejaKode : info.label);
  if (ringkas) {
    for (const p of bungkusDapur(a(ringkas).toUpperCase(), w)) out.push(tengah(p, w));
    out.push(garisTipis(w));
  }
  const waktu = info.waktu instanceof Date ? info.waktu : waktuStruk(info.waktu);
  out.push(dua(a(info.kode), jamPendek(waktu), w));
  out.push(dua(a(`Pelayan: ${info.pelayan}`), tglPendek(waktu), w));
  if (info.pax) out.push(`Tamu: ${info.pax}`);
  out.push(garisTipis(w));
  for (const b of f.baris) {
    for (const s of bungkusDapur(a(b.nama + (ada(b.satuan) ? ` (${b.satuan.trim()})` : '')), w)) out.push(s);
    out.push(dua(`${b.qty} x ${angkaStruk(rupiah(b.harga))}`, angkaStruk(rupiah(b.jumlah)), w));
    if (ada(b.catatan)) for (const s of bungkusDapur(a('* ' + b.catatan.trim()), w - 2)) out.push('  ' + s);
  }
  out.push(garisTipis(w));
  out.push(dua('Subtotal', angkaStruk(rupiah(f.subtotal)), w));
  if (rupiah(f.biaya) > 0) out.push(dua(`Service ${persenKoma(f.serviceChargePersen)}%`, '+' + angkaStruk(rupiah(f.biaya)), w));
  if (rupiah(f.pajak) > 0) out.push(dua(`PBJT ${persenKoma(f.pajakPersen)}%`, '+' + angkaStruk(rupiah(f.pajak)), w));
  const bulat = rupiah(f.pembulatan);
  if (bulat !== 0) out.push(dua('Pembulatan', (bulat < 0 ? '-' : '+') + angkaStruk(Math.abs(bulat)), w));
  out.push(garisGanda(w), dua('TOTAL', angkaStruk(rupiah(f.total)), w), garisGanda(w));
  if (f.adaDraft) out.push(...bungkusDapur('Catatan: masih ada pesanan yang belum dikirim ke dapur.', w));
  out.push('', '', '');
  return out.map((b) => b + '\n').join('');
}

export function rondeTiketMacet(r: Pick<RondeBill, 'antreCetak' | 'dicetakPada' | 'dikirimPada'>, now: number | Date): boolean {
  if (!r.antreCetak || r.dicetakPada) return false;
  const t = new Date(r.dikirimPada).getTime();
  const n = typeof now === 'number' ? now : now.getTime();
  return Number.isFinite(t) && n - t > BATAS_TIKET_MACET_MS;
}

export function itemRondeCetakManual(bill: Pick<Bill, 'items' | 'ronde'>, roundId: string): ItemBill[] {
  const r = bill.ronde.find((x) => x.id === roundId);
  if (!r) return [];
  if (r.jenis === 'KIRIM') return bill.items.filter((i) => i.kirimId === r.id && i.status !== 'DRAFT' && i.status !== 'BATAL');
  const batal = bill.items.filter((i) => i.status === 'BATAL' && i.batalSetelahKirim);
  const milik = batal.filter((i) => i.batalKirimId === r.id);
  if (milik.length) return milik;
  const tercatat = batal.some((i) => !!i.batalKirimId);
  const jumlahVoid = bill.ronde.filter((x) => x.jenis === 'VOID').length;
  return !tercatat && jumlahVoid === 1 ? batal : [];
}

export function tiketCetakManual(bill: Pick<Bill, 'pesanan'>, r: RondeBill, lines: readonly ItemBill[]): StationTicket {
  const p = bill.pesanan;
  const batal = r.jenis === 'VOID';
  return {
    id: r.id,
    stasiunNama: null,
    jenis: r.jenis,
    ulang: false,
    pesananKode: p.kode,
    jenisPesanan: p.jenis,
    mejaKode: p.mejaKode,
    label: p.label,
    pax: p.pax,
    nomor: r.nomor,
    dikirimOleh: r.dikirimOleh,
    dikirimPada: r.dikirimPada,
    items: lines.map((i) => ({ nama: i.nama, qty: i.qty, satuan: i.satuan, catatan: i.catatan, alasan: batal ? i.batalAlasan : null })),
  };
}

/** The stored choice: a list of station ids, or null for all stations. */
export function parsePilihanStasiun(teks: string | null | undefined): string[] | null {
  if (!teks) return null;
  try {
    const v: unknown = JSON.parse(teks);
    return Array.isArray(v) && v.every((x) => typeof x === 'string') ? (v as string[]) : null;
  } catch {
    return null;
  }
}

export const serializePilihanStasiun = (p: readonly string[] | null): string => (p === null ? '' : JSON.stringify(p));

/** The stations a hub claims: all (null), the chosen ones that still exist, or why it cannot. */
export function stasiunKlaim(
  pilihan: readonly string[] | null,
  stasiun: readonly StasiunCetak[],
): { ids: string[] | null } | { alasan: string } {
  if (pilihan === null) return { ids: null };
  const ada = new Set(stasiun.map((s) => s.id));
  const ids = pilihan.filter((id) => ada.has(id));
  return ids.length ? { ids } : { alasan: 'Belum ada stasiun aktif yang dipilih untuk hub ini.' };
}

/** Toggling a station; a choice that holds every station collapses to all. */
export function togglePilihan(pilihan: readonly string[] | null, id: string, stasiun: readonly StasiunCetak[]): string[] | null {
  const semua = stasiun.map((s) => s.id);
  const kini = new Set(pilihan ?? semua);
  if (kini.has(id)) kini.delete(id);
  else kini.add(id);
  const hasil = semua.filter((s) => kini.has(s));
  return hasil.length === semua.length ? null : hasil;
}

export function namaTiketLog(t: StationTicket): string {
  const siapa = t.mejaKode || t.label || t.pesananKode;
  return `${t.stasiunNama ?? 'Tiket'} · ${siapa} · ronde ${t.nomor}${t.jenis === 'VOID' ? ' (VOID)' : ''}${t.ulang ? ' (ulang)' : ''}`;
}
