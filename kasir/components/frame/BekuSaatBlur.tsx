// A tab screen the user left stops rendering until it has the focus again. The navigator keeps every visited
// screen mounted, and on the web react-native-screens ignores `freezeOnBlur`: without this, each navigation
// re-rendered every screen left behind (the navigation state reaches them all through context) before the new
// screen could start, a cost that grew with each screen visited.
import { useEffect, useState, type ReactNode } from 'react';
import { Freeze } from 'react-freeze';
import { useIsFocused } from 'expo-router';
import { dibekukan, tahapBerikut, type TahapBeku } from './beku';

// The closing render waits a moment, then for the browser to be idle: by then the new screen has drawn and
// usually its first data, which the closing render would otherwise hold up.
const JEDA_TUTUP_MS = 400;
function saatSenggang(fn: () => void): () => void {
  const g = globalThis as { requestIdleCallback?: (f: () => void, o: { timeout: number }) => number; cancelIdleCallback?: (id: number) => void };
  let idle: number | null = null;
  const t = setTimeout(() => {
    if (typeof g.requestIdleCallback === 'function') idle = g.requestIdleCallback(fn, { timeout: JEDA_TUTUP_MS });
    else fn();
  }, JEDA_TUTUP_MS);
  return () => {
    clearTimeout(t);
    if (idle !== null) g.cancelIdleCallback?.(idle);
  };
}

export function BekuSaatBlur({ children }: { children: ReactNode }) {
  const fokus = useIsFocused();
  const [tahap, setTahap] = useState<TahapBeku>(fokus ? 'aktif' : 'beku');
  useEffect(() => {
    const berikut = tahapBerikut(fokus, tahap);
    if (berikut !== tahap) setTahap(berikut);
  }, [fokus, tahap]);
  useEffect(() => {
    if (fokus || tahap !== 'menunggu') return;
    return saatSenggang(() => setTahap((t) => (t === 'menunggu' ? 'menutup' : t)));
  }, [fokus, tahap]);
  return <Freeze freeze={dibekukan(fokus, tahap)}>{children}</Freeze>;
}
