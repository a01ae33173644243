// The kit gallery, reachable only with the test flag (as the other harness routes); otherwise home.
import { useEffect, useState } from 'react';
import { Redirect, useLocalSearchParams } from 'expo-router';
import { useAppFonts, useThemeStore } from '@/components/theme';
import { PenyediaTema } from '@/components/theme/PenyediaTema';
import { petaLayar } from '@/components/peta/peta';
import { Galeri, type BagianGaleri } from '@/features/galeri-kit/Galeri';
import { DaftarContoh, DetailContoh, FormulirContoh } from '@/features/galeri-kit/GaleriTemplat';

function ujiAktif(): boolean {
  try {
    return globalThis.localStorage?.getItem('kovra_uji') === '1';
  } catch {
    return false;
  }
}

export function KitGaleri() {
  const [aktif] = useState(ujiAktif);
  const { bagian } = useLocalSearchParams<{ bagian?: string }>();
  const huruf = useAppFonts();
  const { mode, hydrated, load } = useThemeStore();
  useEffect(() => {
    if (!aktif) return;
    void load();
    // The tests read the screen map the way the assistant does.
    (globalThis as { __kovraPeta?: unknown }).__kovraPeta = () => ({ potret: petaLayar.potret().elemen.map(({ jalankan: _, ...r }) => r), semua: petaLayar.bacaSemua() });
  }, [aktif, load]);
  if (!aktif) return <Redirect href="/" />;
  if (!huruf || !hydrated) return null;
  const isi =
    bagian === 'daftar' ? <DaftarContoh /> : bagian === 'formulir' ? <FormulirContoh /> : bagian === 'detail' ? <DetailContoh /> : (
      <Galeri bagian={(['dasar', 'isian', 'umpan'].includes(bagian ?? '') ? bagian : 'dasar') as BagianGaleri} />
    );
  return <PenyediaTema mode={mode}>{isi}</PenyediaTema>;
}
