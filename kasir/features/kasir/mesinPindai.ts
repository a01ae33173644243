// The barcode engine behind the camera: the browser's own detector where there is one, otherwise zxing-wasm,
// whose WebAssembly file is shipped with the pages (no network: a till may be offline).
// The package is loaded on demand, as expo-camera's web scanner loads it: one deferred chunk of its own, which
// keeps it out of the first bundle and out of a common chunk of the pages.
import { Asset } from 'expo-asset';

let terpasang: Promise<void> | null = null;

export function alamatMesinPindai(): string {
  const berkas = Asset.fromModule(require('zxing-wasm/dist/reader/zxing_reader.wasm'));
  return new URL(berkas.uri, globalThis.location?.href ?? 'http://localhost/').href;
}

/**
 * Points zxing-wasm at the shipped file. Called as the scanner opens, before the camera asks for the package:
 * the overrides are set as the package arrives, ahead of the camera's own use of it.
 */
export function pasangMesinPindai(): Promise<void> {
  terpasang ??= import('barcode-detector').then(({ setZXingModuleOverrides }) => {
    const wasm = alamatMesinPindai();
    setZXingModuleOverrides({
      locateFile: (path: string, prefix: string) => (path.endsWith('.wasm') ? wasm : prefix + path),
    });
  });
  // A load that failed is tried again at the next opening.
  terpasang.catch(() => (terpasang = null));
  return terpasang;
}
