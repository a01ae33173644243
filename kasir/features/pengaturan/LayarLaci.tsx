// "Laci Kasir": the cash-drawer feature switch, with what is known about drawer sessions still open.
import { useState } from 'react';
import { useRouter, type Href } from 'expo-router';
import { useQueryClient } from '@tanstack/react-query';
import { Card, ConfirmSheet, LayarPeta, MuatGalat, MuatHalaman, NavRow, Screen, Section, ToggleField, Txt, useToast } from '@/components/kit';
import { kasApi, ownerSettingsApi } from '@/lib/api';
import { useBolehLayar } from '@/lib/akses/konteks';
import { pesanGalat, useAuthStore } from '@/lib/auth';
import { useQueryLayar } from '@/lib/cache/kait';
import { jumlahSesiTampil, pesanMatikanLaci, ringkasSesiLaci } from './laci';
import { KUNCI_PERANGKAT } from './LayarPerangkat';
import type { JawabanPerangkat } from './pembayaran';

export function LayarLaci() {
  const router = useRouter();
  const toast = useToast();
  const qc = useQueryClient();
  const refreshPermissions = useAuthStore((s) => s.refreshPermissions);
  const bolehKas = useBolehLayar('kas');
  const q = useQueryLayar({
    queryKey: KUNCI_PERANGKAT,
    queryFn: () => ownerSettingsApi.devices() as Promise<JawabanPerangkat>,
    staleTime: 15_000,
    refetchOnMount: 'always',
  });
  const data = q.data;
  const tanpaHitungan = Boolean(data) && typeof data?.sesiLaciTerbuka !== 'number';
  const sesiIni = useQueryLayar({
    queryKey: ['laci-sesi-perangkat'],
    queryFn: async () => Boolean(((await kasApi.aktif()) as { sesi?: unknown } | null)?.sesi),
    staleTime: 10_000,
    retry: false,
    enabled: tanpaHitungan,
  });
  const ringkas = ringkasSesiLaci(data?.sesiLaciTerbuka, tanpaHitungan ? sesiIni.data : undefined);
  const [tanya, setTanya] = useState(false);
  const [sibuk, setSibuk] = useState(false);
  const aktif = Boolean(data?.cashDrawerEnabled);

  const simpan = async (enabled: boolean) => {
    setSibuk(true);
    try {
      await ownerSettingsApi.deviceIntent('toggle-cash-drawer', { enabled });
      toast.show('Tersimpan', 'success');
      setTanya(false);
      await Promise.all([
        qc.invalidateQueries({ queryKey: KUNCI_PERANGKAT }),
        qc.invalidateQueries({ queryKey: ['settings-layanan'] }),
        // The drawer menu shows or goes at once.
        refreshPermissions({ segar: true }),
      ]);
    } catch (e) {
      toast.show(pesanGalat(e, 'Gagal menyimpan'), 'error');
    } finally {
      setSibuk(false);
    }
  };

  const ubah = (v: boolean) => {
    if (!v && ringkas.perluKonfirmasiMatikan) setTanya(true);
    else void simpan(v);
  };

  const adaSesi = (ringkas.jumlah ?? 0) > 0;
  return (
    <LayarPeta nama="Laci Kasir">
      <Screen testID="layar-pengaturan-laci" readable header={{ title: 'Laci Kasir', subtitle: 'Sesi laci per perangkat, rekonsiliasi kas', showBack: true }} contentStyle={{ padding: 16, gap: 16 }}>
        {q.isError && !data ? (
          <MuatGalat error={q.error} onRetry={() => void q.refetch()} retrying={q.isFetching} />
        ) : !data ? (
          <MuatHalaman rows={2} />
        ) : (
          <>
            <Section>
              <ToggleField
                label="Laci Kasir aktif"
                value={aktif}
                editable={!sibuk}
                onChange={ubah}
                hint={
                  aktif
                    ? 'Menu Laci Kasir tampil; transaksi tunai bisa ditautkan ke sesi laci (modal awal, setoran, hitung kas).'
                    : 'Menu Laci Kasir disembunyikan. Transaksi tetap berjalan seperti biasa — uangnya hanya tidak terhitung di sesi laci.'
                }
              />
            </Section>
            {!aktif && adaSesi ? (
              <Card testID="laci-sesi-terbuka" className="border-warning-300 bg-warning-50">
                <Txt v="judulKartu">Masih ada sesi laci yang terbuka</Txt>
                <Txt v="sekunder">
                  Mematikan fitur ini hanya menyembunyikan menunya — sesi tetap terbuka dan belum dihitung selisihnya. Tutup sesinya dulu bila sudah tidak dipakai.
                </Txt>
              </Card>
            ) : null}
            {aktif && adaSesi ? (
              <Txt v="sekunder" testID="laci-sesi-info">
                {ringkas.sumber === 'perangkat' ? 'Perangkat ini punya sesi laci yang terbuka' : `${jumlahSesiTampil(ringkas.jumlah ?? 0)} sesi laci sedang terbuka`}
                {'. Mematikan fitur ini tidak menutupnya.'}
              </Txt>
            ) : null}
            {aktif && bolehKas ? (
              <NavRow title="Buka Laci Kasir" description="Mulai/tutup sesi, setoran, dan riwayat kas" onPress={() => router.push('/(app)/kas' as Href)} />
            ) : null}
          </>
        )}
      </Screen>
      <ConfirmSheet
        visible={tanya}
        onClose={() => setTanya(false)}
        onConfirm={() => void simpan(false)}
        busy={sibuk}
        destructive
        title="Matikan Laci Kasir?"
        message={pesanMatikanLaci(ringkas)}
        confirmLabel="Ya, matikan"
      />
    </LayarPeta>
  );
}
