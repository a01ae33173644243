// The store's notification feed by day, with a chip per category and marking read.
import { memo, useCallback, useMemo, useState } from 'react';
import { Pressable, View } from 'react-native';
import { keepPreviousData, useMutation, useQueryClient } from '@tanstack/react-query';
import { Chip, ChipRow, EmptyState, HeaderAction, MuatGalat, MuatHalaman, Screen, SectionLabel, Txt, useToast } from '@/components/kit';
import { IkonDibaca, IkonGrafik, IkonKotakGaris, IkonLonceng, IkonTagihan, type IkonKomponen } from '@/components/ikon';
import { useColors } from '@/components/theme';
import { useQueryLayar } from '@/lib/cache/kait';
import { notificationApi } from '@/lib/api';
import {
  belumDibacaUntuk,
  KATEGORI,
  kelompokkanHari,
  LABEL_KATEGORI,
  labelKategori,
  setelahDibaca,
  waktuRelatif,
  warnaTingkat,
  type FeedNotifikasi,
  type ItemNotifikasi,
  type Kategori,
} from './logika';

const IKON: Readonly<Record<string, IkonKomponen>> = { STOK: IkonKotakGaris, TRANSAKSI: IkonTagihan, LAPORAN: IkonGrafik, LAINNYA: IkonLonceng };
const ikonKategori = (k: string | null): IkonKomponen => (k ? (IKON[k] ?? IkonLonceng) : IkonLonceng);

const kunciFeed = (k: Kategori | null) => ['notifications', 'feed', k ?? 'SEMUA'] as const;

const KartuNotifikasi = memo(function KartuNotifikasi({ it, semua, onTekan }: { it: ItemNotifikasi; semua: boolean; onTekan: (it: ItemNotifikasi) => void }) {
  const w = useColors();
  const baru = !it.readAt;
  const Ikon = ikonKategori(it.category);
  const label = labelKategori(it.category);
  return (
    <Pressable
      testID={`notifikasi-${it.id}`}
      role="button"
      accessibilityLabel={`${baru ? 'Belum dibaca. ' : ''}${label}: ${it.title}`}
      onPress={() => onTekan(it)}
      className={`flex-row rounded-2xl border p-3.5 ${baru ? 'bg-background-success border-primary-300' : 'bg-background-0 border-outline-200'}`}
      style={{ gap: 12 }}
    >
      <View className={baru ? 'bg-primary-100' : 'bg-background-100'} style={{ width: 36, height: 36, borderRadius: 12, alignItems: 'center', justifyContent: 'center' }}>
        <Ikon size={18} color={baru ? w.brand : w.textMuted} />
      </View>
      <View style={{ flex: 1, minWidth: 0, gap: 3 }}>
        <View style={{ flexDirection: 'row', alignItems: 'center', gap: 6 }}>
          {baru ? <View testID="titik-tingkat" className={warnaTingkat(it.severity)} style={{ width: 8, height: 8, borderRadius: 4 }} /> : null}
          <Txt v={baru ? 'badanTegas' : 'badan'} numberOfLines={2} style={{ flex: 1 }}>
            {it.title}
          </Txt>
        </View>
        {it.body ? (
          <Txt v="sekunder" numberOfLines={3}>
            {it.body}
          </Txt>
        ) : null}
        <Txt v="redup">
          {semua ? `${label} · ` : ''}
          {waktuRelatif(it.createdAt)}
        </Txt>
      </View>
    </Pressable>
  );
});

