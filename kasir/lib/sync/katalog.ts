// The catalogue pull: full, or the changes since the stored cursor, with the store settings that come with it.
import { posApi } from '../api';
import { masihSesiIni, sesiPermintaan } from '../api/request';
import * as db from '../db';
import type { PenjagaTulis } from '../db';
import { KEBIJAKAN_POS_META_KEY, parseKebijakanPos } from './kebijakan';
import { useSyncStore } from './store';

export const PESAN_KATALOG_TIDAK_VALID = 'Gagal sinkronisasi: respon katalog dari server tidak valid.';
export const BATAS_LOGO_BASE64 = 98_304;
export const BATAS_PREFETCH = 60;

const rec = (v: unknown): v is Record<string, any> => typeof v === 'object' && v !== null && !Array.isArray(v);
const daftar = <T = any>(v: unknown): T[] => (Array.isArray(v) ? (v as T[]) : []);

// ---- receipt profile and logo (the printing side reads what is stored here) ----

const teksBersih = (v: unknown) => (typeof v === 'string' && v.trim() !== '' ? v.trim() : null);

export function parseReceiptStoreProfile(v: unknown): Record<string, unknown> | null {
  if (!rec(v)) return null;
  const pertama = (...k: string[]) => k.map((x) => v[x]).find((x) => x !== undefined && x !== null);
  // The server sends the tax percent as a number or as numeric text ("11").
  const angka = (x: unknown) => {
    const n = typeof x === 'number' ? x : typeof x === 'string' && x.trim() !== '' ? Number(x) : NaN;
    return Number.isFinite(n) && n >= 0 ? n : null;
  };
  const bool = (x: unknown) => (typeof x === 'boolean' ? x : null);
  const p: Record<string, unknown> = {
    nama: teksBersih(v.nama),
    tagline: teksBersih(v.tagline),
    alamat: teksBersih(v.alamat),
    notelp: teksBersih(v.notelp),
    avatarUrl: teksBersih(v.avatarUrl),
    pajakPersen: angka(pertama('pajakppn', 'pajakPersen')),
    strukPenutup: teksBersih(pertama('struk_penutup', 'strukPenutup')),
    strukPenutupJasa: teksBersih(pertama('struk_penutup_jasa', 'strukPenutupJasa')),
    strukPelanggan: bool(pertama('struk_pelanggan', 'strukPelanggan')),
    layananMejaMode:
      'layananMejaMode' in v
        ? ((m) => (m === 'COUNTER' || m === 'MEJA' ? m : 'OFF'))(String(v.layananMejaMode ?? '').trim().toUpperCase())
        : null,
    farmasiAktif: bool(v.farmasiAktif),
  };
  return Object.values(p).every((x) => x === null) ? null : p;
}

export function logoCacheKeyOf(url: string): string {
  try {
    const u = new URL(url);
    const src = u.searchParams.get('src');
    return u.pathname + (src !== null ? '?src=' + src : '');
  } catch {
    return url;
  }
}

function bisaDipakai(b64: string | null): boolean {
  if (!b64) return false;
  const s = b64.replace(/^data:image\/[^;]+;base64,/, '');
  return s.length > 0 && s.length <= BATAS_LOGO_BASE64;
}

export interface StatusLogo {
  ok: boolean;
  alasan?: 'TANPA_URL' | 'UNDUH_GAGAL' | 'UNDUH_DITOLAK' | 'KEBESARAN' | 'SIMPAN_GAGAL';
  detail?: string;
  ukuran?: number;
  pada: string;
}

function bacaDataUrl(b: Blob): Promise<string> {
  return new Promise((ok, gagal) => {
    const r = new FileReader();
    r.onload = () => ok(String(r.result));
    r.onerror = () => gagal(r.error);
    r.readAsDataURL(b);
  });
}

async function unduhLogo(url: string | null, paksa: boolean, penjaga?: PenjagaTulis): Promise<StatusLogo> {
  const pada = new Date().toISOString();
  if (!url) return { ok: false, alasan: 'TANPA_URL', pada };
  const kunci = logoCacheKeyOf(url);
  if (!paksa) {
    const tersimpan = await db.getSyncMeta('receipt_logo_base64');
    if ((!kunci || kunci === (await db.getSyncMeta('receipt_logo_source'))) && bisaDipakai(tersimpan))
      return { ok: true, ukuran: tersimpan!.length, pada };
  }
  let jawab: Response;
  try {
    jawab = await fetch(url);
  } catch (e) {
    return { ok: false, alasan: 'UNDUH_GAGAL', detail: (e as Error)?.message ?? String(e), pada };
  }
  if (jawab.status < 200 || jawab.status > 299) return { ok: false, alasan: 'UNDUH_DITOLAK', detail: `HTTP ${jawab.status}`, pada };
  let dataUrl: string;
  try {
    dataUrl = await bacaDataUrl(await jawab.blob());
  } catch {
    return { ok: false, alasan: 'UNDUH_GAGAL', detail: 'berkas tidak terbaca', pada };
  }
  const b64 = dataUrl.replace(/^data:[^,]*,/, '');
  if (!b64 || b64.length > BATAS_LOGO_BASE64)
    return { ok: false, alasan: 'KEBESARAN', detail: `${Math.round((b64.length * 3) / 4 / 1024)} KB`, pada };
  try {
    await db.setSyncMeta('receipt_logo_base64', b64, penjaga);
    await db.setSyncMeta('receipt_logo_source', kunci ?? '', penjaga);
  } catch (e) {
    if (e instanceof db.TulisanBasi) throw e;
    return { ok: false, alasan: 'SIMPAN_GAGAL', detail: (e as Error)?.message ?? String(e), pada };
  }
  return { ok: true, ukuran: b64.length, pada };
}

