// Starts the database worker. The bundler turns `new Worker(new URL(...))` into a worker bundle of its own.
import { Asset } from 'expo-asset';
import { buatSaluran, type Saluran } from './saluran';

export function buatSaluranPekerja(batasKunciMs?: number): Saluran & { tutup: () => void } {
  const w = new Worker(new URL('./pekerja', import.meta.url));
  const berkas = Asset.fromModule(require('@journeyapps/wa-sqlite/dist/wa-sqlite-async.wasm'));
  const s = buatSaluran(
    // A pull's answer goes over as its bytes, moved rather than copied.
    (p) => w.postMessage(p, p.op === 'tahap' && p.isi instanceof ArrayBuffer ? [p.isi] : []),
    (fn) => {
      w.onmessage = (ev) => fn(ev.data);
    },
    // The worker may live at a blob: address; hand it an absolute one.
    () => new URL(berkas.uri, globalThis.location.href).href,
    // A worker that failed (its script, the WebAssembly module, memory) or whose answer cannot be read
    // back will not answer the calls it holds.
    (fn) => {
      w.onerror = (ev) => fn(ev?.message || undefined);
      w.onmessageerror = () => fn();
    },
    batasKunciMs,
  );
  return { ...s, tutup: () => w.terminate() };
}
