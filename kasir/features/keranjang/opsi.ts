// Menu options: the catalogue of option groups, the rules of a choice, and how option lines become sale
// lines. Pure; the option store that holds the catalogue is in useOpsiStore.ts.

export interface PilihanOpsi {
  id: string;
  nama: string;
  kodeBarang: string | null;
  namaBarang: string | null;
  harga: number;
  hargabeli: number;
}

export interface GrupOpsi {
  id: string;
  nama: string;
  tipe: 'SATU' | 'BANYAK';
  wajib: boolean;
  maks: number;
  items: PilihanOpsi[];
}

export interface KatalogOpsi {
  grup: GrupOpsi[];
  tempel: Record<string, string[]>;
}

/** One chosen option of a cart line. */
export interface OpsiTerpilih {
  itemId: string;
  grupId: string;
  grupNama: string;
  nama: string;
  qty: number;
  kodeBarang: string | null;
  namaBarang: string | null;
  harga: number;
  hargabeli: number;
}

export const KATALOG_OPSI_KOSONG: KatalogOpsi = Object.freeze({ grup: [], tempel: {} }) as KatalogOpsi;

const teksIsi = (v: unknown): v is string => typeof v === 'string' && v !== '';
const angkaHingga = (v: unknown): number => (typeof v === 'number' && Number.isFinite(v) ? v : 0);
const objek = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);

export function parseOpsiKatalog(mentah: unknown): KatalogOpsi {
  let v = mentah;
  if (typeof v === 'string') {
    try {
      v = JSON.parse(v);
    } catch {
      return { grup: [], tempel: {} };
    }
  }
  if (!objek(v)) return { grup: [], tempel: {} };
  const grup: GrupOpsi[] = [];
  for (const g of Array.isArray(v.grup) ? v.grup : []) {
    if (!objek(g) || !teksIsi(g.id) || !teksIsi(g.nama)) continue;
    const items: PilihanOpsi[] = [];
    for (const c of Array.isArray(g.items) ? g.items : []) {
      if (!objek(c) || !teksIsi(c.id) || !teksIsi(c.nama)) continue;
      const kode = teksIsi(c.kodeBarang) ? c.kodeBarang : null;
      items.push(
        kode
          ? {
              id: c.id,
              nama: c.nama,
              kodeBarang: kode,
              namaBarang: teksIsi(c.namaBarang) ? c.namaBarang : c.nama,
              harga: angkaHingga(c.harga),
              hargabeli: angkaHingga(c.hargabeli),
            }
          : { id: c.id, nama: c.nama, kodeBarang: null, namaBarang: null, harga: 0, hargabeli: 0 },
      );
    }
    if (!items.length) continue;
    const maks = typeof g.maks === 'number' && Number.isFinite(g.maks) ? Math.floor(g.maks) : 1;
    grup.push({
      id: g.id,
      nama: g.nama,
      tipe: g.tipe === 'BANYAK' ? 'BANYAK' : 'SATU',
      wajib: g.wajib === true,
      maks: Math.max(1, maks),
      items,
    });
  }
  const tempel: Record<string, string[]> = {};
  if (objek(v.tempel))
    for (const [kode, ids] of Object.entries(v.tempel))
      if (Array.isArray(ids)) tempel[kode] = ids.filter((x): x is string => typeof x === 'string');
  return { grup, tempel };
}

export function grupUntukMenu(katalog: KatalogOpsi, kodeProduk: string): GrupOpsi[] {
  const ids = katalog.tempel[kodeProduk];
  if (!ids) return [];
  const menurutId = new Map(katalog.grup.map((g) => [g.id, g]));
  return ids.map((id) => menurutId.get(id)).filter((g): g is GrupOpsi => g !== undefined);
}

export function kunciPilihan(pilihan: readonly OpsiTerpilih[] | null | undefined): string {
  if (!pilihan || !pilihan.length) return '';
  return [...pilihan]
    .sort((a, b) => (a.itemId < b.itemId ? -1 : a.itemId > b.itemId ? 1 : 0))
    .map((p) => (p.qty > 1 ? `${p.itemId}x${p.qty}` : p.itemId))
    .join(',');
}

export function tambahanPerUnit(pilihan: readonly OpsiTerpilih[] | null | undefined): number {
  let n = 0;
  for (const p of pilihan ?? []) if (p.kodeBarang) n += p.harga * p.qty;
  return n;
}

export function periksaPilihan(namaProduk: string, grup: readonly GrupOpsi[], pilihan: readonly OpsiTerpilih[]): string | null {
  for (const g of grup) {
    const dipilih = pilihan.filter((p) => p.grupId === g.id);
    if (g.wajib && dipilih.length === 0) return `${namaProduk}: pilih ${g.nama.toLowerCase()} dulu.`;
    if (g.tipe === 'SATU' && dipilih.length > 1) return `${namaProduk}: ${g.nama} hanya boleh satu pilihan.`;
    if (g.tipe === 'BANYAK' && dipilih.reduce((a, p) => a + p.qty, 0) > g.maks)
      return `${namaProduk}: ${g.nama} maksimal ${g.maks} pilihan.`;
  }
  return null;
}

const KALI = '\u00d7';
const TITIK_TENGAH = ' \u00b7 ';

export function susunCatatanPilihan(pilihan: readonly OpsiTerpilih[] | null | undefined): string {
  const urutan: string[] = [];
  const perGrup = new Map<string, OpsiTerpilih[]>();
  for (const p of pilihan ?? []) {
    if (!perGrup.has(p.grupId)) {
      urutan.push(p.grupId);
      perGrup.set(p.grupId, []);
    }
    perGrup.get(p.grupId)!.push(p);
  }
  return urutan
    .map((id) => {
      const isi = perGrup.get(id)!;
      const teks = isi.map((p) => `${p.kodeBarang ? '+' : ''}${p.nama}${p.qty > 1 ? ` ${KALI}${p.qty}` : ''}`).join(', ');
      return isi.some((p) => p.kodeBarang) ? teks : `${isi[0]!.grupNama}: ${teks}`;
    })
    .join(TITIK_TENGAH);
}
