// The scan look-up's copy of the catalogue in the page: every product by code and by barcode with its sales
// units, so that a scan answers without a round trip to the database worker (a scan's round trip waits for
// whatever the page's thread is drawing when the answer comes).
//
// The database stays the source of truth. The copy is read from it in the queue, chunk by chunk, and answers
// only while it is exactly what a look-up queued now would read:
// - no statement that may change the products or their units was sent since its first chunk was read (such a
//   statement moves the catalogue's generation as it leaves, in inti.ts, and so does a new connection);
// - nothing but plain reads waits in the queue (a write queued before the scan runs before the scan's own
//   look-up would);
// - no other page of this origin announced such a write (they share the database file).
// Otherwise the look-up goes to the database as before, and the copy is read again once the writes are over.
// While it is read, the part read so far already answers a scanned barcode it holds: the chunks come in the
// table's order, which is the order the barcode's look-up takes its first match in, so every row that could
// come before the one found was read. A code, or a barcode not met yet, waits for the whole copy (a row still
// unread may carry that text as its barcode, and the barcode wins).
import { antre, antreanDiam, semua } from './inti';
import { generasiKatalog, ikutiKatalog, katalogBerubah } from './generasiKatalog';
import type { BarisProduk } from './barisKatalog';
import type { SatuanProduk } from './katalog';

type Entri = { produk: BarisProduk; satuanJson: string | null; dijual: boolean };

interface Indeks {
  generasi: number;
  kode: Map<string, Entri>;
  /** The first row (in the table's order, as the barcode index reads them) with each barcode. */
  barcodeSemua: Map<string, Entri>;
  barcodeDijual: Map<string, Entri>;
}

/** The sales units of product `p`, as one JSON array (the scan's statement and the copy use this very text). */
export const SQL_SATUAN_JSON = `(SELECT json_group_array(json_object('namaSatuan', nama_satuan, 'qtyDasar', qty_dasar, 'hargaJual', harga_jual))
            FROM (SELECT nama_satuan, qty_dasar, harga_jual FROM product_units WHERE kode_barang = p.kode ORDER BY qty_dasar ASC))`;
// The products for sale: item_type IS NOT 'RAW_MATERIAL' (a missing type counts as for sale).
const dijual = (p: BarisProduk) => (p as { item_type?: unknown }).item_type !== 'RAW_MATERIAL';

/** Rows per chunk of the copy's read: a scan that goes to the database meanwhile waits for one chunk at most. */
let ukuranPotong = 500;
/**
 * How long the catalogue must rest after a write before the copy is read. A pull queues each of its writes as
 * the one before ends, so it rests only once it is over; a read that a later write overtakes gives up at its
 * next chunk.
 */
let tenangMs = 250;

let indeks: Indeks | null = null;
/** The copy being read: it answers the barcodes of its part read so far. */
let sebagian: Indeks | null = null;
let dipakai = false;
let jadwal: ReturnType<typeof setTimeout> | undefined;
let membangun: Promise<boolean> | null = null;

// Pages only (tests run in one process per file and would hear each other). Closed while the page is left
// (a page in the back-forward cache that hears a message is thrown out of it); one that comes back has missed
// what was said meanwhile and takes the catalogue for changed.
let dariKanal = false;
let kanal: BroadcastChannel | null = null;
function bukaKanal() {
  kanal = new BroadcastChannel('kovra-katalog');
  kanal.onmessage = () => {
    dariKanal = true;
    try {
      katalogBerubah();
    } finally {
      dariKanal = false;
    }
  };
}
if (typeof window !== 'undefined' && typeof BroadcastChannel === 'function' && typeof window.addEventListener === 'function') {
  bukaKanal();
  window.addEventListener('pagehide', () => {
    kanal?.close();
    kanal = null;
  });
  window.addEventListener('pageshow', () => {
    if (kanal) return;
    bukaKanal();
    katalogBerubah();
  });
}

ikutiKatalog(() => {
  indeks = null;
  // Every page of the origin shares the file: the others drop their copies too (their own writes tell this one).
  if (!dariKanal) kanal?.postMessage(1);
  if (dipakai) jadwalkan();
});