export function LayarNotifikasi() {
  const toast = useToast();
  const client = useQueryClient();
  const [kategori, setKategori] = useState<Kategori | null>(null);
  const kunci = kunciFeed(kategori);
  const feed = useQueryLayar({
    queryKey: [...kunci],
    queryFn: () => notificationApi.feed(50, kategori) as Promise<FeedNotifikasi>,
    staleTime: 15_000,
    placeholderData: keepPreviousData,
  });
  const data = feed.data;

  // Every other notifications query (other chips, the bell) is stale after a change here.
  const basikanLain = useCallback(
    () => client.invalidateQueries({ queryKey: ['notifications'], predicate: (q) => JSON.stringify(q.queryKey) !== JSON.stringify(kunci), refetchType: 'none' }),
    [client, kunci],
  );

  const baca = useMutation({
    mutationFn: (id: string) => notificationApi.markRead(id) as Promise<Partial<FeedNotifikasi>>,
    onSuccess: (jawab, id) => {
      client.setQueryData<FeedNotifikasi>([...kunci], (lama) => (lama ? setelahDibaca(lama, jawab, id) : lama));
      void basikanLain();
    },
  });
  const semua = useMutation({
    mutationFn: () => notificationApi.markAllRead(kategori) as Promise<Partial<FeedNotifikasi>>,
    onSuccess: (jawab) => {
      client.setQueryData<FeedNotifikasi>([...kunci], (lama) => (lama ? setelahDibaca(lama, jawab, null) : lama));
      void basikanLain();
      toast.show(kategori ? `Notifikasi ${LABEL_KATEGORI[kategori]} ditandai dibaca` : 'Semua ditandai dibaca', 'success');
    },
    onError: (e) => toast.show((e as Error)?.message || 'Gagal', 'error'),
  });

  const tekan = useCallback(
    (it: ItemNotifikasi) => {
      if (!it.readAt) baca.mutate(it.id);
    },
    [baca],
  );
  const kelompok = useMemo(() => (data ? kelompokkanHari(data.items) : []), [data]);
  const belum = belumDibacaUntuk(data, kategori);
  const labelSemua = kategori ? `Tandai ${LABEL_KATEGORI[kategori]} dibaca` : 'Tandai semua dibaca';

  let isi: React.ReactNode;
  if (feed.isError && !data) isi = <MuatGalat error={feed.error} onRetry={() => void feed.refetch()} retrying={feed.isFetching} />;
  else if (!data) isi = <MuatHalaman />;
  else if (!data.items.length)
    isi = (
      <EmptyState
        icon={ikonKategori(kategori)}
        title={kategori ? `Belum ada notifikasi ${LABEL_KATEGORI[kategori]}` : 'Belum ada notifikasi'}
        description="Pemberitahuan stok, transaksi, dan laporan toko akan muncul di sini."
      />
    );
  else
    isi = (
      <View style={{ gap: 14 }}>
        {kelompok.map((g, i) => (
          <View key={`${g.label}-${i}`} style={{ gap: 8 }}>
            <SectionLabel>{g.label}</SectionLabel>
            {g.items.map((it) => (
              <KartuNotifikasi key={it.id} it={it} semua={kategori === null} onTekan={tekan} />
            ))}
          </View>
        ))}
      </View>
    );

  return (
    <Screen
      testID="layar-notifikasi"
      readable
      header={{
        title: 'Notifikasi',
        titleIcon: IkonLonceng,
        subtitle: data ? `${data.unread} belum dibaca` : undefined,
        showBack: true,
        right: (
          <HeaderAction
            testID="tandai-semua"
            icon={IkonDibaca}
            label={labelSemua}
            disabled={!data || belum === 0 || semua.isPending}
            onPress={() => semua.mutate()}
          />
        ),
      }}
      atasIsi={
        <View style={{ paddingHorizontal: 16, paddingTop: 14 }}>
          <ChipRow label="Kategori notifikasi">
            <Chip label="Semua" active={kategori === null} badge={data?.unread ?? undefined} onPress={() => setKategori(null)} testID="chip-SEMUA" />
            {KATEGORI.map((k) => (
              <Chip key={k} label={LABEL_KATEGORI[k]} active={kategori === k} badge={data?.unreadByCategory[k] ?? undefined} onPress={() => setKategori(k)} testID={`chip-${k}`} />
            ))}
          </ChipRow>
        </View>
      }
      contentStyle={{ padding: 16 }}
    >
      {isi}
    </Screen>
  );
}
