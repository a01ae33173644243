// The stock (or expense) writes still waiting on this device, with a resend and, for refused ones, a discard.
import { useCallback, useEffect, useRef, useState } from 'react';
import { View } from 'react-native';
import { Button, Card, ConfirmSheet, Txt, useToast } from '@/components/kit';
import { useColors } from '@/components/theme';
import { useLayarFokus } from '@/lib/cache/kait';
import { buangTulisMati, getTulisBelumBeres, type BarisTulis } from '@/lib/db';
import { LABEL_TULIS, adalahJenisTulis, ringkasTulis, syncSingleTulis } from '@/lib/sync';
import { useSyncStore } from '@/lib/sync/store';
import { STATUS_ANTREAN } from './logika';

function isiBaris(data: string): unknown {
  try {
    return JSON.parse(data);
  } catch {
    return {};
  }
}

/** `versi` reloads the rows when the screen has just queued one; a finished sync round reloads them too. */
export function AntreanTulis({ jenis, onBerubah, versi = 0 }: { jenis: string[]; onBerubah?: () => void; versi?: number }) {
  const w = useColors();
  const toast = useToast();
  const fokus = useLayarFokus();
  const [baris, setBaris] = useState<BarisTulis[]>([]);
  const [kirim, setKirim] = useState<string | null>(null);
  const [buang, setBuang] = useState<string | null>(null);
  const kunci = jenis.join(',');
  const muat = useCallback(async () => {
    try {
      setBaris(await getTulisBelumBeres(kunci.split(',')));
    } catch {
      setBaris([]);
    }
  }, [kunci]);
  useEffect(() => {
    if (fokus) void muat();
  }, [fokus, muat, versi]);
  const syncing = useSyncStore((st) => st.syncing);
  const adaBaris = baris.length > 0;
  const berubah = useRef(onBerubah);
  berubah.current = onBerubah;
  useEffect(() => {
    if (syncing || !fokus || !adaBaris) return;
    // A round that sent some of the rows leaves the screen's list behind the server: it reloads too.
    const sebelum = baris.length;
    void getTulisBelumBeres(kunci.split(','))
      .then((b) => {
        setBaris(b);
        if (b.length < sebelum) berubah.current?.();
      })
      .catch(() => {});
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [syncing, fokus, adaBaris, kunci]);

  if (!baris.length) return null;
  const cobaLagi = async (id: string) => {
    setKirim(id);
    let r: { success: boolean; error?: string };
    try {
      r = await syncSingleTulis(id);
    } catch (e) {
      r = { success: false, error: (e as Error)?.message || 'Gagal mengirim' };
    }
    setKirim(null);
    toast.show(r.success ? 'Terkirim' : r.error || 'Gagal mengirim', r.success ? 'success' : 'error');
    await muat();
    if (r.success) onBerubah?.();
  };

  return (
    <Card testID="antrean-tulis" className="border-warning-400" style={{ marginHorizontal: 16, marginBottom: 12, gap: 10 }}>
      <Txt v="judulKartu">{`Belum tersinkron (${baris.length})`}</Txt>
      {baris.map((r) => {
        const label = adalahJenisTulis(r.jenis) ? `${LABEL_TULIS[r.jenis]} · ${ringkasTulis(r.jenis, isiBaris(r.data))}` : r.jenis;
        const status = (STATUS_ANTREAN[r.status] ?? r.status) + (r.error ? ` — ${r.error}` : '');
        return (
          <View key={r.id} testID={`antrean-${r.id}`} style={{ gap: 6 }}>
            <Txt v="badanTegas">{label}</Txt>
            <Txt v="mungil" testID="status-antrean" style={r.status === 'DEAD' ? { color: w.error } : undefined}>{status}</Txt>
            {r.status !== 'SYNCING' ? (
              <View style={{ flexDirection: 'row', gap: 8 }}>
                <Button label={kirim === r.id ? 'Mengirim…' : 'Coba lagi'} accessibilityLabel="Coba kirim lagi" size="sm" variant="secondary" fullWidth={false} disabled={kirim !== null} onPress={() => void cobaLagi(r.id)} />
                {r.status === 'DEAD' ? (
                  <Button label="Buang" accessibilityLabel="Buang catatan yang ditolak" size="sm" variant="danger" fullWidth={false} disabled={kirim !== null} onPress={() => setBuang(r.id)} />
                ) : null}
              </View>
            ) : null}
          </View>
        );
      })}
      <ConfirmSheet
        visible={buang !== null}
        onClose={() => setBuang(null)}
        title="Buang catatan ini?"
        message="Catatan ini ditolak server dan TIDAK pernah tercatat. Membuangnya menghapusnya dari perangkat ini — catat ulang bila masih diperlukan."
        confirmLabel="Buang"
        destructive
        onConfirm={async () => {
          const id = buang!;
          setBuang(null);
          try {
            await buangTulisMati(id);
          } catch {
            /* the next load shows the row again */
          }
          await muat();
        }}
      />
    </Card>
  );
}