/** With a guard (after a pull), the logo lands only in the data of the store whose profile named it. */
async function segarkanLogo(paksa: boolean, penjaga?: PenjagaTulis): Promise<StatusLogo> {
  let url: string | null = null;
  try {
    const p = JSON.parse((await db.getSyncMeta('receipt_store_profile')) ?? 'null');
    url = teksBersih(p?.avatarUrl);
  } catch {
    /* no profile: no address */
  }
  const s = await unduhLogo(url, paksa, penjaga);
  await db.setSyncMeta('receipt_logo_status', JSON.stringify(s), penjaga).catch(() => {});
  return s;
}

export function refreshReceiptLogo(): Promise<StatusLogo> {
  return segarkanLogo(true);
}

// ---- image prefetch ----

export function kunciCacheGambar(url: string): string | null {
  try {
    const u = new URL(url);
    const src = u.searchParams.get('src');
    return src ? `img:${src}:w${u.searchParams.get('w') ?? 0}` : null;
  } catch {
    return null;
  }
}

export function urutkanPrefetch<T extends { terjual?: number | string | null }>(produk: readonly T[]): T[] {
  return produk
    .map((p, i) => ({ p, i }))
    .sort((a, b) => (Number(b.p.terjual) || 0) - (Number(a.p.terjual) || 0) || a.i - b.i)
    .map((x) => x.p);
}

/** Warms the browser's image cache; failures do not matter. */
export function prefetchProductImages(urls: readonly (string | null | undefined)[]): void {
  const Img = (globalThis as { Image?: new () => { src: string } }).Image;
  if (!Img) return;
  for (const u of urls.filter((x): x is string => typeof x === 'string' && x !== '').slice(0, BATAS_PREFETCH)) {
    try {
      new Img().src = u;
    } catch {
      /* ignored */
    }
  }
}

// ---- the pull ----

type PendengarOpsi = (opsi: unknown) => void;
let pendengarOpsi: PendengarOpsi | null = null;
/** The cart's option store registers here to receive the menu-option catalogue of each pull. */
export function aturPenerimaOpsi(fn: PendengarOpsi | null): void {
  pendengarOpsi = fn;
}

function tandaiTarikan(nama: string, mulai: number, akhir: number): void {
  try {
    performance.measure?.(nama, { start: mulai, end: akhir });
  } catch {
    /* an engine without measures */
  }
}

/**
 * One catalogue pull. It is stamped, as it starts, with the session its request goes out with and with the
 * owner and cursor of the local data; every write checks them (`penjagaKatalog`), so a pull that a store
 * switch, a sign-out or another user's sign-in overtook (or a wipe, or another tab's pull) writes none of
 * its products and not its cursor. `masihDiminta` lets the caller give the pull up as well. Answers whether
 * the pull was written.
 */
export async function tarikKatalog(masihDiminta: () => boolean = () => true): Promise<boolean> {
  const sesi = await sesiPermintaan();
  const awal = await db.bacaAwalTarikan();
  const berlaku = () => masihDiminta() && masihSesiIni(sesi);
  // The local data belongs to another store (its switch has not claimed it yet): nothing of this one's may land in it.
  if ((awal.pemilik && awal.pemilik !== sesi.storeId) || !berlaku()) return false;
  const penjaga = db.penjagaKatalog({ berlaku, pemilik: awal.pemilik, cursor: awal.cursor });
  // The answer's bytes go to the database worker unread: reading a large store's catalogue in the page held
  // the page's thread for a long while. What comes back is small; the rows stay in the worker.
  const t0 = performance.now();
  const bita = await posApi.syncCatalog(awal.cursor, { mentah: true });
  const t1 = performance.now();
  const t = await db.tahapkanTarikan(bita);
  // Where a pull's time goes, for the benchmarks' profiles: its request, the worker's reading, its writes.
  tandaiTarikan('kovra-tarikKatalog:minta', t0, t1);
  tandaiTarikan('kovra-tarikKatalog:tahap', t1, performance.now());
  if (!t) throw new Error(PESAN_KATALOG_TIDAK_VALID);
  const t2 = performance.now();
  // The logo arrives after the pull has moved the cursor on: it is checked against the owner and the session.
  const penjagaLogo = db.penjagaKatalog({ berlaku, pemilik: awal.pemilik });
  try {
    await tulisKatalog(t, penjaga, penjagaLogo);
  } catch (e) {
    if (e instanceof db.TulisanBasi) return false;
    throw e;
  } finally {
    tandaiTarikan('kovra-tarikKatalog:tulis', t2, performance.now());
    void db.lepasTarikan(t.tahap).catch(() => {});
  }
  useSyncStore.getState().bumpCatalog();
  return true;
}

