// Reading QR codes back from screenshots with the decoder the pages ship (zxing-wasm), loaded from its own
// package folder: nothing is fetched.
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';

const PAKET = resolve(import.meta.dirname, '..', '..', 'kasir', 'node_modules', 'zxing-wasm');
let siap: Promise<any> | null = null;

async function pembaca(): Promise<any> {
  siap ??= (async () => {
    const zx = await import(resolve(PAKET, 'dist/es/reader/index.js'));
    zx.prepareZXingModule({ overrides: { wasmBinary: readFileSync(resolve(PAKET, 'dist/reader/zxing_reader.wasm')) } });
    return zx;
  })();
  return siap;
}

/** The texts of every QR code in a PNG file. */
export async function bacaQr(png: string): Promise<string[]> {
  const zx = await pembaca();
  const r = await zx.readBarcodes(new Uint8Array(readFileSync(png)), { formats: ['QRCode'], tryHarder: true });
  return r.map((x: { text: string }) => x.text);
}
