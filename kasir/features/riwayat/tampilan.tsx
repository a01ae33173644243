// How a sale's synchronisation state and time are shown in the history and its detail.
import { View } from 'react-native';
import { Txt } from '@/components/kit';
import { ISI_BAHAYA } from '@/components/ui/Button';
import type { StatusAntrean } from '@/lib/db';

export const LABEL_STATUS: Record<StatusAntrean, string> = {
  PENDING: 'Menunggu',
  SYNCING: 'Mengirim',
  SYNCED: 'Tersinkron',
  FAILED: 'Gagal',
  DEAD: 'Gagal permanen',
};

const GAYA: Record<StatusAntrean, { latar: string; teks: string }> = {
  PENDING: { latar: 'bg-background-warning', teks: 'text-warning-700' },
  SYNCING: { latar: 'bg-background-info', teks: 'text-info-700' },
  SYNCED: { latar: 'bg-background-success', teks: 'text-success-700' },
  FAILED: { latar: 'bg-background-error', teks: 'text-error-600' },
  DEAD: { latar: ISI_BAHAYA, teks: 'text-white' },
};

export function LencanaSinkron({ status }: { status: StatusAntrean }) {
  const g = GAYA[status] ?? GAYA.PENDING;
  return (
    <View testID={`status-${status}`} className={`rounded-full ${g.latar}`} style={{ paddingHorizontal: 8, paddingVertical: 2 }}>
      <Txt v="labelMungil" className={g.teks} style={{ textTransform: 'none', letterSpacing: 0 }}>
        {LABEL_STATUS[status] ?? status}
      </Txt>
    </View>
  );
}

const dua = (n: number) => String(n).padStart(2, '0');

/** "dd/MM/yyyy HH:mm" (with seconds when asked), or the day alone when the time of day is unknown. */
export function waktuEntri(iso: string, jamDiketahui: boolean, detik = false): string {
  const hari = /^(\d{4})-(\d{2})-(\d{2})$/.exec(iso);
  if (hari) return `${hari[3]}/${hari[2]}/${hari[1]}`;
  const d = new Date(iso);
  if (Number.isNaN(d.getTime())) return iso;
  const tgl = `${dua(d.getDate())}/${dua(d.getMonth() + 1)}/${d.getFullYear()}`;
  if (!jamDiketahui) return tgl;
  return `${tgl} ${dua(d.getHours())}:${dua(d.getMinutes())}${detik ? `:${dua(d.getSeconds())}` : ''}`;
}
