// The salesman's history: his sales not yet on the server (with a retry), then those the server recorded.
import { useMemo, useState } from 'react';
import { Pressable, View } from 'react-native';
import { useRouter } from 'expo-router';
import { useQueryClient } from '@tanstack/react-query';
import { Button, Card, EmptyState, Screen, SectionLabel, StatusBadge, Txt, Uang, useToast } from '@/components/kit';
import { useColors } from '@/components/theme';
import { useAuthStore } from '@/lib/auth';
import { salesApi } from '@/lib/api';
import { syncSingleSalesTx, syncStatusMeta } from '@/lib/sync';
import { useInfiniteQueryLayar, useQueryLayar } from '@/lib/cache/kait';
import { ReportControls, useFilterLaporan } from '@/features/perkakas';
import { ambilAntreanLokal, useMuatSaatKembali } from './data';
import { formatTanggal, menungguPengguna, tampilNota, totalPayload } from './logika';

interface BarisServer {
  nota: string;
  pelanggan: string | null;
  tglsale: string | null;
  status: string | null;
  total: number;
}

const dua = (n: number) => String(n).padStart(2, '0');
const waktu = (iso: string) => {
  const d = new Date(iso);
  return Number.isNaN(d.getTime()) ? '-' : `${dua(d.getDate())}/${dua(d.getMonth() + 1)}/${d.getFullYear()} ${dua(d.getHours())}:${dua(d.getMinutes())}`;
};

export function LayarRiwayatSales() {
  const router = useRouter();
  const toast = useToast();
  const qc = useQueryClient();
  const w = useColors();
  const pengguna = useAuthStore((s) => s.user?.id ?? null);
  const f = useFilterLaporan();
  const { start, end } = f.rentang;
  const label = f.labelPeriode;
  const lokal = useQueryLayar({ queryKey: ['sales-local-queue'], queryFn: ambilAntreanLokal });
  const server = useInfiniteQueryLayar({
    queryKey: ['sales-transactions', start, end],
    initialPageParam: 1,
    queryFn: async ({ pageParam }) => (await salesApi.transactions({ startDate: start, endDate: end, page: pageParam as number })) as any,
    getNextPageParam: (last: any) => (last?.hasMore ? Number(last.page ?? 1) + 1 : undefined),
  });
  useMuatSaatKembali([['sales-local-queue'], ['sales-transactions']]);
  const [kirim, setKirim] = useState<string | null>(null);

  const belum = (lokal.data ?? []).filter((r) => r.status !== 'SYNCED');
  const baris = useMemo(() => {
    const out: BarisServer[] = [];
    const ada = new Set<string>();
    for (const p of (server.data as any)?.pages ?? [])
      for (const s of Array.isArray(p?.sales) ? p.sales : []) {
        const n = String(s?.nota ?? '');
        if (!n || ada.has(n)) continue;
        ada.add(n);
        out.push({ nota: n, pelanggan: s.pelanggan ?? null, tglsale: s.tglsale ?? null, status: s.status ?? null, total: Number(s.total) || 0 });
      }
    return out;
  }, [server.data]);

  const cobaLagi = async (id: string) => {
    setKirim(id);
    try {
      const r = await syncSingleSalesTx(id);
      toast.show(r.success ? 'Berhasil disinkronkan' : r.error || 'Masih gagal', r.success ? 'success' : 'error');
    } finally {
      setKirim(null);
      void lokal.refetch();
      void server.refetch();
    }
  };

  return (
    <Screen
      testID="layar-sales-riwayat"
      header={{ title: 'Riwayat', subtitle: `Transaksi · ${label}` }}
      contentStyle={{ padding: 16, gap: 12 }}
      onEndReached={() => (server.hasNextPage && !server.isFetchingNextPage ? void server.fetchNextPage() : undefined)}
    >
      <View style={{ marginHorizontal: -16 }}>
        <ReportControls state={f} />
      </View>
      {belum.length ? (
        <View style={{ gap: 8 }} testID="belum-tersinkron">
          <SectionLabel>{`Belum Tersinkron (${belum.length})`}</SectionLabel>
          {belum.map((r) => {
            const m = syncStatusMeta(r.status);
            const tunggu = menungguPengguna(r, pengguna);
            return (
              <Card key={r.id} testID={`lokal-${r.id}`} style={{ gap: 6 }}>
                <View style={{ flexDirection: 'row', alignItems: 'center', justifyContent: 'space-between', gap: 8 }}>
                  <Txt v="kode">{tampilNota(r.nota)}</Txt>
                  <StatusBadge label={m.label} tone={m.tone} testID="status-lokal" />
                </View>
                <View style={{ flexDirection: 'row', justifyContent: 'space-between' }}>
                  <Txt v="sekunder">{waktu(r.created_at)}</Txt>
                  <Uang nilai={totalPayload(r.data)} v="uangTegas" />
                </View>
                {tunggu ? <Txt v="sekunder">{tunggu}</Txt> : null}
                {r.error ? (
                  <View style={{ backgroundColor: w.warnBg, borderRadius: 10, padding: 8 }}>
                    <Txt style={{ color: w.warnText }}>{r.error}</Txt>
                  </View>
                ) : null}
                <Button
                  label="Coba Lagi"
                  loadingLabel="Menyinkronkan…"
                  variant="outline"
                  size="sm"
                  loading={kirim === r.id}
                  accessibilityLabel={`Coba sinkronkan ulang ${r.nota || 'nota ini'}`}
                  onPress={() => void cobaLagi(r.id)}
                />
              </Card>
            );
          })}
          <SectionLabel>Tercatat di Server</SectionLabel>
        </View>
      ) : null}
      {baris.length === 0 ? (
        <EmptyState
          title={
            server.isError
              ? 'Tidak bisa menghubungi server — nota tercatat akan tampil saat ada sinyal.'
              : server.isLoading
                ? 'Memuat nota dari server…'
                : `Belum ada transaksi pada ${label.toLowerCase()}`
          }
        />
      ) : (
        baris.map((b) => (
          <Pressable
            key={b.nota}
            testID={`nota-${b.nota}`}
            role="button"
            accessibilityLabel={`Nota ${b.nota}`}
            onPress={() => router.push({ pathname: '/(sales)/transaction-detail', params: { nota: b.nota } })}
          >
            <Card style={{ gap: 4 }}>
              <View style={{ flexDirection: 'row', justifyContent: 'space-between', gap: 8 }}>
                <Txt v="kode">{b.nota}</Txt>
                <Uang nilai={b.total} v="uangTegas" />
              </View>
              <View style={{ flexDirection: 'row', justifyContent: 'space-between', gap: 8 }}>
                <Txt v="sekunder">{`${b.pelanggan || 'Pelanggan Umum'} · ${b.tglsale ? formatTanggal(b.tglsale) : '-'}`}</Txt>
                {b.status ? <StatusBadge label={b.status} tone={b.status === 'LUNAS' ? 'success' : b.status === 'RETUR' ? 'error' : 'warning'} /> : null}
              </View>
            </Card>
          </Pressable>
        ))
      )}
      {server.hasNextPage ? <Button label="Muat lagi" variant="ghost" loading={server.isFetchingNextPage} onPress={() => void server.fetchNextPage()} /> : null}
    </Screen>
  );
}
