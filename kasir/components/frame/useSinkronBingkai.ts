// A frame's sync: the periodic run while the frame is up, and its messages shown as the frame's toasts.
import { useEffect } from 'react';
import { useToast } from '@/components/ui/Toast';
import { aturToastSync, useAutoSync } from '@/lib/sync/useAutoSync';

export function useSinkronBingkai(): void {
  const { show } = useToast();
  useAutoSync();
  useEffect(() => {
    aturToastSync((pesan, jenis) => show(pesan, jenis));
    return () => aturToastSync(() => {});
  }, [show]);
}
