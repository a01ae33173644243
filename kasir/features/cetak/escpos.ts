// Print jobs: receipt and ticket text wrapped in the few ESC/POS commands a thermal printer needs.
// Text enters a job only through keAsciiCetak, so no byte of a name, note or store text can ever be read by
// the printer as a command (a product named with ESC p must not open the drawer).

export const ESC = 0x1b;
export const GS = 0x1d;
export const LF = 0x0a;

export const INISIALISASI = [ESC, 0x40];
export const HALAMAN_KODE_0 = [ESC, 0x74, 0x00];
export const RATA_KIRI = [ESC, 0x61, 0x00];
export const RATA_TENGAH = [ESC, 0x61, 0x01];
export const TEBAL_NYALA = [ESC, 0x45, 0x01];
export const TEBAL_MATI = [ESC, 0x45, 0x00];
export const UMPAN = [LF, LF, LF, LF];
export const POTONG = [GS, 0x56, 0x42, 0x00];
/** ESC p 0 25 250: pin 0 on for 50 ms, off for 500 ms. */
export const PULSA_LACI = [ESC, 0x70, 0x00, 0x19, 0xfa];

const PENGGANTI: Record<number, string> = {
  0x2014: '-',
  0x2013: '-',
  0x2018: "'",
  0x2019: "'",
  0x201c: '"',
  0x201d: '"',
  0x2026: '...',
  0x00b7: '-',
  0x00a0: ' ',
  0x00d7: 'x',
};

const HANYA_ASCII = /^[\x20-\x7e\n]*$/;

/** Printable ASCII and line feeds only: every other character (control bytes included) becomes "?". */
export function keAsciiCetak(teks: string): string {
  const t = String(teks ?? '');
  if (HANYA_ASCII.test(t)) return t;
  let out = '';
  for (const ch of t) {
    const c = ch.codePointAt(0)!;
    if ((c >= 0x20 && c <= 0x7e) || c === LF) out += ch;
    else out += PENGGANTI[c] ?? '?';
  }
  return out;
}

/** The printed width of a text: what keAsciiCetak makes of it, one column per byte. */
export function panjangCetak(teks: string): number {
  return keAsciiCetak(teks).length;
}

class Penulis {
  private buf = new Uint8Array(4096);
  private n = 0;
  private muat(tambah: number) {
    if (this.n + tambah <= this.buf.length) return;
    const baru = new Uint8Array(Math.max(this.buf.length * 2, this.n + tambah));
    baru.set(this.buf.subarray(0, this.n));
    this.buf = baru;
  }
  bytes(b: ArrayLike<number>) {
    this.muat(b.length);
    for (let i = 0; i < b.length; i++) this.buf[this.n++] = b[i] & 0xff;
    return this;
  }
  teks(t: string) {
    const a = keAsciiCetak(t);
    this.muat(a.length);
    for (let i = 0; i < a.length; i++) this.buf[this.n++] = a.charCodeAt(i);
    return this;
  }
  hasil(): Uint8Array {
    return this.buf.slice(0, this.n);
  }
}

export interface OpsiJobStruk {
  /** Raster command bytes of the logo (perintahRaster), or none. */
  logo?: Uint8Array | null;
  /** Pulse the cash drawer after the cut. */
  bukaLaci?: boolean;
}

/**
 * The receipt: the first text line (the store name) bold and centred, the rest left-aligned as written.
 * The text's own line feeds end its lines; nothing is added before the feed and cut.
 */
export function jobStruk(teks: string, opsi: OpsiJobStruk = {}): Uint8Array {
  const p = new Penulis().bytes(INISIALISASI).bytes(HALAMAN_KODE_0).bytes(RATA_TENGAH);
  if (opsi.logo && opsi.logo.length > 0) p.bytes(opsi.logo).bytes([LF]);
  const baris = String(teks ?? '').split('\n');
  p.bytes(TEBAL_NYALA).teks(baris[0]).bytes([LF]);
  p.bytes(TEBAL_MATI).bytes(RATA_KIRI).teks(baris.slice(1).join('\n'));
  p.bytes(UMPAN).bytes(POTONG);
  if (opsi.bukaLaci) p.bytes(PULSA_LACI);
  return p.hasil();
}

export function jobTeks(teks: string): Uint8Array {
  return new Penulis().bytes(INISIALISASI).bytes(HALAMAN_KODE_0).bytes(RATA_KIRI).teks(String(teks ?? '')).bytes(UMPAN).bytes(POTONG).hasil();
}

export function jobLaci(): Uint8Array {
  return Uint8Array.from(PULSA_LACI);
}
