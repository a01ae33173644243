// A signed-in member's own check-in and check-out on their device.
import { useEffect, useState } from 'react';
import { RefreshControl, View } from 'react-native';
import { useQueryClient } from '@tanstack/react-query';
import { useQueryLayar } from '@/lib/cache/kait';
import { STALE_SINGKAT_MS } from '@/lib/cache';
import { attendanceApi } from '@/lib/api';
import { useAuthStore } from '@/lib/auth/useAuthStore';
import { bacaPosisi, mintaIzinLokasi } from '@/lib/lokasi';
import { Button, Card, EmptyState, ListSkeleton, Screen, Txt, useToast } from '@/components/kit';
import { useColors } from '@/components/theme';
import { FONTS } from '@/components/theme/teks';
import { lamaBekerja, pesanGagal } from './aturan';

interface StatusAbsensi {
  active: { checkIn: string } | null;
  lupaPulang: boolean;
  geofence: { configured: boolean; radiusM: number | null };
}

const jam = (d: Date) => d.toLocaleTimeString('id-ID', { hour: '2-digit', minute: '2-digit', hour12: false }).replace('.', ':');

export function LayarAbsensiSaya() {
  const toast = useToast();
  const qc = useQueryClient();
  const w = useColors();
  const nama = useAuthStore((s) => s.user?.name);
  // Asked afresh on every opening: a reload shows the saved cache at once, and a saved open check-in that was
  // closed since would offer "Check Out" again.
  const q = useQueryLayar({ queryKey: ['attendance-status'], queryFn: () => attendanceApi.status() as Promise<StatusAbsensi>, staleTime: STALE_SINGKAT_MS, retry: false, refetchOnMount: 'always' });
  const [kini, setKini] = useState(() => Date.now());
  const [sibuk, setSibuk] = useState(false);
  useEffect(() => {
    const t = setInterval(() => setKini(Date.now()), 30_000);
    return () => clearInterval(t);
  }, []);
  useEffect(() => {
    if (q.error) toast.show(pesanGagal(q.error, 'Gagal memuat status absensi'), 'error');
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [q.error]);
  const d = q.data;
  const aktif = d?.active ?? null;

  const tekan = async () => {
    if (!d || sibuk) return;
    setSibuk(true);
    try {
      let j: any;
      if (aktif) j = await attendanceApi.checkOut();
      else if (d.geofence.configured) {
        if (!(await mintaIzinLokasi())) {
          toast.show('Izin lokasi diperlukan untuk check-in di toko ini', 'error');
          return;
        }
        const p = await bacaPosisi('tinggi');
        j = await attendanceApi.checkIn(p.latitude, p.longitude);
      } else j = await attendanceApi.checkIn();
      toast.show(typeof j?.message === 'string' && j.message ? j.message : 'Tersimpan', 'success');
      await qc.refetchQueries({ queryKey: ['attendance-status'] });
    } catch (e) {
      toast.show(pesanGagal(e, aktif ? 'Check-out gagal' : 'Check-in gagal'), 'error');
    } finally {
      setSibuk(false);
    }
  };

  const sekarang = new Date(kini);
  return (
    <Screen
      testID="layar-absensi-saya"
      header={{ title: 'Absensi', subtitle: nama || 'Kehadiran shift', showBack: true }}
      readable
      contentStyle={{ padding: 16, gap: 16 }}
      refreshControl={<RefreshControl refreshing={q.isRefetching} onRefresh={() => void q.refetch()} />}
    >
      {q.isLoading ? (
        <ListSkeleton rows={3} />
      ) : !d ? (
        <EmptyState title="Gagal memuat status absensi" description={pesanGagal(q.error, 'Coba lagi sebentar lagi.')} action={{ label: 'Coba lagi', onPress: () => void q.refetch() }} />
      ) : (
        <>
          <Card style={{ alignItems: 'center', gap: 8, paddingVertical: 24 }}>
            <Txt testID="absen-jam" style={{ fontSize: 48, lineHeight: 56, fontFamily: FONTS.displayExtraBold, color: w.text }}>
              {jam(sekarang)}
            </Txt>
            <Txt v="sekunder">{sekarang.toLocaleDateString('id-ID', { weekday: 'long', day: 'numeric', month: 'long', year: 'numeric' })}</Txt>
            {aktif ? (
              <>
                <View style={{ paddingHorizontal: 12, paddingVertical: 4, borderRadius: 999, backgroundColor: w.okBg }}>
                  <Txt testID="absen-bekerja" style={{ color: w.okText, fontFamily: FONTS.bodySemiBold }}>{`Sedang bekerja · ${lamaBekerja(aktif.checkIn, kini)}`}</Txt>
                </View>
                <Txt v="sekunder">{`Check-in ${jam(new Date(aktif.checkIn))}`}</Txt>
              </>
            ) : (
              <Txt v="sekunder" style={{ textAlign: 'center' }} testID="absen-belum">
                {d.lupaPulang
                  ? 'Check-out sebelumnya tidak tercatat. Sesi itu ditutup otomatis saat Anda check-in — minta admin mengoreksi jam pulangnya.'
                  : 'Anda belum check-in hari ini'}
              </Txt>
            )}
          </Card>
          <Card style={{ gap: 4 }}>
            <Txt v="judulKartu">{d.geofence.configured ? 'Verifikasi lokasi aktif' : 'Tanpa verifikasi lokasi'}</Txt>
            <Txt v="sekunder">
              {d.geofence.configured ? `Check-in hanya bisa dilakukan dalam radius ${d.geofence.radiusM} m dari toko.` : 'Owner belum mengatur titik lokasi toko di dashboard.'}
            </Txt>
          </Card>
          <Button label={aktif ? 'Check Out' : 'Check In'} size="lg" variant={aktif ? 'danger' : 'primary'} loading={sibuk} onPress={() => void tekan()} testID="absen-tombol" />
          <Txt v="redup" style={{ textAlign: 'center' }}>
            Kehadiran Anda otomatis tercatat di dashboard (menu Shift → Kehadiran).
          </Txt>
        </>
      )}
    </Screen>
  );
}
