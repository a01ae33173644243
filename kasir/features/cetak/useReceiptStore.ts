import { useEffect, useState } from 'react';
import { useAuthStore } from '@/lib/auth';
import { getSyncMeta } from '@/lib/db';
import { useSyncStore } from '@/lib/sync/store';
import { deserializeReceiptStoreProfile, RECEIPT_STORE_META_KEY, resolveReceiptStore, type ReceiptStoreProfile } from './profil';

/**
 * The receipt profile of the current store: the store's name at once, then the stored profile, read again
 * whenever the store or the catalogue changes. A failing read leaves the name alone.
 */
export function useReceiptStore(): ReceiptStoreProfile {
  const namaToko = useAuthStore((s) => s.storeName);
  const versi = useSyncStore((s) => s.catalogVersion);
  const [profil, setProfil] = useState(() => resolveReceiptStore(null, namaToko));
  useEffect(() => {
    let hidup = true;
    getSyncMeta(RECEIPT_STORE_META_KEY)
      .then((t) => hidup && setProfil(resolveReceiptStore(deserializeReceiptStoreProfile(t), namaToko)))
      .catch(() => hidup && setProfil(resolveReceiptStore(null, namaToko)));
    return () => {
      hidup = false;
    };
  }, [namaToko, versi]);
  return profil;
}
