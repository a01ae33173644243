// The voice controller of the frame, mounted once: it sets the voice store's trigger (the round button and
// Ctrl+Space), draws the HUD, clears the dictation target when the path changes and sends the voice log.
import { useEffect, useMemo, useRef, useState } from 'react';
import { router, usePathname } from 'expo-router';
import { useSafeAreaInsets } from 'react-native-safe-area-context';
import { petaLayar } from '@/components/kit';
import { daftarPemicuSuara } from '@/components/pintasan/suara';
import { LAYAR_PRA_TOKO } from '@/components/frame/tab';
import { useLayout } from '@/components/layout/useLayout';
import { aiApi } from '@/lib/api/kelompok/ai';
import { VERSI_APP } from '@/lib/api';
import { useAuthStore } from '@/lib/auth';
import { keadaanOnline } from '@/lib/online';
import { useModeStore } from '@/lib/akses/useModeStore';
import type { ElemenSuara, Rencana } from '@/lib/suara';
import { useKandidatSuara } from '@/lib/suara/kandidat';
import { useSuaraStore } from '@/lib/suara/store';
import { buildPageContext } from '@/features/asisten/logika';
import { useAsistenStore } from '@/features/asisten/useAsistenStore';
import { antreanUcapan, kirimLog, PERIODE_LOG_MS } from './antrean';
import { asrDesktop, dukungSuara } from './asrDesktop';
import { HudKovra } from './HudKovra';
import type { KeadaanSuara } from './hasil';
import { PengendaliSuara, type PesanAsistenSuara, type PotretPengendali } from './pengendali';

function potretSuara(): PotretPengendali {
  const p = petaLayar.potret();
  return { layar: p.layar, elemen: p.elemen as unknown as ElemenSuara[], keadaan: p.keadaan };
}

function hentikanBaca() {
  const s = (globalThis as { speechSynthesis?: SpeechSynthesis }).speechSynthesis;
  try {
    s?.cancel();
  } catch {
    // nothing is being read
  }
}

export function TombolKovra() {
  const pathname = usePathname();
  const kandidat = useKandidatSuara();
  const kandidatRef = useRef(kandidat);
  kandidatRef.current = kandidat;
  const pathRef = useRef(pathname);
  pathRef.current = pathname;
  const didukung = useSuaraStore((s) => s.didukung);
  const [keadaan, setKeadaan] = useState<KeadaanSuara>({ fase: 'diam' });
  const [pengendali, setPengendali] = useState<PengendaliSuara | null>(null);
  const inset = useSafeAreaInsets();
  const { isWide } = useLayout();

  useEffect(() => {
    const ok = dukungSuara();
    useSuaraStore.getState().setDidukung(ok);
    if (!ok) return;
    const p = new PengendaliSuara({
      asr: asrDesktop,
      potret: potretSuara,
      versiPeta: () => petaLayar.versi,
      kandidat: () => kandidatRef.current,
      aksiLayar: (l) => (l ? useSuaraStore.getState().aksiPerLayar[l] ?? [] : []),
      target: () => useSuaraStore.getState().target,
      setMendikte: (v) => useSuaraStore.getState().setMendikte(v),
      buka: (route) => router.navigate(route as never),
      bisaKembali: () => router.canGoBack(),
      kembali: () => router.back(),
      online: () => keadaanOnline().online,
      tanpaAsisten: () =>
        useModeStore.getState().activeMode === 'SALES' || LAYAR_PRA_TOKO.includes(pathRef.current.replace(/^\/+/, '').split('/')[0] ?? ''),
      asisten: {
        terbuka: () => useAsistenStore.getState().terbuka,
        tutup: () => useAsistenStore.getState().tutup(),
        buka: () => void useAsistenStore.getState().buka(),
        pesan: () => useAsistenStore.getState().pesan as unknown as readonly PesanAsistenSuara[],
        kirim: (teks, opsi) => {
          const konteks = buildPageContext({ pathname: pathRef.current, levels: (useAuthStore.getState().menuLevels ?? {}) as Record<string, number> });
          return useAsistenStore.getState().kirim(konteks, teks, opsi);
        },
        buangRencana: (id) => useAsistenStore.getState().buangRencana(id),
        buangUsulan: (id) => useAsistenStore.getState().buangUsulan(id),
        pilihUsulan: (id, v) => useAsistenStore.getState().pilihUsulan(id, v),
        konfirmasiUsulan: (id, o) => useAsistenStore.getState().konfirmasiUsulan(id, o),
        tungguJawaban: (id) => {
          useSuaraStore.getState().tungguJawaban(id);
          useAsistenStore.getState().setMenungguSejakPesan(id);
        },
      },
      antrean: antreanUcapan,
      versiApp: VERSI_APP,
      hentikanBaca,
    });
    const lepasDengar = p.dengar(setKeadaan);
    setPengendali(p);
    useSuaraStore.getState().setPemicu(() => void p.mulai());
    const lepasPintasan = daftarPemicuSuara({
      picu: () => void p.mulai(),
      batal: () => asrDesktop.abort(),
      mendengar: () => p.sedangMendengar,
    });
    let mengirim = false;
    const kirimBerkala = setInterval(() => {
      if (mengirim || !keadaanOnline().online) return;
      mengirim = true;
      kirimLog(antreanUcapan, (e) => aiApi.logSuara(e as unknown as Record<string, unknown>[]))
        .catch(() => {
          // kept for the next round
        })
        .finally(() => (mengirim = false));
    }, PERIODE_LOG_MS);
    return () => {
      clearInterval(kirimBerkala);
      lepasPintasan();
      lepasDengar();
      useSuaraStore.getState().setPemicu(null);
      p.hancurkan();
    };
  }, []);

  useEffect(() => {
    useSuaraStore.getState().bersihkan();
  }, [pathname]);

  const rencana = useMemo(
    () => (pesanId: string): Rencana | null =>
      (useAsistenStore.getState().pesan.find((m) => m.id === pesanId)?.rencana as Rencana | undefined) ?? null,
    [],
  );

  if (!didukung || !pengendali) return null;
  const praToko = LAYAR_PRA_TOKO.includes(pathname.replace(/^\/+/, '').split('/')[0] ?? '');
  const bawah = inset.bottom + (!isWide && !praToko ? 64 : 0) + 12;
  return <HudKovra keadaan={keadaan} aksi={pengendali} ringkas={!isWide} rencana={rencana} bawah={bawah} />;
}
