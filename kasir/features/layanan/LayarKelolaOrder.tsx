// "Manajemen Order": the store's service orders by status and talent; assigning and cancelling need their
// actions (the stand-in refuses them too), charging puts the order into the service cart.
import { memo, useCallback, useMemo, useState } from 'react';
import { ActivityIndicator, View } from 'react-native';
import { FlashList } from '@shopify/flash-list';
import { useRouter } from 'expo-router';
import { useQueryClient, type InfiniteData } from '@tanstack/react-query';
import { AppSheet, Button, Card, Chip, ChipRow, ConfirmSheet, EmptyState, ListSkeleton, Screen, Txt, useToast } from '@/components/kit';
import { useInfiniteQueryLayar, useLayarFokus } from '@/lib/cache/kait';
import { manageOrderApi } from '@/lib/api';
import { IkonLayanan } from '@/features/kasir/ikon';
import { usePresetLayanan } from './LayarLayanan';
import { gabungHalamanOrder, halamanBerikut, type HalamanOrder } from './order';
import { useServiceCartStore, type OrderTagih } from './useServiceCartStore';

const STATUS = [
  ['AKTIF', 'Aktif (belum selesai)'],
  ['SEMUA', 'Semua status'],
  ['BARU', 'Belum ditugaskan'],
  ['DITUGASKAN', 'Ditugaskan'],
  ['BERJALAN', 'Berjalan'],
  ['PERLU_DITAGIH', 'Perlu ditagih'],
  ['SELESAI', 'Selesai'],
  ['BATAL', 'Batal'],
] as const;
const LABEL_STATUS: Record<string, string> = { BARU: 'Belum ditugaskan', DITUGASKAN: 'Ditugaskan', BERJALAN: 'Berjalan', SELESAI: 'Selesai', BATAL: 'Batal' };

interface OrderDaftar extends OrderTagih {
  kode: string;
  status: string;
  alamat?: string | null;
  telepon?: string | null;
  talentId?: string | null;
  sudahDitagih?: boolean;
}

const LEBAR = 820;
const kunciOrder = (o: OrderDaftar) => o.id;

type Talent = { id: string; nama: string; jabatan?: string };

// One card of the list, drawn only while in view (a store may hold thousands of orders over its pages).
const KartuOrder = memo(function KartuOrder({
  o,
  talents,
  canWrite,
  onTugaskan,
  onTagih,
  onBatal,
}: {
  o: OrderDaftar;
  talents: Talent[];
  canWrite: boolean;
  onTugaskan: (o: OrderDaftar) => void;
  onTagih: (o: OrderDaftar) => void;
  onBatal: (o: OrderDaftar) => void;
}) {
  return (
    <View style={{ width: '100%', maxWidth: LEBAR, alignSelf: 'center', paddingBottom: 10 }}>
      <Card testID={`order-${o.kode}`} style={{ gap: 4 }}>
        <View className="flex-row items-center justify-between" style={{ gap: 8 }}>
          <Txt v="judulKartu" style={{ flex: 1 }}>{`${o.namaLayanan} · ${o.kode}`}</Txt>
          <Txt v="labelMungil" className="text-primary-700">{LABEL_STATUS[o.status] ?? o.status}</Txt>
        </View>
        {o.jadwal ? <Txt v="sekunder">{new Date(o.jadwal).toLocaleString('id-ID', { dateStyle: 'medium', timeStyle: 'short' })}</Txt> : null}
        {[o.pelanggan, o.alamat, o.telepon].filter(Boolean).length ? <Txt v="sekunder">{[o.pelanggan, o.alamat, o.telepon].filter(Boolean).join(' · ')}</Txt> : null}
        <Txt v="sekunder">{`${talents.find((t) => t.id === o.talentId)?.nama ?? 'Belum ada talent'} · ${o.sudahDitagih ? 'Sudah ditagih' : 'Belum ditagih'}`}</Txt>
        <View className="flex-row" style={{ gap: 8, marginTop: 6 }}>
          {canWrite && (o.status === 'BARU' || o.status === 'DITUGASKAN') ? (
            <View style={{ flex: 1 }}><Button label={o.talentId ? 'Ganti' : 'Tugaskan'} size="sm" variant="outline" onPress={() => onTugaskan(o)} testID={`tugaskan-${o.kode}`} /></View>
          ) : null}
          {!o.sudahDitagih && o.status !== 'BATAL' ? <View style={{ flex: 1 }}><Button label="Tagih" size="sm" onPress={() => onTagih(o)} testID={`tagih-${o.kode}`} /></View> : null}
          {canWrite && o.status !== 'SELESAI' && o.status !== 'BATAL' ? (
            <View style={{ flex: 1 }}><Button label="Batal" size="sm" variant="ghost" onPress={() => onBatal(o)} testID={`batal-${o.kode}`} /></View>
          ) : null}
        </View>
      </Card>
    </View>
  );
});

