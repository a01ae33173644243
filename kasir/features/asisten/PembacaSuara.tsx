// Reads a short answer to a spoken question aloud; mounted once by the frame. Speaking stops when the panel
// closes or the reader goes away; errors of the speech engine are ignored.
import { useEffect } from 'react';
import { BAHASA_ASR, siapBacakan } from './logika';
import { useAsistenStore } from './useAsistenStore';

function mesin(): { speak: (u: unknown) => void; cancel: () => void } | null {
  const g = globalThis as { speechSynthesis?: { speak: (u: unknown) => void; cancel: () => void } };
  return g.speechSynthesis ?? null;
}

function henti() {
  try {
    mesin()?.cancel();
  } catch {
    // nothing to stop
  }
}

export function PembacaSuara() {
  const pesan = useAsistenStore((s) => s.pesan);
  const tanda = useAsistenStore((s) => s.menungguSejakPesan);
  const terbuka = useAsistenStore((s) => s.terbuka);
  useEffect(() => {
    if (tanda === null) return;
    const akhir = pesan[pesan.length - 1];
    if (!akhir || akhir.role !== 'assistant' || akhir.id === tanda) return;
    useAsistenStore.getState().setMenungguSejakPesan(null);
    const teks = siapBacakan(akhir.content);
    const m = mesin();
    const U = (globalThis as { SpeechSynthesisUtterance?: new (t: string) => { lang: string } }).SpeechSynthesisUtterance;
    if (!teks || !m || !U) return;
    try {
      const u = new U(teks);
      u.lang = BAHASA_ASR;
      m.speak(u);
    } catch {
      // a speech engine that refuses is not the user's problem
    }
  }, [pesan, tanda]);
  useEffect(() => {
    if (!terbuka) henti();
  }, [terbuka]);
  useEffect(() => henti, []);
  return null;
}
