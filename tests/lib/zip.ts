// A ZIP writer for test fixtures (deflated members, no extras): the spreadsheets the import tests upload.
import { deflateRawSync } from 'node:zlib';

const TABEL = (() => {
  const t = new Uint32Array(256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    t[n] = c >>> 0;
  }
  return t;
})();

function crc32(b: Buffer): number {
  let c = 0xffffffff;
  for (const x of b) c = TABEL[(c ^ x) & 0xff]! ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

export function buatZip(isi: Record<string, string | Buffer>): Buffer {
  const lokal: Buffer[] = [];
  const pusat: Buffer[] = [];
  let posisi = 0;
  for (const [nama, data] of Object.entries(isi)) {
    const mentah = Buffer.isBuffer(data) ? data : Buffer.from(data, 'utf8');
    const padat = deflateRawSync(mentah);
    const n = Buffer.from(nama, 'utf8');
    const crc = crc32(mentah);
    const h = Buffer.alloc(30);
    h.writeUInt32LE(0x04034b50, 0);
    h.writeUInt16LE(20, 4);
    h.writeUInt16LE(0, 6);
    h.writeUInt16LE(8, 8);
    h.writeUInt32LE(crc, 14);
    h.writeUInt32LE(padat.length, 18);
    h.writeUInt32LE(mentah.length, 22);
    h.writeUInt16LE(n.length, 26);
    lokal.push(h, n, padat);
    const c = Buffer.alloc(46);
    c.writeUInt32LE(0x02014b50, 0);
    c.writeUInt16LE(20, 4);
    c.writeUInt16LE(20, 6);
    c.writeUInt16LE(8, 10);
    c.writeUInt32LE(crc, 16);
    c.writeUInt32LE(padat.length, 20);
    c.writeUInt32LE(mentah.length, 24);
    c.writeUInt16LE(n.length, 28);
    c.writeUInt32LE(posisi, 42);
    pusat.push(c, n);
    posisi += h.length + n.length + padat.length;
  }
  const cd = Buffer.concat(pusat);
  const akhir = Buffer.alloc(22);
  akhir.writeUInt32LE(0x06054b50, 0);
  akhir.writeUInt16LE(Object.keys(isi).length, 8);
  akhir.writeUInt16LE(Object.keys(isi).length, 10);
  akhir.writeUInt32LE(cd.length, 12);
  akhir.writeUInt32LE(posisi, 16);
  return Buffer.concat([...lokal, cd, akhir]);
}

/** A one-sheet XLSX with inline strings and numbers; the first row is the header. */
export function buatXlsx(lembar: string, baris: (string | number | null)[][]): Buffer {
  const esc = (s: string) => s.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
  const kolom = (i: number) => String.fromCharCode(65 + i);
  const sheet =
    '<worksheet><sheetData>' +
    baris
      .map(
        (r, i) =>
          `<row r="${i + 1}">` +
          r
            .map((v, j) =>
              v === null ? '' : typeof v === 'number' ? `<c r="${kolom(j)}${i + 1}"><v>${v}</v></c>` : `<c r="${kolom(j)}${i + 1}" t="inlineStr"><is><t>${esc(v)}</t></is></c>`,
            )
            .join('') +
          '</row>',
      )
      .join('') +
    '</sheetData></worksheet>';
  return buatZip({
    '[Content_Types].xml': '<Types/>',
    'xl/workbook.xml': `<workbook xmlns:r="r"><sheets><sheet name="${esc(lembar)}" sheetId="1" r:id="rId1"/></sheets></workbook>`,
    'xl/_rels/workbook.xml.rels': '<Relationships><Relationship Id="rId1" Target="worksheets/sheet1.xml"/></Relationships>',
    'xl/worksheets/sheet1.xml': sheet,
  });
}
