// "Kelola Barang": the catalogue as the device keeps it (works offline), the server only for "Menipis".
import { useCallback, useEffect, useMemo, useState } from 'react';
import { Pressable, RefreshControl, View } from 'react-native';
import { useRouter } from 'expo-router';
import { useQueryClient } from '@tanstack/react-query';
import {
  Button, Card, ConfirmSheet, AppSheet, DataList, EmptyState, HeaderAction, IkonKotak, IkonMuatUlang, IkonTambah, IkonUbah, IkonUrut,
  KeyValueRow, ListScreen, NavRow, RowActions, Txt, Uang, useListScreen, useToast, type BidangFilter, type HalamanDaftar, type KolomDaftar,
} from '@/components/kit';
import { useColors } from '@/components/theme';
import { barangContohApi, productApi } from '@/lib/api';
import { useAuthStore } from '@/lib/auth';
import { canDoAdminAction } from '@/lib/akses/cek';
import { useBolehLayar } from '@/lib/akses/konteks';
import { useQueryLayar } from '@/lib/cache/kait';
import { getSyncMeta, listLocalProducts, setSyncMeta } from '@/lib/db';
import { formatCurrency } from '@/lib/format';
import { syncCatalogFromServer, tarikanBerjalan, useSyncStore } from '@/lib/sync';
import { GambarBarang, TombolTutupKartu } from './GambarBarang';
import { IntakeFoto, TombolIntakeFoto } from './IntakeFoto';
import {
  KUNCI_META_CONTOH_TERSEMBUNYI, OPSI_STOK, RUTE_TUJUAN_STOK, URUTAN_BARANG, paramTambahStok, pesanHapusContoh, pesanIsiContoh,
  tampilStokBarang, tujuanTambahStok,
} from './logika';

export interface BarisDaftarBarang {
  kode: string;
  nama: string;
  kategori: string | null;
  avatar: string | null;
  avatarThumbUrl: string | null;
  hargajual: number;
  sisa: number;
  skalaQty: number;
  hargabeli?: number;
  bahanBaku: boolean;
}

const UKURAN = 60;

// The same cell renderers on every render of the screen: the list keeps each drawn card while they stay the same,
// so a count or a sample summary arriving after the rows no longer redraws every row.
const KOLOM_BARANG: KolomDaftar<BarisDaftarBarang>[] = [
  { header: 'Nama', cell: (r) => (r.bahanBaku ? `${r.nama} · Bahan baku` : r.nama) },
  { header: 'Kode', accessorKey: 'kode', role: 'subtitle' },
  { header: 'Harga', cell: (r) => formatCurrency(r.hargajual) },
  { header: 'Stok', cell: (r) => tampilStokBarang(r.sisa, r.skalaQty), role: 'trailing' },
];
const gambarBaris = (r: BarisDaftarBarang) => <GambarBarang kode={r.kode} nama={r.nama} avatar={r.avatar} avatarThumbUrl={r.avatarThumbUrl} />;

/** Runs the catalogue pull (its failure leaves the local copy as it is), then the refetches. */
export async function segarkanKatalog(...lalu: Array<() => unknown>): Promise<void> {
  try {
    await syncCatalogFromServer();
  } catch {
    /* offline or refused: the list shows what the device has */
  }
  await Promise.all(lalu.map((f) => f()));
}

function useHakBarang() {
  const level = useAuthStore((s) => s.productsLevel);
  const actions = useAuthStore((s) => s.menuActions) as Record<string, boolean> | null;
  const c = { levels: null, submenus: null, actions };
  return {
    create: level >= 2 && canDoAdminAction(c, 'products.list:create'),
    edit: level >= 2 && canDoAdminAction(c, 'products.list:edit'),
    view: level >= 1,
    modal: canDoAdminAction(c, 'products.list:view_cost'),
  };
}

