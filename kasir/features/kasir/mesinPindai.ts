// The barcode engine behind the camera: the browser's own detector where there is one, otherwise zxing-wasm,
// whose WebAssembly file is shipped with the pages (no network: a till may be offline).
import { Asset } from 'expo-asset';
import { setZXingModuleOverrides } from 'barcode-detector';

let terpasang = false;

export function alamatMesinPindai(): string {
  const berkas = Asset.fromModule(require('zxing-wasm/dist/reader/zxing_reader.wasm'));
  return new URL(berkas.uri, globalThis.location?.href ?? 'http://localhost/').href;
}

export function pasangMesinPindai(): void {
  if (terpasang) return;
  terpasang = true;
  const wasm = alamatMesinPindai();
  setZXingModuleOverrides({
    locateFile: (path: string, prefix: string) => (path.endsWith('.wasm') ? wasm : prefix + path),
  });
}
