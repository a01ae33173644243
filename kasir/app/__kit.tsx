// The kit gallery, reachable only with the test flag (as the other harness routes); otherwise home.
import { useEffect, useState } from 'react';
import { Redirect, useLocalSearchParams } from 'expo-router';
import { useAppFonts, useThemeStore } from '@/components/theme';
import { PenyediaTema } from '@/components/theme/PenyediaTema';
import { Galeri, type BagianGaleri } from '@/features/galeri-kit/Galeri';

function ujiAktif(): boolean {
  try {
    return globalThis.localStorage?.getItem('kovra_uji') === '1';
  } catch {
    return false;
  }
}

export default function KitGaleri() {
  const [aktif] = useState(ujiAktif);
  const { bagian } = useLocalSearchParams<{ bagian?: string }>();
  const huruf = useAppFonts();
  const { mode, hydrated, load } = useThemeStore();
  useEffect(() => {
    if (aktif) void load();
  }, [aktif, load]);
  if (!aktif) return <Redirect href="/" />;
  if (!huruf || !hydrated) return null;
  const b = (['dasar', 'isian', 'umpan', 'templat'].includes(bagian ?? '') ? bagian : 'dasar') as BagianGaleri;
  return (
    <PenyediaTema mode={mode}>
      <Galeri bagian={b} />
    </PenyediaTema>
  );
}
