// The sales history: the device's queued goods and service sales with what the server already holds, in one
// list with their synchronisation state; failed rows can be sent again from here.
import { useCallback, useEffect, useMemo, useState } from 'react';
import { Pressable, ScrollView, View } from 'react-native';
import { useRouter } from 'expo-router';
import { AppSheet, Button, Chip, ChipRow, EmptyState, ListSkeleton, Screen, SearchBar, Txt, Uang, presetTanggal, useRefresh, useToast } from '@/components/kit';
import { rentangSingkat } from '@/lib/format';
import { useColors } from '@/components/theme';
import { useLayarFokus, useQueryLayar } from '@/lib/cache/kait';
import { getAllService, getAllTransactions, getDeadCounts, type StatusAntrean } from '@/lib/db';
import { layananHistoryApi, posHistoryApi } from '@/lib/api';
import { performFullSync } from '@/lib/sync/penuh';
import { syncSingleService, syncSingleTransaction } from '@/lib/sync/kirim';
import { useSyncStore } from '@/lib/sync/store';
import { IkonLayanan, IkonRiwayatDuo, IkonTas } from '@/features/kasir/ikon';
import { countDead, gabungServer, gabungServerLayanan, mergeRiwayat, type EntriRiwayat, type LayananServer, type PenjualanServer, type UrutanRiwayat } from './gabung';
import { LencanaSinkron, waktuEntri } from './tampilan';
import { Tekan } from '@/features/kasir/Tekan';

type Sumber = 'semua' | 'transaksi' | 'layanan';

export const FILTER_STATUS: { nilai: StatusAntrean; label: string }[] = [
  { nilai: 'DEAD', label: 'Gagal permanen' },
  { nilai: 'FAILED', label: 'Gagal (akan dicoba lagi)' },
  { nilai: 'PENDING', label: 'Menunggu kirim' },
  { nilai: 'SYNCED', label: 'Tersinkron' },
];

function daftarDari(d: unknown): unknown[] {
  return Array.isArray((d as { items?: unknown })?.items) ? (d as { items: unknown[] }).items : [];
}

function BarisEntri({ e, onBuka, onUlang, mengulang }: { e: EntriRiwayat; onBuka: () => void; onUlang: () => void; mengulang: boolean }) {
  const w = useColors();
  const Ikon = e.sumber === 'transaksi' ? IkonTas : IkonLayanan;
  const kode = e.sumber === 'transaksi' || /^LY\d+$/.test(e.title);
  const gagal = e.status === 'FAILED' || e.status === 'DEAD';
  return (
    <Tekan
      testID={`riwayat-${e.id}`}
      role="button"
      accessibilityLabel={`${e.title}, ${e.status}`}
      onPress={onBuka}
      className={`rounded-2xl border bg-background-0 ${e.status === 'DEAD' ? 'border-error-300' : 'border-outline-200'}`}
      style={{ padding: 14, gap: 8 }}
    >
      <View className="flex-row items-center" style={{ gap: 12 }}>
        <View className="items-center justify-center rounded-xl bg-primary-50" style={{ width: 40, height: 40 }}>
          <Ikon size={20} color={w.brand} />
        </View>
        <View style={{ flex: 1, minWidth: 0 }}>
          <View className="flex-row items-center" style={{ gap: 8 }}>
            <Txt v={kode ? 'kode' : 'judulKartu'} className={kode ? 'text-typography-900' : undefined} style={kode ? { fontFamily: 'JetBrainsMono_600SemiBold' } : undefined} numberOfLines={1}>
              {e.title}
            </Txt>
            <LencanaSinkron status={e.status} />
          </View>
          {e.subtitle ? (
            <Txt v="redup" numberOfLines={1}>
              {e.subtitle}
            </Txt>
          ) : null}
          <Txt v="redup" numberOfLines={1}>
            {e.itemCount !== null && (e.sumber === 'transaksi' || e.itemCount > 1) ? `${e.itemCount} ${e.sumber === 'transaksi' ? 'item' : 'baris'} • ` : ''}
            {waktuEntri(e.createdAt, e.jamDiketahui)}
          </Txt>
        </View>
        <Uang nilai={e.total} v="uangTegas" />
      </View>
      {e.error ? (
        <Txt v="sekunder" className={e.status === 'SYNCED' ? 'text-warning-700' : 'text-error-600'} numberOfLines={3}>
          {e.status === 'SYNCED' ? `Perhatian: ${e.error}` : `Error: ${e.error}`}
        </Txt>
      ) : null}
      {gagal ? (
        <View style={{ alignSelf: 'flex-start' }}>
          <Button testID={`ulang-${e.id}`} label="Coba Lagi" loadingLabel="Mencoba lagi..." loading={mengulang} size="sm" variant="secondary" fullWidth={false} onPress={onUlang} />
        </View>
      ) : null}
    </Tekan>
  );
}

