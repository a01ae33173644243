// The update decision of this page, until the shared update hook lands: the published manifest through the
// built decision (quiet on the desktop and in a browser, which have no own version code), checked on demand.
import { useCallback, useEffect, useState } from 'react';
import { Linking } from 'react-native';
import { aksiPembaruan, ambilManifesPembaruan, putuskanPembaruan, type KeputusanPembaruan } from '@/lib/pembaruan';

const DIAM: KeputusanPembaruan = { status: 'diam', alasan: 'tidak-ada-manifes', jalur: 'sideload', manifes: null, versi: null };

export function usePembaruan() {
  const [keputusan, setKeputusan] = useState<KeputusanPembaruan>(DIAM);
  const [memeriksa, setMemeriksa] = useState(false);
  const periksa = useCallback(async () => {
    setMemeriksa(true);
    try {
      const manifes = await ambilManifesPembaruan().catch(() => null);
      setKeputusan(putuskanPembaruan({ manifes, versionCodeSekarang: null }));
    } finally {
      setMemeriksa(false);
    }
  }, []);
  useEffect(() => {
    void periksa();
  }, [periksa]);
  return { keputusan, memeriksa, periksa };
}

export async function jalankanPembaruan(k: KeputusanPembaruan): Promise<void> {
  const a = aksiPembaruan(k);
  if (a.jenis === 'unduh') await Linking.openURL(a.url).catch(() => {});
}
