// Dictation into the question box with the platform's own speech recogniser; hidden where there is none (the
// shell's web view offers none).
import { useEffect, useRef, useState } from 'react';
import { Pressable } from 'react-native';
import { Txt, useToast } from '@/components/kit';
import { useColors } from '@/components/theme';
import { susunTeksDikte, tambahFinal } from '@/lib/suara/dikte';
import { BAHASA_ASR } from './logika';
import { useAsistenStore } from './useAsistenStore';

export const PESAN_IZIN_MIK = 'Izin mikrofon ditolak. Aktifkan dari pengaturan perangkat.';
export const PESAN_DIKTE_GAGAL = 'Dikte suara gagal. Coba lagi atau ketik pertanyaannya.';

type Pengenal = {
  lang: string;
  interimResults: boolean;
  continuous: boolean;
  onresult: ((e: { resultIndex: number; results: ArrayLike<{ isFinal: boolean; 0: { transcript: string } }> }) => void) | null;
  onerror: ((e: { error: string }) => void) | null;
  onend: (() => void) | null;
  start: () => void;
  stop: () => void;
  abort: () => void;
};

function kelasPengenal(): (new () => Pengenal) | null {
  const g = globalThis as { SpeechRecognition?: new () => Pengenal; webkitSpeechRecognition?: new () => Pengenal };
  return g.SpeechRecognition ?? g.webkitSpeechRecognition ?? null;
}

export function dukungDikte(): boolean {
  return kelasPengenal() !== null;
}

export function TombolDikte({ disabled }: { disabled?: boolean }) {
  const w = useColors();
  const toast = useToast();
  const [dengar, setDengar] = useState(false);
  const pengenal = useRef<Pengenal | null>(null);
  useEffect(() => () => pengenal.current?.abort(), []);
  if (!dukungDikte()) return null;
  const mulai = async () => {
    if (dengar) {
      pengenal.current?.stop();
      return;
    }
    try {
      const media = (globalThis as { navigator?: { mediaDevices?: { getUserMedia?: (c: unknown) => Promise<{ getTracks: () => { stop: () => void }[] }> } } }).navigator?.mediaDevices;
      const s = await media?.getUserMedia?.({ audio: true });
      s?.getTracks().forEach((t) => t.stop());
    } catch {
      toast.show(PESAN_IZIN_MIK, 'error');
      return;
    }
    const K = kelasPengenal();
    if (!K) return;
    const r = new K();
    const awal = useAsistenStore.getState().draf;
    let final = '';
    r.lang = BAHASA_ASR;
    r.interimResults = true;
    r.continuous = true;
    r.onresult = (e) => {
      let sementara = '';
      for (let i = e.resultIndex; i < e.results.length; i++) {
        const h = e.results[i]!;
        if (h.isFinal) final = tambahFinal(final, h[0].transcript);
        else sementara += h[0].transcript;
      }
      useAsistenStore.getState().setDraf(susunTeksDikte({ awal, final, sementara }));
    };
    r.onerror = (e) => {
      if (e.error === 'no-speech' || e.error === 'aborted') return;
      toast.show(e.error === 'not-allowed' || e.error === 'service-not-allowed' ? PESAN_IZIN_MIK : PESAN_DIKTE_GAGAL, 'error');
      r.abort();
      setDengar(false);
    };
    r.onend = () => setDengar(false);
    pengenal.current = r;
    setDengar(true);
    r.start();
  };
  return (
    <Pressable
      role="button"
      accessibilityLabel={dengar ? 'Hentikan dikte suara' : 'Mulai dikte suara'}
      disabled={disabled}
      onPress={() => void mulai()}
      style={{ minWidth: 36, height: 36, borderRadius: 18, paddingHorizontal: 8, alignItems: 'center', justifyContent: 'center', backgroundColor: dengar ? w.error : w.surfaceAlt, opacity: disabled ? 0.4 : 1 }}
    >
      <Txt v="tombolKecil" style={{ fontSize: 12, color: dengar ? w.onBrand : w.text }}>
        {dengar ? 'Stop' : 'Dikte'}
      </Txt>
    </Pressable>
  );
}
