// The stock overview (all products or those below their minimum) and the lots that expire soon.
import { View } from 'react-native';
import { useLocalSearchParams } from 'expo-router';
import {
  DataList, EmptyState, IkonKotak, ListScreen, StatsCard, StatsRow, StatusBadge, Txt, propsDataList, useListScreen, type HalamanDaftar,
} from '@/components/kit';
import { IkonPeringatan } from '@/components/ikon';
import { useColors } from '@/components/theme';
import { adminApi, expiringApi } from '@/lib/api';
import { formatCurrency, tanggalSingkat } from '@/lib/format';
import { tampilStok, tampilTotalItem } from '@/lib/qty';
import { adaHalamanStokLagi, lencanaKedaluwarsa, opsiHariKedaluwarsa } from './pantau';

interface BarisStokAdmin {
  kode: string;
  nama: string;
  kategori?: string | null;
  sisa: number;
  stokmin: number | null;
  skalaQty: number;
}
interface StatStok {
  jumlah_produk?: number;
  stok_tersedia?: number;
  barang_keluar?: number;
}

/** The low view is a screen of its own: its list state never mixes with the full overview's. */
export function LayarStokAdmin() {
  const param = useLocalSearchParams<{ view?: string }>();
  const rendah = param.view === 'low';
  return <StokAdmin key={rendah ? 'low' : 'all'} rendah={rendah} />;
}

function StokAdmin({ rendah }: { rendah: boolean }) {
  const w = useColors();
  const list = useListScreen<BarisStokAdmin, HalamanDaftar<BarisStokAdmin> & { stats?: StatStok }>({
    queryKey: 'stock-admin',
    fetchPage: async ({ page, search, keadaan }) => {
      const view = keadaan.filter.view === 'low' ? 'low' : 'all';
      const j: any = await adminApi.stock({ search, page, view });
      const rows: BarisStokAdmin[] = Array.isArray(j?.items) ? j.items : [];
      const total = Number(j?.totalCount) || 0;
      return { rows, total, hasMore: adaHalamanStokLagi(page, rows.length, total), stats: j?.stats };
    },
    keyExtractor: (r) => r.kode,
    staleTime: 30_000,
    errorMessage: 'Gagal memuat data stok',
    filterDefault: { view: rendah ? 'low' : 'all' },
  });
  const lihatRendah = list.keadaan?.filter?.view === 'low';
  const st = list.firstPage?.stats;
  return (
    <ListScreen
      testID={rendah ? 'layar-stok-rendah' : 'layar-stok'}
      title="Stok"
      subtitle={lihatRendah ? 'Barang di bawah stok minimum' : 'Pantauan persediaan barang'}
      titleIcon={IkonKotak}
      modul="stock"
      search={{ value: list.search, onChangeText: list.setSearch, placeholder: 'Cari kode, nama, kategori…' }}
      controls={{
        list,
        filterFields: [{ key: 'view', label: 'Tampilkan', options: [{ value: 'all', label: 'Semua' }, { value: 'low', label: 'Stok rendah (di bawah minimum)' }] }],
      }}
      atas={
        !lihatRendah && st ? (
          <View style={{ paddingHorizontal: 16, paddingTop: 8 }}>
            <StatsRow>
              <StatsCard title="Produk" value={String(st.jumlah_produk ?? 0)} />
              <StatsCard title="Stok tersedia" value={tampilTotalItem(Number(st.stok_tersedia) || 0)} variant="primary" />
              <StatsCard title="Terjual" value={tampilTotalItem(Number(st.barang_keluar) || 0)} variant="success" />
            </StatsRow>
          </View>
        ) : undefined
      }
    >
      <DataList
        testID="daftar-stok"
        {...propsDataList(list)}
        keyExtractor={(r) => r.kode}
        satuan="barang"
        columns={[
          { header: 'Barang', cell: (r) => r.nama || r.kode },
          { header: 'Kode', cell: (r) => `${r.kode}${r.kategori ? ` · ${r.kategori}` : ''}`, role: 'subtitle' },
          {
            header: 'Stok',
            role: 'trailing',
            cell: (r) => {
              const D = r.skalaQty || 1;
              const low = lihatRendah || (r.stokmin !== null && r.stokmin !== undefined && r.sisa < r.stokmin);
              return (
                <View style={{ alignItems: 'flex-end' }}>
                  <View style={{ flexDirection: 'row', alignItems: 'center', gap: 4 }}>
                    {low ? <IkonPeringatan size={14} color={w.warning} /> : null}
                    <Txt v="badanTegas" testID={`stok-${r.kode}`} style={low ? { color: w.warning } : undefined}>{tampilStok(r.sisa, D)}</Txt>
                  </View>
                  {r.stokmin !== null && r.stokmin !== undefined ? <Txt v="mungil">{`min ${tampilStok(r.stokmin, D)}`}</Txt> : null}
                </View>
              );
            },
          },
        ]}
        emptyState={
          <EmptyState
            title={lihatRendah ? 'Tidak ada barang di bawah stok minimum' : 'Belum ada barang'}
            titleMenyaring="Barang tidak ditemukan"
            menyaring={!!list.search}
            onReset={list.resetFilter}
          />
        }
      />
    </ListScreen>
  );
}