export function LayarBarang() {
  const router = useRouter();
  const toast = useToast();
  const client = useQueryClient();
  const w = useColors();
  const hak = useHakBarang();
  const aksi = useAuthStore((s) => s.menuActions) as Record<string, boolean> | null;
  const layarBeli = useBolehLayar('purchase-create');
  const layarMasuk = useBolehLayar('stock-in');
  const bolehBeli = layarBeli && canDoAdminAction({ levels: null, submenus: null, actions: aksi }, 'purchases.create:submit');
  const bolehMasuk = layarMasuk && canDoAdminAction({ levels: null, submenus: null, actions: aksi }, 'stock.in:submit');
  const tujuan = tujuanTambahStok({ pembelian: bolehBeli, masuk: bolehMasuk });
  const [bukaFoto, setBukaFoto] = useState(false);

  const meta = useQueryLayar({ queryKey: ['product-meta-categories'], queryFn: () => productApi.meta(), staleTime: 600_000 });
  const kategori = useMemo(() => ((meta.data as any)?.categories ?? []).map((c: any) => String(c?.nama ?? '')).filter(Boolean) as string[], [meta.data]);
  const filter: BidangFilter[] = useMemo(
    () => [
      { key: 'price', label: 'Harga jual', type: 'number-range', unit: 'Rp' },
      { key: 'kategori', label: 'Kategori', options: [{ value: 'all', label: 'Semua kategori' }, ...kategori.map((k) => ({ value: k, label: k }))] },
      { key: 'stok', label: 'Stok', options: OPSI_STOK },
    ],
    [kategori],
  );

  const modal = hak.modal;
  const ambil = useCallback(
    async ({ page, search, keadaan, params }: { page: number; search: string; keadaan: any; params: Record<string, string> }): Promise<HalamanDaftar<BarisDaftarBarang>> => {
      const kat = typeof keadaan.filter.kategori === 'string' ? keadaan.filter.kategori : 'all';
      // While a pull is still writing (an import just applied, a first pull of a large catalogue) the device's
      // copy is behind and its queue busy with the writes: the server the pull reads from answers meanwhile,
      // and the pull's landing refetches from the device. Offline, the device's copy is all there is.
      const selagiTarik = keadaan.filter.stok !== 'menipis' && tarikanBerjalan();
      if (keadaan.filter.stok === 'menipis' || selagiTarik) {
        const { kategori: _k, ...lain } = params;
        let j: any;
        try {
          j = await productApi.list(search, page, kat, lain);
        } catch (e) {
          if (!selagiTarik) throw e;
          j = null;
        }
        if (j !== null) {
          const rows = ((j?.products ?? []) as any[]).map((p) => ({
            kode: String(p.kode),
            nama: String(p.nama ?? ''),
            kategori: p.kategori || null,
            avatar: p.avatar ?? null,
            avatarThumbUrl: p.avatarThumbUrl ?? null,
            hargajual: Number(p.hargajual) || 0,
            sisa: Number(p.sisa) || 0,
            skalaQty: Number(p.skalaQty) || 1,
            bahanBaku: p.itemType === 'RAW_MATERIAL',
            ...(modal && typeof p.hargabeli === 'number' ? { hargabeli: p.hargabeli } : {}),
          }));
          return { rows, total: j?.total ?? rows.length, hasMore: page < (Number(j?.totalPages) || 1) };
        }
      }
      const stok = keadaan.filter.stok === 'habis' || keadaan.filter.stok === 'ada' ? keadaan.filter.stok : null;
      const r = await listLocalProducts({
        search,
        category: kat,
        stok,
        minPrice: params.minPrice ? Number(params.minPrice) : null,
        maxPrice: params.maxPrice ? Number(params.maxPrice) : null,
        sort: keadaan.sort || 'name',
        limit: UKURAN,
        offset: UKURAN * (page - 1),
      });
      const rows = r.rows.map((p) => ({
        kode: p.kode,
        nama: p.nama,
        kategori: p.kategori,
        avatar: p.avatar,
        avatarThumbUrl: p.avatar_thumb_url,
        hargajual: p.hargajual,
        sisa: p.sisa,
        skalaQty: p.skala_qty || 1,
        bahanBaku: p.item_type === 'RAW_MATERIAL',
        ...(modal ? { hargabeli: p.hargabeli } : {}),
      }));
      return { rows, total: r.total, hasMore: UKURAN * page < r.total };
    },
    [modal],
  );

  const list = useListScreen<BarisDaftarBarang>({
    queryKey: 'products',
    fetchPage: ambil,
    keyExtractor: (r) => r.kode,
    sortDefault: 'name',
    filterDefault: { kategori: 'all', stok: null, price: null },
    staleTime: 30_000,
    errorMessage: 'Gagal memuat barang',
  });

  // The list reads the device's catalogue: every pull that lands (the frame's, another screen's) refreshes it.
  const versiKatalog = useSyncStore((x) => x.catalogVersion);
  const { refetch: muatLagi } = list;
  useEffect(() => {
    if (versiKatalog > 0) void muatLagi();
  }, [versiKatalog, muatLagi]);

  // ---- sample products ----
  const contoh = useQueryLayar({
    queryKey: ['barang-contoh'],
    queryFn: async () => {
      try {
        return (await barangContohApi.ringkas()) as { total?: number; bisaDihapus?: number };
      } catch {
        return null;
      }
    },
    staleTime: 300_000,
  });
  const tersembunyi = useQueryLayar({ queryKey: ['barang-contoh-tersembunyi'], queryFn: async () => (await getSyncMeta(KUNCI_META_CONTOH_TERSEMBUNYI)) === '1' });
  const [tanyaHapus, setTanyaHapus] = useState(false);
  const [sibukContoh, setSibukContoh] = useState(false);
  const totalContoh = Number(contoh.data?.total ?? 0);
  const bisaDihapus = Number(contoh.data?.bisaDihapus ?? 0);
  const muatUlangSemua = () => segarkanKatalog(() => list.refetch(), () => contoh.refetch(), () => client.invalidateQueries({ queryKey: ['product-meta-categories'] }));

  const hapusContoh = async () => {
    setSibukContoh(true);
    try {
      const j = (await barangContohApi.hapusSemua()) as { dihapus?: number; dilewati?: number };
      toast.show(pesanHapusContoh(j), 'success');
      setTanyaHapus(false);
      await muatUlangSemua();
    } catch {
      toast.show('Gagal menghapus.', 'error');
    } finally {
      setSibukContoh(false);
    }
  };
  const isiContoh = async () => {
    setSibukContoh(true);
    try {
      const j = (await barangContohApi.isi()) as { barang?: number; layanan?: number };
      toast.show(pesanIsiContoh(j), 'success');
      await muatUlangSemua();
    } catch {
      toast.show('Gagal menambahkan contoh.', 'error');
    } finally {
      setSibukContoh(false);
    }
  };

  const [segar, setSegar] = useState(false);
  const tarikSegar = async () => {
    setSegar(true);
    try {
      await segarkanKatalog(() => list.refetch());
    } finally {
      setSegar(false);
    }
  };

  const [pilihStok, setPilihStok] = useState<BarisDaftarBarang | null>(null);
  const keStok = (b: BarisDaftarBarang, t: 'pembelian' | 'masuk') =>
    router.push({ pathname: RUTE_TUJUAN_STOK[t] as never, params: paramTambahStok({ ...b, hargabeli: b.hargabeli ?? null }) });

  const kartuContoh =
    totalContoh > 0 && tersembunyi.data === false ? (
      <Card testID="kartu-contoh" className="border-warning-300 bg-background-warning" style={{ marginHorizontal: 16, marginBottom: 12, gap: 8 }}>
        <View style={{ flexDirection: 'row', alignItems: 'flex-start', gap: 8 }}>
          <View style={{ flex: 1, gap: 4 }}>
            <Txt v="judulKartu">{`${totalContoh} barang contoh`}</Txt>
            <Txt v="sekunder">
              {'Disiapkan saat toko dibuat. Harganya contoh — periksa dulu sebelum dipakai berjualan.' +
                (bisaDihapus === 0 ? ' Semuanya sudah dipakai, jadi dipertahankan.' : '')}
            </Txt>
          </View>
          <TombolTutupKartu
            label="Tutup kartu barang contoh"
            onPress={async () => {
              await setSyncMeta(KUNCI_META_CONTOH_TERSEMBUNYI, '1');
              void tersembunyi.refetch();
            }}
          />
        </View>
        {bisaDihapus > 0 ? (
          <View style={{ alignSelf: 'flex-start' }}>
            <Button label={`Hapus ${bisaDihapus} contoh`} variant="outline" size="sm" fullWidth={false} onPress={() => setTanyaHapus(true)} />
          </View>
        ) : null}
      </Card>
    ) : null;

  const kosong = (
    <EmptyState
      icon={IkonKotak}
      title="Belum ada barang"
      titleMenyaring="Barang tidak ditemukan"
      description="Tambahkan barang untuk mulai berjualan."
      menyaring={list.sedangMenyaring}
      onReset={list.resetFilter}
      action={hak.create ? { label: 'Tambah barang', onPress: () => router.push('/(app)/product-form') } : undefined}
      actionSekunder={hak.create ? { label: 'Impor Barang', onPress: () => router.push('/(app)/impor-barang') } : undefined}
      footer={
        hak.create ? (
          <Pressable role="button" onPress={isiContoh} disabled={sibukContoh} style={{ marginTop: 12 }}>
            <Txt v="badanTegas" style={{ color: w.brand }}>{sibukContoh ? 'Menambahkan…' : 'Isi dengan contoh'}</Txt>
          </Pressable>
        ) : null
      }
    />
  );

  return (
    <ListScreen
      testID="layar-barang"
      title="Kelola Barang"
      subtitle="Data & stok barang"
      titleIcon={IkonKotak}
      modul="products"
      action={hak.create ? { icon: IkonTambah, label: 'Tambah barang baru', onPress: () => router.push('/(app)/product-form') } : undefined}
      right={
        <>
          {hak.view ? <HeaderAction icon={IkonUrut} label="Variasi barang: ukuran, warna, rasa" teks="Variasi" onPress={() => router.push('/(app)/variasi' as never)} /> : null}
          {hak.edit ? <HeaderAction icon={IkonUbah} label="Preset barang: opsi menu & add-on" teks="Preset" onPress={() => router.push('/(app)/preset-barang' as never)} /> : null}
          {hak.create ? <HeaderAction icon={IkonMuatUlang} label="Impor barang dari aplikasi lain" teks="Impor" onPress={() => router.push('/(app)/impor-barang')} /> : null}
          {hak.create ? <TombolIntakeFoto onPress={() => setBukaFoto(true)} /> : null}
        </>
      }
      search={{ value: list.search, onChangeText: list.setSearch, placeholder: 'Cari nama, kode, atau barcode…', testID: 'cari-barang' }}
      controls={{ list, sortOptions: URUTAN_BARANG, filterFields: filter }}
      atas={kartuContoh}
    >
      <DataList
        testID="daftar-barang"
        data={list.rows}
        keyExtractor={(r) => r.kode}
        loading={list.loading}
        loadingMore={list.loadingMore}
        total={list.total}
        hasMore={list.hasMore}
        onEndReached={list.loadMore}
        error={list.pesanGalat ? list.error : undefined}
        onRetry={() => void list.refetch()}
        satuan="barang"
        refreshControl={<RefreshControl refreshing={segar} onRefresh={tarikSegar} colors={[w.brand]} tintColor={w.brand} />}
        leading={gambarBaris}
        columns={KOLOM_BARANG}
        renderSubRow={(r) => (
          <View style={{ gap: 8 }}>
            <KeyValueRow label="Kategori" value={r.kategori || '—'} />
            <KeyValueRow label="Harga jual" value={<Uang nilai={r.hargajual} />} />
            {typeof r.hargabeli === 'number' ? <KeyValueRow label="Modal" value={<Uang nilai={r.hargabeli} />} /> : null}
            <KeyValueRow label="Stok" value={tampilStokBarang(r.sisa, r.skalaQty)} />
            <RowActions
              row={r}
              actions={[
                ...(hak.edit ? [{ key: 'ubah', label: 'Ubah barang', icon: IkonUbah, tone: 'primary', permission: 'products.list:edit', onPress: () => router.push({ pathname: '/(app)/product-form', params: { kode: r.kode } }) }] : []),
                ...(tujuan
                  ? [{ key: 'stok', label: 'Tambah stok', icon: IkonTambah, onPress: () => (tujuan === 'pilih' ? setPilihStok(r) : keStok(r, tujuan)) }]
                  : []),
              ]}
            />
          </View>
        )}
        emptyState={kosong}
      />
      <ConfirmSheet
        visible={tanyaHapus}
        onClose={() => setTanyaHapus(false)}
        onConfirm={hapusContoh}
        busy={sibukContoh}
        destructive
        title="Hapus barang contoh?"
        message="Hanya barang contoh yang belum pernah dipakai yang dihapus; yang sudah pernah terjual atau dibeli dipertahankan."
        confirmLabel="Ya, hapus"
      />
      {hak.create ? <IntakeFoto buka={bukaFoto} onTutup={() => setBukaFoto(false)} onSaved={() => segarkanKatalog(() => list.refetch())} /> : null}
      <AppSheet visible={pilihStok !== null} onClose={() => setPilihStok(null)} title="Tambah stok" subtitle={pilihStok?.nama}>
        <View style={{ gap: 8 }}>
          <NavRow title="Lewat pembelian" description="Barang dibeli dari supplier — modal & hutang ikut tercatat" onPress={() => { const b = pilihStok!; setPilihStok(null); keStok(b, 'pembelian'); }} />
          <NavRow title="Stok masuk manual" description="Di luar pembelian: hadiah, retur, atau koreksi" onPress={() => { const b = pilihStok!; setPilihStok(null); keStok(b, 'masuk'); }} />
        </View>
      </AppSheet>
    </ListScreen>
  );
}
