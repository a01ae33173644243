// The salesman's home: today's sales, his stock and cash, what waits to be sent, and the quick menu.
import { useEffect } from 'react';
import { View } from 'react-native';
import { useRouter, type Href } from 'expo-router';
import { Card, NavRow, Screen, SectionLabel, StatsCard, StatsRow, Txt, Uang, useToast } from '@/components/kit';
import { useColors } from '@/components/theme';
import { ModeSwitchChip } from '@/components/frame/ModeSwitchChip';
import { useAuthStore } from '@/lib/auth';
import { useQueryLayar } from '@/lib/cache/kait';
import { formatCurrency } from '@/lib/format';
import { SEGAR_MS, ambilRingkasan, pesanDari, useMuatSaatKembali } from './data';

const dua = (n: number) => String(n).padStart(2, '0');

export function LayarBerandaSales() {
  const router = useRouter();
  const toast = useToast();
  const w = useColors();
  const nama = useAuthStore((s) => s.user?.name);
  const toko = useAuthStore((s) => s.storeName);
  const q = useQueryLayar({ queryKey: ['sales-dashboard'], queryFn: ambilRingkasan, staleTime: SEGAR_MS });
  useMuatSaatKembali([['sales-dashboard']]);
  useEffect(() => {
    if (q.error) toast.show(pesanDari(q.error, 'Gagal memuat ringkasan'), 'error');
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [q.error]);
  const d = q.data ?? { stockCount: 0, todaySalesCount: 0, todaySalesTotal: 0, cashOnHand: 0, menunggu: 0 };
  const pada = new Date(q.dataUpdatedAt);
  const menu: { label: string; ke: string }[] = [
    { label: 'Transaksi Baru', ke: '/(sales)/sell' },
    { label: 'Cek Stok', ke: '/(sales)/products' },
    { label: 'Riwayat', ke: '/(sales)/transactions' },
    { label: 'Pengeluaran', ke: '/(sales)/expenses' },
    { label: 'Laporan', ke: '/(sales)/reports' },
  ];
  return (
    <Screen
      testID="layar-sales-beranda"
      header={{ title: `Halo, ${nama || 'Sales'}`, subtitle: toko || 'Sales Force', right: <ModeSwitchChip /> }}
      readable
      contentStyle={{ padding: 16, gap: 12 }}
    >
      {q.isError && q.data ? (
        <View style={{ backgroundColor: w.warnBg, borderRadius: 12, padding: 10 }}>
          <Txt style={{ color: w.warnText }}>{`Angka di bawah per ${dua(pada.getHours())}:${dua(pada.getMinutes())} — belum bisa diperbarui dari server.`}</Txt>
        </View>
      ) : null}
      <Card testID="hero-hari-ini" style={{ gap: 4, backgroundColor: w.brand, borderColor: w.brand }}>
        <Txt style={{ color: w.onBrand }}>Penjualan Hari Ini</Txt>
        <Uang nilai={d.todaySalesTotal} v="uangHero" style={{ color: w.onBrand }} />
        <Txt style={{ color: w.onBrand }}>{`${d.todaySalesCount} transaksi`}</Txt>
      </Card>
      <StatsRow>
        <StatsCard title="Stok" value={String(d.stockCount)} description="item dibawa" />
        <StatsCard
          title="Cash"
          value={formatCurrency(d.cashOnHand)}
          description={d.cashOnHand < 0 ? 'Cek transaksi & pengeluaran!' : 'Di tangan'}
          variant={d.cashOnHand < 0 ? 'error' : 'neutral'}
        />
      </StatsRow>
      {d.menunggu > 0 ? (
        <Card testID="menunggu-sinkron" style={{ backgroundColor: w.warnBg, borderColor: w.warnBorder }}>
          <Txt style={{ color: w.warnText }}>{`${d.menunggu} penjualan menunggu sinkronisasi`}</Txt>
        </Card>
      ) : null}
      <SectionLabel>Menu Cepat</SectionLabel>
      <Card style={{ paddingVertical: 4 }}>
        {menu.map((m) => (
          <NavRow key={m.label} title={m.label} dalamGrup onPress={() => router.push(m.ke as Href)} />
        ))}
      </Card>
    </Screen>
  );
}
