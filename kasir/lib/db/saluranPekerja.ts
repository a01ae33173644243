// Starts the database worker. The bundler turns `new Worker(new URL(...))` into a worker bundle of its own.
import { Asset } from 'expo-asset';
import { buatSaluran, type Saluran } from './saluran';

export function buatSaluranPekerja(): Saluran & { tutup: () => void } {
  const w = new Worker(new URL('./pekerja', import.meta.url));
  const berkas = Asset.fromModule(require('@journeyapps/wa-sqlite/dist/wa-sqlite-async.wasm'));
  const s = buatSaluran(
    (p) => w.postMessage(p),
    (fn) => {
      w.onmessage = (ev) => fn(ev.data);
    },
    // The worker may live at a blob: address; hand it an absolute one.
    () => new URL(berkas.uri, globalThis.location.href).href,
  );
  return { ...s, tutup: () => w.terminate() };
}
