// "Perangkat": which devices hold a cashier seat, releasing one, and the device lock.
import { useEffect, useState } from 'react';
import { View } from 'react-native';
import { useQueryClient } from '@tanstack/react-query';
import {
  Button, ConfirmSheet, DeleteConfirmation, LayarPeta, MuatGalat, MuatHalaman, Screen, Section, StatusBadge, ToggleField, Txt, useToast,
} from '@/components/kit';
import { ownerSettingsApi } from '@/lib/api';
import { ApiError } from '@/lib/api/errors';
import { pesanGalat } from '@/lib/auth';
import { useQueryLayar } from '@/lib/cache/kait';
import { getDeviceId } from '@/lib/perangkat';
import { judulPerangkat, keteranganPerangkat, pembandingPerangkat, pesanTanyaLepas, type JawabanPerangkat, type Perangkat } from './pembayaran';

export const KUNCI_PERANGKAT = ['settings-devices'] as const;

export function LayarPerangkat() {
  const toast = useToast();
  const qc = useQueryClient();
  const q = useQueryLayar({ queryKey: KUNCI_PERANGKAT, queryFn: () => ownerSettingsApi.devices() as Promise<JawabanPerangkat>, staleTime: 15_000 });
  const data = q.data;
  const [ini, setIni] = useState<string | null>(null);
  const [tanya, setTanya] = useState<Perangkat | null>(null);
  const [ketik, setKetik] = useState<Perangkat | null>(null);
  const [sibuk, setSibuk] = useState(false);
  useEffect(() => {
    void getDeviceId()
      .then(setIni)
      .catch(() => setIni(null));
  }, []);

  const kirim = async (intent: string, fields: Record<string, unknown>) => {
    setSibuk(true);
    try {
      await ownerSettingsApi.deviceIntent(intent, fields);
      toast.show('Tersimpan', 'success');
      setTanya(null);
      setKetik(null);
      await Promise.all([qc.invalidateQueries({ queryKey: KUNCI_PERANGKAT }), qc.invalidateQueries({ queryKey: ['menu-access'] })]);
    } catch (e) {
      toast.show(pesanGalat(e, 'Gagal memproses'), 'error');
      // The device queued sales since the list was read: read again, so the next press asks for the retype.
      if (e instanceof ApiError && e.status === 409) {
        setTanya(null);
        setKetik(null);
        void qc.invalidateQueries({ queryKey: KUNCI_PERANGKAT });
      }
    } finally {
      setSibuk(false);
    }
  };

  const lanjut = () => {
    const p = tanya;
    if (!p) return;
    setTanya(null);
    if ((p.pendingCount ?? 0) > 0) setKetik(p);
    else void kirim('release-device', { deviceId: p.deviceId });
  };

  const daftar = data?.devices ?? [];
  return (
    <LayarPeta nama="Perangkat">
      <Screen testID="layar-pengaturan-perangkat" readable header={{ title: 'Perangkat', subtitle: 'Kursi kasir dan kunci perangkat', showBack: true }} contentStyle={{ padding: 16, gap: 16 }}>
        {q.isError && !data ? (
          <MuatGalat error={q.error} onRetry={() => void q.refetch()} retrying={q.isFetching} />
        ) : !data ? (
          <MuatHalaman rows={3} />
        ) : (
          <>
            <Section>
              <ToggleField
                label="Kunci perangkat"
                value={Boolean(data.lockEnabled)}
                editable={!sibuk}
                onChange={(v) => void kirim('toggle-lock', { enabled: v })}
                hint={
                  data.lockEnabled
                    ? 'Kursi kasir hanya berpindah lewat "Lepas kursi" di layar ini.'
                    : 'Kursi perangkat yang lama tidak terlihat bisa diambil alih perangkat baru.'
                }
              />
            </Section>
            <Section label={`Kursi kasir · ${data.used ?? daftar.length} / ${data.limit ?? 0}`}>
              {daftar.length === 0 ? <Txt v="redup">Belum ada perangkat yang mengklaim kursi.</Txt> : null}
              {daftar.map((p) => (
                <View key={p.deviceId} testID={`perangkat-${p.deviceId}`} style={{ paddingVertical: 8, gap: 4 }}>
                  <View style={{ flexDirection: 'row', alignItems: 'center', gap: 8, flexWrap: 'wrap' }}>
                    <Txt v="judulKartu" style={{ flexShrink: 1 }}>
                      {judulPerangkat(p)}
                    </Txt>
                    {p.deviceId === ini ? <StatusBadge label="Perangkat ini" tone="primary" /> : null}
                    {(p.pendingCount ?? 0) > 0 ? <StatusBadge label={`${p.pendingCount} antre`} tone="warning" /> : null}
                  </View>
                  <Txt v="redup">{keteranganPerangkat(p)}</Txt>
                  {p.deviceId !== ini ? (
                    <View style={{ flexDirection: 'row' }}>
                      <Button label="Lepas kursi" size="sm" variant="danger" fullWidth={false} disabled={sibuk} accessibilityLabel={`Lepas kursi ${judulPerangkat(p)}`} onPress={() => setTanya(p)} />
                    </View>
                  ) : null}
                </View>
              ))}
            </Section>
          </>
        )}
      </Screen>
      <ConfirmSheet
        visible={tanya !== null}
        onClose={() => setTanya(null)}
        onConfirm={lanjut}
        busy={sibuk}
        destructive
        title="Lepas perangkat?"
        message={tanya ? pesanTanyaLepas(tanya) : ''}
        confirmLabel="Lanjut"
      />
      <DeleteConfirmation
        visible={ketik !== null}
        busy={sibuk}
        title="Lepas perangkat yang masih punya antrean?"
        message={`${ketik?.pendingCount ?? 0} transaksi belum terkirim dan bisa hilang. Ketik ulang label perangkat.`}
        pembanding={ketik ? pembandingPerangkat(ketik) : ''}
        confirmLabel="Lepas"
        onCancel={() => setKetik(null)}
        onConfirm={(teks) => ketik && void kirim('release-device', { deviceId: ketik.deviceId, force: true, confirm: teks })}
      />
    </LayarPeta>
  );
}