function jadwalkan() {
  clearTimeout(jadwal);
  jadwal = setTimeout(function ulang() {
    jadwal = undefined;
    // A read still under way was of the old catalogue and gives up at its next chunk: this one follows it.
    if (membangun) void membangun.then(ulang);
    else void bangunIndeksPindai();
  }, tenangMs);
}

/** Asks for the copy (the cashier screen): read now, and again after every change of the catalogue. */
export function siapkanIndeksPindai(): void {
  if (dipakai) return;
  dipakai = true;
  if (!indeks && !membangun) void bangunIndeksPindai();
}

/**
 * Reads the copy; answers whether it was taken into use (false when the catalogue changed while it was read,
 * or the read failed: the next change, or the next call, reads it again).
 */
export function bangunIndeksPindai(): Promise<boolean> {
  if (membangun) return membangun;
  const kerja = (async () => {
    const g = generasiKatalog();
    const baru: Indeks = { generasi: g, kode: new Map(), barcodeSemua: new Map(), barcodeDijual: new Map() };
    let setelah = Number.MIN_SAFE_INTEGER;
    sebagian = baru;
    for (;;) {
      const rows = await antre(
        (db) =>
          semua<BarisProduk & { satuan_json: string | null; rowid_indeks: number }>(
            db,
            `SELECT p.*, ${SQL_SATUAN_JSON} AS satuan_json, p.rowid AS rowid_indeks FROM products p WHERE p.rowid > ? ORDER BY p.rowid LIMIT ?`,
            [setelah, ukuranPotong],
          ),
        // Plain reads: a scan meanwhile may still answer from the part read (they hold no write back).
        { hanyaBaca: true },
      );
      if (generasiKatalog() !== g) return false;
      for (const r of rows) {
        const { satuan_json, rowid_indeks, ...produk } = r;
        setelah = Number(rowid_indeks);
        const e: Entri = { produk: produk as BarisProduk, satuanJson: satuan_json, dijual: dijual(produk as BarisProduk) };
        if (typeof produk.kode === 'string') baru.kode.set(produk.kode, e);
        const b = produk.barcode;
        if (typeof b === 'string') {
          if (!baru.barcodeSemua.has(b)) baru.barcodeSemua.set(b, e);
          if (e.dijual && !baru.barcodeDijual.has(b)) baru.barcodeDijual.set(b, e);
        }
      }
      if (rows.length < ukuranPotong) break;
    }
    if (generasiKatalog() !== g) return false;
    indeks = baru;
    return true;
  })();
  const ini: Promise<boolean> = kerja
    .catch(() => false)
    .finally(() => {
      if (membangun !== ini) return;
      membangun = null;
      sebagian = null;
    });
  membangun = ini;
  return ini;
}

/**
 * The scan's answer from the copy, the same as the database's (the barcode first, then the code; only products
 * for sale unless `semuaJenis`), or undefined when the copy cannot answer for the database now.
 */
export function cariDiIndeks(s: string, semuaJenis = false): { produk: BarisProduk; satuan: SatuanProduk[] } | null | undefined {
  const x = indeks ?? sebagian;
  if (!x || x.generasi !== generasiKatalog() || !antreanDiam()) return undefined;
  let e = (semuaJenis ? x.barcodeSemua : x.barcodeDijual).get(s);
  if (!e) {
    if (x !== indeks) return undefined;
    const k = x.kode.get(s);
    if (k && (semuaJenis || k.dijual)) e = k;
  }
  if (!e) return null;
  // Fresh objects every time: a caller that changes what it got does not change the copy.
  return { produk: { ...e.produk }, satuan: e.satuanJson ? (JSON.parse(e.satuanJson) as SatuanProduk[]) : [] };
}

/** Tests: smaller chunks and no rest, and a page that forgets its copy. */
export function aturIndeksPindaiUji(o: { ukuranPotong?: number; tenangMs?: number; lupakan?: boolean }): void {
  if (o.ukuranPotong !== undefined) ukuranPotong = o.ukuranPotong;
  if (o.tenangMs !== undefined) tenangMs = o.tenangMs;
  if (o.lupakan) {
    clearTimeout(jadwal);
    jadwal = undefined;
    indeks = null;
    sebagian = null;
    dipakai = false;
  }
}
