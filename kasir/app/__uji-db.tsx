// Test-only page: puts the local database and the synchronisation on `window` for the end-to-end tests.
import { useEffect, useState } from 'react';
import { Text } from 'react-native';
import { buatSaluranPekerja } from '@/lib/db/saluranPekerja';

export default function UjiDb() {
  const [siap, setSiap] = useState(false);
  useEffect(() => {
    const s = buatSaluranPekerja();
    (globalThis as any).__db = s;
    setSiap(true);
  }, []);
  return <Text testID="uji-db">{siap ? 'siap' : 'memuat'}</Text>;
}
