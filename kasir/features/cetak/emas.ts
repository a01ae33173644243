// Golden byte files of the print jobs (tests only). KOVRA_PERBARUI_EMAS=1 rewrites them from the current
// builders; review the change with `xxd` before committing.
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { expect } from 'vitest';

const FOLDER = join(__dirname, 'golden');

/** Bytes as reviewable text: printable ASCII as is, line feeds as line ends, anything else as <XX>. */
export function tampilBytes(b: ArrayLike<number>): string {
  let s = '';
  for (let i = 0; i < b.length; i++) {
    const c = b[i];
    if (c === 0x0a) s += '\u21b5\n';
    else if (c >= 0x20 && c <= 0x7e) s += String.fromCharCode(c);
    else s += '<' + c.toString(16).toUpperCase().padStart(2, '0') + '>';
  }
  return s;
}

export function cocokEmas(nama: string, bytes: Uint8Array): void {
  const berkas = join(FOLDER, nama);
  if (process.env.KOVRA_PERBARUI_EMAS === '1') {
    mkdirSync(dirname(berkas), { recursive: true });
    writeFileSync(berkas, bytes);
  }
  if (!existsSync(berkas)) throw new Error(`golden file ${nama} is missing (KOVRA_PERBARUI_EMAS=1 writes it)`);
  const emas = new Uint8Array(readFileSync(berkas));
  expect(tampilBytes(bytes), nama).toBe(tampilBytes(emas));
  expect(Buffer.from(bytes).equals(Buffer.from(emas)), nama).toBe(true);
}