export function LayarKelolaOrder() {
  const router = useRouter();
  const toast = useToast();
  const qc = useQueryClient();
  const [status, setStatus] = useState<string>('AKTIF');
  const [urut, setUrut] = useState<'terbaru' | 'terdekat'>('terbaru');
  const [tugaskan, setTugaskan] = useState<OrderDaftar | null>(null);
  const [batal, setBatal] = useState<OrderDaftar | null>(null);
  const [sibuk, setSibuk] = useState(false);
  const presets = usePresetLayanan().data ?? [];
  const [talentId, setTalentId] = useState<string | null>(null);
  const q = useInfiniteQueryLayar({
    queryKey: ['manage-orders', status, urut, talentId],
    queryFn: ({ pageParam }: { pageParam: unknown }) =>
      manageOrderApi.list(status, { sort: urut === 'terdekat' ? 'terdekat' : undefined, talentId: talentId ?? undefined }, pageParam as number),
    initialPageParam: 1,
    getNextPageParam: (akhir: unknown) => halamanBerikut(akhir as HalamanOrder),
    staleTime: 30_000,
  } as never);
  const halaman = (q.data as InfiniteData<HalamanOrder<OrderDaftar>> | undefined)?.pages;
  const d: Partial<HalamanOrder<OrderDaftar>> = halaman?.[0] ?? {};
  const orders = useMemo(() => gabungHalamanOrder<OrderDaftar>(halaman ?? []), [halaman]);
  const talents = useMemo(() => d.talents ?? [], [d.talents]);

  const jalankan = async (f: () => Promise<unknown>) => {
    setSibuk(true);
    try {
      const r = (await f()) as { message?: string };
      toast.show(r?.message || 'Tersimpan', 'success');
      await qc.invalidateQueries({ queryKey: ['manage-orders'] });
      return true;
    } catch (e) {
      toast.show(e instanceof Error && e.message ? e.message : 'Gagal memuat order', 'error');
      return false;
    } finally {
      setSibuk(false);
    }
  };

  const tagih = (o: OrderDaftar) => {
    try {
      useServiceCartStore.getState().addTagihan(o, presets);
    } catch (e) {
      return toast.show((e as Error).message, 'error');
    }
    const berharga = presets.some((p) => p.id === o.produkId && p.hargajual > 0);
    const n = o.items?.length ?? 0;
    toast.show(berharga ? `${o.kode}${n ? ` + ${n} item tambahan` : ''} masuk keranjang layanan` : `${o.kode} masuk keranjang — isi harganya di keranjang`, 'success', { lintasLayar: true });
    if (!berharga) router.push('/(app)/layanan-cart' as never);
  };

  const { hasNextPage, isFetchingNextPage, fetchNextPage } = q;
  // A screen left in the stack stays mounted, hidden: its list must not read page after page it cannot show.
  const fokus = useLayarFokus();
  const lagi = useCallback(() => {
    if (fokus && hasNextPage && !isFetchingNextPage) void fetchNextPage();
  }, [fokus, hasNextPage, isFetchingNextPage, fetchNextPage]);
  const ekstra = useMemo(() => ({ talents, canWrite: d.canWrite }), [talents, d.canWrite]);
  const kepala = (
    <View style={{ gap: 10, paddingBottom: 10, width: '100%', maxWidth: LEBAR, alignSelf: 'center' }}>
      <ChipRow label="Status">
        {STATUS.map(([k, l]) => (
          <Chip key={k} label={l} active={status === k} onPress={() => setStatus(k)} testID={`status-${k}`} />
        ))}
      </ChipRow>
      {talents.length ? (
        <ChipRow label="Talent">
          <Chip label="Semua talent" active={talentId === null} onPress={() => setTalentId(null)} />
          {talents.map((t) => (
            <Chip key={t.id} label={t.nama} active={talentId === t.id} onPress={() => setTalentId(t.id)} testID={`filter-talent-${t.nama}`} />
          ))}
        </ChipRow>
      ) : null}
      <ChipRow label="Urutan">
        <Chip label="Jadwal terbaru" active={urut === 'terbaru'} onPress={() => setUrut('terbaru')} />
        <Chip label="Jadwal terdekat" active={urut === 'terdekat'} onPress={() => setUrut('terdekat')} />
      </ChipRow>
      {d.canWrite === false ? <Txt v="sekunder">Anda hanya dapat melihat daftar order. Menugaskan & membatalkan butuh hak tambah pada menu Kasir.</Txt> : null}
      {q.isLoading ? <ListSkeleton rows={4} /> : null}
      {q.isError ? <Txt v="sekunder" className="text-error-600">Gagal memuat order</Txt> : null}
      {!q.isLoading && !q.isError && !orders.length ? <EmptyState icon={IkonLayanan} title="Belum ada order" /> : null}
    </View>
  );
  const render = ({ item }: { item: OrderDaftar }) => (
    <KartuOrder o={item} talents={talents} canWrite={Boolean(d.canWrite)} onTugaskan={setTugaskan} onTagih={tagih} onBatal={setBatal} />
  );

  return (
    <Screen testID="layar-kelola-order" scroll={false} header={{ title: 'Manajemen Order', subtitle: 'Tugaskan talent, batalkan, tagih' }}>
      <View style={{ flex: 1, minHeight: 0 }}>
        {orders.length ? (
          <FlashList
            key={`${status}-${urut}-${talentId ?? ''}`}
            data={orders}
            keyExtractor={kunciOrder}
            extraData={ekstra}
            renderItem={render}
            maintainVisibleContentPosition={{ disabled: true }}
            onEndReachedThreshold={0.5}
            onEndReached={lagi}
            contentContainerStyle={{ padding: 16 }}
            ListHeaderComponent={kepala}
            ListFooterComponent={q.isFetchingNextPage ? <ActivityIndicator accessibilityLabel="Memuat" style={{ padding: 12 }} /> : null}
          />
        ) : (
          <View style={{ padding: 16 }}>{kepala}</View>
        )}
      </View>
      <AppSheet visible={tugaskan !== null} onClose={() => setTugaskan(null)} title="Pilih Talent" testID="pilih-talent">
        <View style={{ gap: 8 }}>
          {talents.map((t) => {
            const sibukT = orders.some((o) => o.talentId === t.id && o.status === 'DITUGASKAN');
            return (
              <Button
                key={t.id}
                label={`${t.nama}${t.jabatan ? ` · ${t.jabatan}` : ''}${sibukT ? ' · sedang ditugaskan' : ''}`}
                variant="outline"
                loading={sibuk}
                testID={`pilih-${t.nama}`}
                onPress={async () => {
                  if (tugaskan && (await jalankan(() => manageOrderApi.assign(tugaskan.id, t.id)))) setTugaskan(null);
                }}
              />
            );
          })}
        </View>
      </AppSheet>
      <ConfirmSheet
        visible={batal !== null}
        onClose={() => setBatal(null)}
        title="Batalkan order ini?"
        message={batal ? `${batal.kode} · ${batal.namaLayanan}. Order yang dibatalkan tidak bisa ditugaskan atau ditagih lagi.` : ''}
        confirmLabel="Ya, batalkan"
        destructive
        busy={sibuk}
        onConfirm={async () => {
          if (batal && (await jalankan(() => manageOrderApi.cancel(batal.id, '')))) setBatal(null);
        }}
      />
    </Screen>
  );
}