interface Lot {
  id: number | string;
  kode: string;
  nama: string;
  batchNo?: string | null;
  qtyRemaining: number;
  satuan: string;
  expired: string;
  sisaHari: number;
  nilaiRisiko: number;
  supplier?: string | null;
  sourceNota?: string | null;
}
interface JawabanKedaluwarsa {
  days?: number;
  defaultDays?: number;
  dayOptions?: number[];
  summary?: { total?: number; kritis?: number; nilaiRisiko?: number };
}

export function LayarKedaluwarsa() {
  const list = useListScreen<Lot, HalamanDaftar<Lot> & JawabanKedaluwarsa>({
    queryKey: 'stock-expiring',
    fetchPage: async ({ search, keadaan }) => {
      const f = keadaan.filter.days;
      const days = typeof f === 'string' && f !== 'all' && f !== '' ? Number(f) : undefined;
      const j: any = await expiringApi.list({ search, days });
      const rows: Lot[] = Array.isArray(j?.items) ? j.items : [];
      return { rows, total: rows.length, hasMore: false, days: j?.days, defaultDays: j?.defaultDays, dayOptions: j?.dayOptions, summary: j?.summary };
    },
    keyExtractor: (r) => String(r.id),
    staleTime: 30_000,
    errorMessage: 'Gagal memuat stok kadaluarsa',
  });
  const fp = list.firstPage;
  const s = fp?.summary;
  return (
    <ListScreen
      testID="layar-kedaluwarsa"
      title="Stok Kadaluarsa"
      subtitle={typeof fp?.days === 'number' ? `Jatuh ED dalam ${fp.days} hari` : 'Lot yang akan kadaluarsa'}
      titleIcon={IkonKotak}
      modul="stock-expiring"
      search={{ value: list.search, onChangeText: list.setSearch, placeholder: 'Cari barang, kode, lot, supplier…' }}
      controls={{ list, filterFields: [{ key: 'days', label: 'Jatuh ED dalam', options: opsiHariKedaluwarsa(fp?.defaultDays, fp?.dayOptions) }] }}
      atas={
        s ? (
          <View style={{ paddingHorizontal: 16, paddingTop: 8 }}>
            <StatsRow>
              <StatsCard title="Lot" value={String(s.total ?? 0)} />
              <StatsCard title="≤ 30 hari" value={String(s.kritis ?? 0)} variant={(s.kritis ?? 0) > 0 ? 'error' : 'neutral'} />
              <StatsCard title="Nilai risiko" value={formatCurrency(s.nilaiRisiko ?? 0)} variant="warning" />
            </StatsRow>
          </View>
        ) : undefined
      }
    >
      <DataList
        testID="daftar-kedaluwarsa"
        {...propsDataList(list)}
        keyExtractor={(r) => String(r.id)}
        // The lots come in one answer.
        hasMore={false}
        satuan="lot"
        columns={[
          { header: 'Barang', accessorKey: 'nama' },
          { header: 'Kode', cell: (r) => `${r.kode}${r.batchNo ? ` · lot ${r.batchNo}` : ''}`, role: 'subtitle' },
          { header: 'Sisa', cell: (r) => `${r.qtyRemaining} ${r.satuan} · ED ${tanggalSingkat(r.expired)}` },
          {
            header: 'ED',
            role: 'trailing',
            cell: (r) => {
              const l = lencanaKedaluwarsa(r.sisaHari);
              return <StatusBadge testID={`ed-${r.id}`} label={l.teks} tone={l.nada} />;
            },
          },
        ]}
        renderSubRow={(r) => (
          <Txt v="sekunder">{`Nilai ${formatCurrency(r.nilaiRisiko)}${r.supplier ? ` · ${r.supplier}` : ''}${r.sourceNota ? ` · nota ${r.sourceNota}` : ''}`}</Txt>
        )}
        emptyState={
          <EmptyState
            title="Tidak ada yang akan kadaluarsa"
            description={`Tidak ada lot aktif yang jatuh ED dalam ${fp?.days ?? '—'} hari.`}
            titleMenyaring="Lot tidak ditemukan"
            resetLabel="Hapus pencarian"
            menyaring={!!list.search}
            onReset={() => list.setSearch('')}
          />
        }
      />
    </ListScreen>
  );
}