async function tulisKatalog(t: db.TarikanTahap, penjaga: PenjagaTulis, penjagaLogo: PenjagaTulis): Promise<void> {
  const r = t.lain;
  const delta = r.mode === 'delta';
  const ref = (jumlah: number) => ({ tahap: t.tahap, jumlah });

  await db.upsertProducts(ref(t.jumlah.produk), penjaga);
  const kategori = daftar(r.categories).filter((x) => typeof x === 'string');
  const tipeHarga = daftar(r.priceTypes).filter(rec) as { kode: string; nama: string }[];
  const metodeBayar = daftar(r.paymentMethods).filter(rec) as { nama: string }[];

  const nisan = rec(r.tombstones) ? r.tombstones : {};
  if (delta) {
    await db.upsertCategories(kategori, penjaga);
    await db.upsertPriceTypes(tipeHarga, penjaga);
    await db.upsertPaymentMethods(metodeBayar, penjaga);
    await db.replaceProductChildrenFor(t.kodeProduk ?? [], t.hargaDelta ?? [], t.satuanDelta ?? [], penjaga);
    await db.upsertCustomersDelta(t.pelangganDelta ?? [], penjaga);
    await db.deleteCatalogEntries(daftar<string>(nisan.products).map(String), [...daftar<string>(nisan.customers).map(String), ...t.nonaktif], penjaga);
  } else {
    await db.gantiTabelKatalogPenuh(
      { kategori, tipeHarga, metodeBayar, satuan: ref(t.jumlah.satuan), harga: ref(t.jumlah.harga), pelanggan: ref(t.jumlah.pelanggan) },
      penjaga,
    );
  }

  let dibuang = 0;
  if (Array.isArray(nisan.salesDihapus)) dibuang = await db.hapusTransaksiTersinkronSebelum(nisan.salesDihapus.filter(rec) as any, penjaga);
  else if (daftar(nisan.sales).length) dibuang = await db.hapusTransaksiTersinkron(daftar<string>(nisan.sales).map(String), penjaga);
  if (dibuang > 0) console.log(`[sync] ${dibuang} transaksi lokal dibuang: notanya sudah dihapus di cloud`);
  const layananDibuang = await db.hapusLayananTersinkron(daftar<string>(nisan.layanan).map(String), penjaga);
  if (layananDibuang > 0) console.log(`[sync] ${layananDibuang} layanan lokal dibuang: struknya sudah dihapus di cloud`);

  // The settings that come with the pull land with its cursor, in the one last transaction (they were one
  // commit each): a pull cut short before it is repeated from the old cursor, settings included.
  const meta: [string, string][] = [];
  if (r.lastNota !== undefined && r.lastNota !== null && r.lastNota !== '') meta.push(['last_nota', String(r.lastNota)]);
  const profil = parseReceiptStoreProfile(r.store);
  if (profil) meta.push(['receipt_store_profile', JSON.stringify(profil)]);
  if ('kebijakan' in r) meta.push([KEBIJAKAN_POS_META_KEY, JSON.stringify(parseKebijakanPos(r.kebijakan))]);
  const adaOpsi = 'opsi' in r;
  const opsi = adaOpsi ? (r.opsi ?? null) : null;
  if (adaOpsi) meta.push(['opsi_katalog', JSON.stringify(opsi)]);
  if ('qris' in r) {
    const q = r.qris;
    meta.push(['store_qris', rec(q) && typeof q.url === 'string' ? JSON.stringify({ url: q.url, label: typeof q.label === 'string' ? q.label : null }) : '']);
  }
  if (r.cursor !== undefined && r.cursor !== null) meta.push(['catalog_cursor', String(r.cursor)]);
  if (r.serverTime !== undefined && r.serverTime !== null) meta.push(['last_sync_time', String(r.serverTime)]);
  if (meta.length) await db.antreTulis(penjaga, meta.map((m) => ({ sql: 'INSERT OR REPLACE INTO sync_meta (key, value) VALUES (?, ?)', params: m })));

  if (profil) void segarkanLogo(false, penjagaLogo).catch(() => {});
  if (adaOpsi) {
    try {
      if (penjaga.berlaku()) pendengarOpsi?.(opsi);
    } catch {
      /* the option store's trouble is not the pull's */
    }
  }

  prefetchProductImages(t.gambar);
}
