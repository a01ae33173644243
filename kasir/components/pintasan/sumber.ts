// The palette's other sources: service presets, the table board and the local catalogue, each turned into rows
// of the same shape as the commands. A part the answer does not carry is left out of the second line rather
// than shown as "undefined" or "NaN".
import { formatPrice } from '@/lib/format';
import { tampilStok } from '@/lib/qty';
import { skorTeks } from './saring';
import type { PerintahPalet } from './perintah';

const JENIS_LABEL: Readonly<Record<string, string>> = {
  PULSA: 'Pulsa',
  TOKEN: 'Token Listrik',
  JASA: 'Jasa',
  TRANSFER: 'Transfer',
  TARIK: 'Tarik Tunai',
};

function angka(v: unknown): number | null {
  if (typeof v === 'number') return Number.isFinite(v) ? v : null;
  if (typeof v === 'string' && v.trim() !== '' && Number.isFinite(Number(v))) return Number(v);
  return null;
}

function teks(v: unknown): string {
  return typeof v === 'string' ? v : typeof v === 'number' ? String(v) : '';
}

export const BATAS_LAYANAN = 5;
export const BATAS_MEJA = 6;
export const BATAS_BARANG = 6;

interface PresetLayanan {
  id?: unknown;
  jenis?: unknown;
  nama?: unknown;
  hargajual?: unknown;
  hargaContoh?: unknown;
  perluJadwal?: unknown;
}

export function barisLayanan(produk: readonly PresetLayanan[] | null | undefined, kueri: string): PerintahPalet[] {
  if (!Array.isArray(produk) || kueri.trim().length < 2) return [];
  return produk
    .map((p, i) => ({ p, i, s: skorTeks(teks(p.nama), kueri) }))
    .filter((x) => x.s > 0)
    .sort((a, b) => b.s - a.s || a.i - b.i)
    .slice(0, BATAS_LAYANAN)
    .map(({ p, i }) => {
      const nama = teks(p.nama);
      const jenis = teks(p.jenis);
      const harga = angka(p.hargajual) || angka(p.hargaContoh);
      const bagian = [JENIS_LABEL[jenis] ?? jenis];
      if (harga) bagian.push(`Rp ${formatPrice(harga)}`);
      if (p.perluJadwal === true) bagian.push('berjadwal');
      return {
        kunci: `layanan:${teks(p.id) || i}`,
        label: nama,
        kelompok: 'Layanan' as const,
        petunjuk: bagian.filter(Boolean).join(' · '),
        rute: `/(app)/layanan?cari=${encodeURIComponent(nama)}`,
      };
    });
}

interface RingkasPesanan {
  id?: unknown;
  kode?: unknown;
  label?: unknown;
  jenis?: unknown;
  subtotal?: unknown;
  jumlahItem?: unknown;
}
interface PapanMeja {
  meja?: readonly { id?: unknown; kode?: unknown; kapasitas?: unknown; pesanan?: RingkasPesanan | null }[];
  tanpaMeja?: readonly RingkasPesanan[];
}

function bagianItem(p: RingkasPesanan): string | null {
  const n = angka(p.jumlahItem);
  return n === null ? null : `${n} item`;
}

/** Tables whose code, "meja <code>" or open order scores, then table-less bills; at most six in all. */
export function barisMeja(papan: PapanMeja | null | undefined, kueri: string): PerintahPalet[] {
  if (!papan || !kueri.trim()) return [];
  const hasil: PerintahPalet[] = [];
  for (const m of Array.isArray(papan.meja) ? papan.meja : []) {
    const kode = teks(m.kode);
    const p = m.pesanan ?? null;
    const s = Math.max(skorTeks(kode, kueri), skorTeks(`meja ${kode}`, kueri), p ? skorTeks(teks(p.kode), kueri) : 0);
    if (s <= 0) continue;
    let petunjuk: string;
    if (p) {
      const sub = angka(p.subtotal);
      petunjuk = [teks(p.kode), bagianItem(p), sub === null ? null : `Rp ${formatPrice(sub)}`].filter(Boolean).join(' · ');
    } else {
      const kap = angka(m.kapasitas);
      petunjuk = kap === null ? 'Kosong' : `Kosong · ${kap} kursi`;
    }
    hasil.push({
      kunci: `meja:${teks(m.id) || kode}`,
      label: `Meja ${kode}`,
      kelompok: 'Meja',
      petunjuk,
      rute: p ? `/(app)/meja-bill?id=${encodeURIComponent(teks(p.id))}` : '/(app)/meja',
    });
  }
  for (const p of Array.isArray(papan.tanpaMeja) ? papan.tanpaMeja : []) {
    const kode = teks(p.kode);
    const label = teks(p.label);
    if (Math.max(skorTeks(kode, kueri), label ? skorTeks(label, kueri) : 0) <= 0) continue;
    const item = bagianItem(p);
    const dasar = p.jenis === 'TAKEAWAY' ? 'Bawa pulang' : 'Tanpa meja';
    hasil.push({
      kunci: `bill:${teks(p.id) || kode}`,
      label: label ? `${label} (${kode})` : kode,
      kelompok: 'Meja',
      petunjuk: item ? `${dasar} · ${item}` : dasar,
      rute: `/(app)/meja-bill?id=${encodeURIComponent(teks(p.id))}`,
    });
  }
  return hasil.slice(0, BATAS_MEJA);
}

interface ProdukLokal {
  kode: string;
  nama?: string | null;
  sisa?: number | null;
  skala_qty?: number | null;
}

/** Catalogue rows: to the cashier (which adds the product) when it is visible, else to the product form. */
export function barisBarang(produk: readonly ProdukLokal[], keKasir: boolean, kini = Date.now()): PerintahPalet[] {
  return produk.slice(0, BATAS_BARANG).map((p) => {
    let stok: string;
    try {
      stok = tampilStok(p.sisa, p.skala_qty ?? 1);
    } catch {
      stok = String(p.sisa ?? 0);
    }
    return {
      kunci: `barang:${p.kode}`,
      label: p.nama || p.kode,
      kelompok: 'Barang' as const,
      petunjuk: `${p.kode} · stok ${stok}`,
      rute: keKasir ? `/(app)/kasir?cari=${encodeURIComponent(p.kode)}&t=${kini}` : `/(app)/product-form?kode=${encodeURIComponent(p.kode)}`,
    };
  });
}
