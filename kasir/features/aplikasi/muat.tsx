// The pages start with what the in-page splash and the boot gates need; the screens, the frames and everything
// they use arrive as one deferred part (`isi.tsx`, one chunk of the export), asked for as the page starts and
// awaited behind the splash. A route file names its screen here instead of importing it, so no screen's code
// is in the first bundle. One chunk, not one per screen: the bundler moves whatever two deferred chunks share
// into a common chunk that the page loads at start, which would bring the kit and most libraries back into the
// first load.
import { use, type ComponentType } from 'react';
import type * as ModulIsi from './isi';

export type Isi = typeof ModulIsi;
export type NamaLayar = keyof Isi['LAYAR'];

let isi: Isi | null = null;
let janji: Promise<Isi> | null = null;

/** Starts loading the deferred part (once; a failed load is tried again on the next call). */
export function muatIsi(): Promise<Isi> {
  janji ??= import('./isi').then(
    (m) => (isi = m),
    (e: unknown) => {
      janji = null;
      throw e;
    },
  );
  return janji;
}

/** The deferred part once it has arrived, else null. */
export function isiTermuat(): Isi | null {
  return isi;
}

/**
 * Reads the deferred part in a render: at once when it has arrived (always so behind the root, which holds the
 * splash until then), else the render waits for it as a suspended one.
 */
export function useIsi(): Isi {
  return isi ?? use(muatIsi());
}

/**
 * The route's component: the screen of the deferred part registered under the route's file name, whose module
 * runs at its first render.
 */
export function layar(nama: NamaLayar): ComponentType<Record<string, unknown>> {
  function Layar(props: Record<string, unknown>) {
    const ambil = useIsi().LAYAR[nama] as () => ComponentType<Record<string, unknown>>;
    const Komponen = ambil();
    return <Komponen {...props} />;
  }
  Layar.displayName = `Layar(${nama})`;
  return Layar;
}
