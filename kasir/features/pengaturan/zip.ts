// The backup archive writer: a plain ZIP of stored (uncompressed) entries, written in one pass into one
// byte array of exactly the needed size. No ZIP64, no data descriptor, no extra field, no comment.

const TABEL_CRC: Uint32Array = (() => {
  const t = new Uint32Array(256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    t[n] = c >>> 0;
  }
  return t;
})();

/** CRC-32 of ISO-HDLC / ZIP (reflected 0xEDB88320, initial all ones, final inversion). */
export function crc32(bytes: Uint8Array): number {
  let c = 0xffffffff;
  for (let i = 0; i < bytes.length; i++) c = TABEL_CRC[(c ^ bytes[i]!) & 0xff]! ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

/** DOS date and time of the date's local calendar fields (years before 1980 written as 1980's field 0). */
export function waktuDos(d: Date): { tanggal: number; jam: number } {
  const tahun = Math.max(1980, d.getFullYear()) - 1980;
  return {
    tanggal: ((tahun << 9) | ((d.getMonth() + 1) << 5) | d.getDate()) & 0xffff,
    jam: ((d.getHours() << 11) | (d.getMinutes() << 5) | Math.floor(d.getSeconds() / 2)) & 0xffff,
  };
}

const BATAS_NAMA = 120;

/** The entry name an unzip writes safely: no folders, no characters Windows refuses, no dot runs or edges. */
export function namaEntriAman(nama: string): string {
  let s = nama.slice(Math.max(nama.lastIndexOf('/'), nama.lastIndexOf('\\')) + 1);
  // eslint-disable-next-line no-control-regex
  s = s.replace(/[:*?"<>|\u0000-\u001f]/g, '-');
  s = s.replace(/\.{2,}/g, '.');
  s = s.replace(/^[.\s]+|[.\s]+$/g, '');
  if (s.length > BATAS_NAMA) {
    s = s.slice(0, BATAS_NAMA);
    // A cut between the halves of a surrogate pair would leave a lone half, written as U+FFFD.
    const akhir = s.charCodeAt(s.length - 1);
    if (akhir >= 0xd800 && akhir <= 0xdbff) s = s.slice(0, -1);
  }
  return s || 'berkas';
}

/**
 * Two entries of one name (compared ignoring case, as Windows and macOS unpack them) would let an unzip
 * overwrite one with the other: a later duplicate gets "-2", "-3", … before its extension.
 */
function namaUnik(nama: string, dipakai: Set<string>): string {
  if (!dipakai.has(nama.toLowerCase())) {
    dipakai.add(nama.toLowerCase());
    return nama;
  }
  const titik = nama.lastIndexOf('.');
  const dasar = titik > 0 ? nama.slice(0, titik) : nama;
  const ujung = titik > 0 ? nama.slice(titik) : '';
  for (let n = 2; ; n++) {
    const calon = `${dasar}-${n}${ujung}`;
    if (!dipakai.has(calon.toLowerCase())) {
      dipakai.add(calon.toLowerCase());
      return calon;
    }
  }
}

export type EntriZip = { nama: string; isi: string };

export const PESAN_ARSIP_TERLALU_BESAR = 'Arsip terlalu besar untuk satu berkas .zip.';
export const BATAS_ENTRI_ZIP = 0xffff;
export const BATAS_BYTE_ZIP = 0xffffffff;

/**
 * Without ZIP64 the counts are 16-bit and sizes and offsets 32-bit fields; past them an archive would wrap
 * silently into a corrupt file, so it is refused before anything is written.
 */
export function cekUkuranZip(jumlahEntri: number, totalByte: number): void {
  if (jumlahEntri > BATAS_ENTRI_ZIP || totalByte > BATAS_BYTE_ZIP) throw new Error(PESAN_ARSIP_TERLALU_BESAR);
}

const enc = new TextEncoder();

export function buatZip(entries: readonly EntriZip[], when: Date = new Date()): Uint8Array {
  const { tanggal, jam } = waktuDos(when);
  const dipakai = new Set<string>();
  const siap = entries.map((e) => {
    const nama = enc.encode(namaUnik(namaEntriAman(e.nama), dipakai));
    const data = enc.encode(e.isi);
    return { nama, data, crc: crc32(data), offset: 0 };
  });
  let total = 22;
  for (const e of siap) total += 30 + 46 + 2 * e.nama.length + e.data.length;
  cekUkuranZip(siap.length, total);

  const out = new Uint8Array(total);
  const v = new DataView(out.buffer);
  let p = 0;
  const u16 = (x: number) => {
    v.setUint16(p, x, true);
    p += 2;
  };
  const u32 = (x: number) => {
    v.setUint32(p, x >>> 0, true);
    p += 4;
  };
  for (const e of siap) {
    e.offset = p;
    u32(0x04034b50);
    u16(20);
    u16(0x0800);
    u16(0);
    u16(jam);
    u16(tanggal);
    u32(e.crc);
    u32(e.data.length);
    u32(e.data.length);
    u16(e.nama.length);
    u16(0);
    out.set(e.nama, p);
    p += e.nama.length;
    out.set(e.data, p);
    p += e.data.length;
  }
  const awalDir = p;
  for (const e of siap) {
    u32(0x02014b50);
    u16(20);
    u16(20);
    u16(0x0800);
    u16(0);
    u16(jam);
    u16(tanggal);
    u32(e.crc);
    u32(e.data.length);
    u32(e.data.length);
    u16(e.nama.length);
    u16(0);
    u16(0);
    u16(0);
    u16(0);
    u32(0);
    u32(e.offset);
    out.set(e.nama, p);
    p += e.nama.length;
  }
  const akhirDir = p;
  u32(0x06054b50);
  u16(0);
  u16(0);
  u16(siap.length);
  u16(siap.length);
  u32(akhirDir - awalDir);
  u32(awalDir);
  u16(0);
  return out;
}