function SheetPilihan<T extends string>({
  visible,
  title,
  pilihan,
  nilai,
  onPilih,
  onClose,
}: {
  visible: boolean;
  title: string;
  pilihan: { nilai: T; label: string }[];
  nilai: T | null;
  onPilih: (v: T | null) => void;
  onClose: () => void;
}) {
  return (
    <AppSheet visible={visible} onClose={onClose} title={title}>
      <View style={{ gap: 8, paddingBottom: 8 }}>
        {pilihan.map((p) => (
          <Button
            key={p.nilai}
            label={p.label}
            variant={nilai === p.nilai ? 'primary' : 'secondary'}
            // Choosing the value already set clears it.
            onPress={() => onPilih(nilai === p.nilai ? null : p.nilai)}
          />
        ))}
      </View>
    </AppSheet>
  );
}

export function LayarRiwayat() {
  const router = useRouter();
  const toast = useToast();
  const fokus = useLayarFokus();
  const versi = useSyncStore((s) => s.catalogVersion);
  const syncing = useSyncStore((s) => s.syncing);
  const [teks, setTeks] = useState('');
  const [cari, setCari] = useState('');
  const [urut, setUrut] = useState<UrutanRiwayat>('newest');
  const [status, setStatus] = useState<StatusAntrean | null>(null);
  const [periode, setPeriode] = useState<{ start: string; end: string; label: string } | null>(null);
  const [sumber, setSumber] = useState<Sumber>('semua');
  const [lokal, setLokal] = useState<{ entri: EntriRiwayat[]; nomor: Set<string>; idLayanan: Set<string> } | null>(null);
  const [galatLokal, setGalatLokal] = useState<string | null>(null);
  const [mengulang, setMengulang] = useState<string | null>(null);
  const [sheet, setSheet] = useState<'periode' | 'status' | null>(null);

  useEffect(() => {
    const h = setTimeout(() => setCari(teks.trim()), 300);
    return () => clearTimeout(h);
  }, [teks]);

  const bacaLokal = useCallback(async () => {
    const f = { status, start: periode?.start ?? null, end: periode?.end ?? null, search: cari || null, sort: urut === 'oldest' ? 'oldest' : 'newest' };
    try {
      const [tx, ly] = await Promise.all([getAllTransactions(f), getAllService(f), getDeadCounts()]);
      const nomor = new Set<string>();
      for (const r of tx) {
        nomor.add(r.nota);
        nomor.add(r.id);
        if (r.server_nota) nomor.add(r.server_nota);
      }
      setLokal({ entri: mergeRiwayat(tx, ly, urut), nomor, idLayanan: new Set(ly.map((r) => r.id)) });
      setGalatLokal(null);
    } catch (e) {
      setGalatLokal((e as Error)?.message ?? String(e));
    }
  }, [status, periode, cari, urut]);

  useEffect(() => {
    if (fokus) void bacaLokal();
  }, [fokus, bacaLokal, versi]);

  // The server's part: first page only, and none while the status filter asks for unsent rows.
  const bolehServer = status === null || status === 'SYNCED';
  const pos = useQueryLayar({
    queryKey: ['pos-history', 'gabungan', periode?.start ?? null, periode?.end ?? null, cari, versi],
    queryFn: () => posHistoryApi.list({ page: 1, search: cari || undefined, start: periode?.start, end: periode?.end }),
    enabled: bolehServer && sumber !== 'layanan',
    staleTime: 30_000,
  });
  const ly = useQueryLayar({
    queryKey: ['layanan-history', 'gabungan', periode?.start ?? null, periode?.end ?? null, versi],
    queryFn: () => layananHistoryApi.list({ page: 1, start: periode?.start, end: periode?.end }),
    enabled: bolehServer && sumber !== 'transaksi',
    staleTime: 30_000,
  });

  const semua = useMemo(() => {
    if (!lokal) return null;
    let e = lokal.entri;
    if (bolehServer && sumber !== 'layanan') e = gabungServer(e, daftarDari(pos.data) as PenjualanServer[], lokal.nomor, urut);
    if (bolehServer && sumber !== 'transaksi') {
      const q = cari.toLowerCase();
      const server = (daftarDari(ly.data) as LayananServer[]).filter(
        (s) => !q || [s.nota, s.nama, s.jenis, s.kasir].some((x) => typeof x === 'string' && x.toLowerCase().includes(q)),
      );
      e = gabungServerLayanan(e, server, lokal.idLayanan, urut);
    }
    return e;
  }, [lokal, pos.data, ly.data, bolehServer, sumber, urut, cari]);

  const mati = useMemo(() => countDead(semua ?? []), [semua]);
  const tampil = (semua ?? []).filter((e) => sumber === 'semua' || e.sumber === sumber);
  const adaFilter = sumber !== 'semua' || status !== null || periode !== null || Boolean(cari);

  const { control } = useRefresh(syncing, async () => {
    try {
      await performFullSync();
    } catch {
      /* offline: the local list is read anyway */
    }
    await bacaLokal();
  });

  const ulang = async (e: EntriRiwayat) => {
    setMengulang(e.id);
    try {
      const r = e.sumber === 'transaksi' ? await syncSingleTransaction(e.id) : await syncSingleService(e.id);
      if (r.success) toast.show(`${e.title} berhasil disinkronkan`, 'success');
      else toast.show(`Gagal sinkron ${e.title}: ${r.error ?? 'unknown error'}`, 'error');
    } finally {
      setMengulang(null);
      await bacaLokal();
    }
  };

  const buka = (e: EntriRiwayat) =>
    router.push({ pathname: e.sumber === 'transaksi' ? '/(app)/transaction-detail' : '/(app)/layanan-detail', params: { id: e.id } } as never);

  return (
    <Screen testID="layar-riwayat" header={{ title: 'Riwayat', subtitle: 'Transaksi barang & layanan' }} refreshControl={control} readable>
      <SearchBar value={teks} onChangeText={setTeks} placeholder="Cari nota atau kasir…" />
      <View style={{ paddingHorizontal: 16, gap: 10 }}>
        <ScrollView horizontal showsHorizontalScrollIndicator={false} contentContainerStyle={{ gap: 8 }}>
          <Chip label="Terbaru" active={urut === 'newest'} onPress={() => setUrut('newest')} />
          <Chip label="Terlama" active={urut === 'oldest'} onPress={() => setUrut('oldest')} />
          <Chip label={periode ? periode.label : 'Periode'} active={periode !== null} onPress={() => setSheet('periode')} />
          <Chip label={status ? FILTER_STATUS.find((f) => f.nilai === status)!.label : 'Status sinkron'} active={status !== null} onPress={() => setSheet('status')} />
        </ScrollView>
        <ChipRow label="Sumber transaksi">
          <Chip testID="sumber-semua" label="Semua" badge={mati.total} active={sumber === 'semua'} onPress={() => setSumber('semua')} />
          <Chip testID="sumber-barang" label="Barang" badge={mati.transaksi} active={sumber === 'transaksi'} onPress={() => setSumber('transaksi')} />
          <Chip testID="sumber-layanan" label="Layanan" badge={mati.layanan} active={sumber === 'layanan'} onPress={() => setSumber('layanan')} />
        </ChipRow>
        {(pos.isError || ly.isError) && bolehServer ? (
          <View className="flex-row items-center rounded-xl bg-background-error" style={{ padding: 10, gap: 8 }}>
            <Txt v="sekunder" className="text-error-700" style={{ flex: 1 }}>
              Riwayat dari server gagal dimuat.
            </Txt>
            <Button label="Coba Lagi" size="sm" variant="secondary" fullWidth={false} onPress={() => void Promise.all([pos.refetch(), ly.refetch()])} />
          </View>
        ) : null}
        {semua === null ? (
          galatLokal ? (
            <EmptyState title="Riwayat gagal dibaca" description={galatLokal} action={{ label: 'Coba Lagi', onPress: () => void performFullSync().catch(() => {}).finally(() => void bacaLokal()) }} />
          ) : (
            <ListSkeleton padded={false} />
          )
        ) : tampil.length === 0 ? (
          <EmptyState
            icon={IkonRiwayatDuo}
            title="Belum ada transaksi"
            description="Transaksi akan muncul di sini setelah checkout."
            menyaring={adaFilter}
            titleMenyaring="Tidak ada yang cocok"
            descriptionMenyaring="Coba ubah filter status atau sumbernya."
            onReset={() => {
              setSumber('semua');
              setStatus(null);
              setPeriode(null);
              setTeks('');
            }}
          />
        ) : (
          tampil.map((e) => <BarisEntri key={e.id} e={e} onBuka={() => buka(e)} onUlang={() => void ulang(e)} mengulang={mengulang === e.id} />)
        )}
      </View>
      <SheetPilihan
        visible={sheet === 'status'}
        title="Status sinkron"
        pilihan={[{ nilai: 'SEMUA' as StatusAntrean, label: 'Semua' }, ...FILTER_STATUS]}
        nilai={status ?? ('SEMUA' as StatusAntrean)}
        onPilih={(v) => {
          setStatus(v === ('SEMUA' as StatusAntrean) ? null : v);
          setSheet(null);
        }}
        onClose={() => setSheet(null)}
      />
      <SheetPilihan
        visible={sheet === 'periode'}
        title="Periode"
        pilihan={presetTanggal().map((p) => ({ nilai: `${p.start}|${p.end}`, label: p.label }))}
        nilai={periode ? `${periode.start}|${periode.end}` : null}
        onPilih={(v) => {
          if (!v) setPeriode(null);
          else {
            const [start, end] = v.split('|') as [string, string];
            setPeriode({ start, end, label: rentangSingkat(start, end) });
          }
          setSheet(null);
        }}
        onClose={() => setSheet(null)}
      />
    </Screen>
  );
}
