// The stock count: counted stock replaces the recorded one (less what sold meanwhile, on the server), and the
// list of count notes with each line's difference.
import { useState } from 'react';
import { View } from 'react-native';
import { useRouter } from 'expo-router';
import { useQueryClient } from '@tanstack/react-query';
import {
  Button, ConfirmSheet, DataList, EmptyState, Field, FormScreen, IkonKotak, IkonTambah, ListScreen, Section, StatusBadge, Txt,
  propsDataList, useListScreen, useToast, type HalamanDaftar,
} from '@/components/kit';
import { useColors } from '@/components/theme';
import { useMasihDiLayar } from '@/lib/cache/kait';
import { stockAdjustmentApi } from '@/lib/api';
import { tampilStok } from '@/lib/qty';
import { segarkanKatalog } from '@/features/barang/LayarBarang';
import { StockCart } from './StockCart';
import { useBarisAwal } from './useBarisAwal';
import type { BarisStok } from './logika';
import { barisBerubah, bodyPenyesuaian, hitunganSah, nadaPenyesuaian, pesanTetapkan, tanggalJamNota } from './pantau';

export function FormPenyesuaian() {
  const toast = useToast();
  const client = useQueryClient();
  const router = useRouter();
  const masihDiLayar = useMasihDiLayar();
  const [ket, setKet] = useState('');
  const [baris, setBaris] = useState<BarisStok[]>([]);
  const [tanya, setTanya] = useState(false);
  const [simpan, setSimpan] = useState(false);
  useBarisAwal(setBaris, false);
  const sah = hitunganSah(baris);
  const berubah = barisBerubah(baris).length;

  const kirim = async () => {
    if (!sah || simpan) return;
    setSimpan(true);
    try {
      const r = (await stockAdjustmentApi.simpan(bodyPenyesuaian(ket, baris) as never)) as { nota?: string };
      setTanya(false);
      toast.show(`Penyesuaian ${r?.nota ?? ''} disimpan`, 'success', { lintasLayar: true });
      for (const k of ['stock-adjustment', 'stock-admin', 'products', 'stock-cart-search']) void client.invalidateQueries({ queryKey: [k] });
      void segarkanKatalog(() => client.invalidateQueries({ queryKey: ['products'] }));
      setBaris([]);
      setKet('');
      // A screen opened while the count was saved is not the one to leave.
      if (masihDiLayar() && router.canGoBack()) router.back();
    } catch (e) {
      setTanya(false);
      toast.show((e as Error)?.message || 'Gagal menyimpan penyesuaian stok', 'error');
    } finally {
      setSimpan(false);
    }
  };

  return (
    <FormScreen testID="form-penyesuaian" title="Penyesuaian Stok" subtitle="Isi stok fisik hasil hitung" titleIcon={IkonKotak}>
      <Section label="Keterangan">
        <Field testID="isian-keterangan-opname" label="Keterangan" placeholder="opsional — mis. opname akhir bulan rak A" value={ket} onChangeText={setKet} />
      </Section>
      <Section label="Barang">
        <StockCart lines={baris} onChange={setBaris} arah="OPNAME" />
        <Txt v="mungil">Stok tercatat diperiksa ulang saat disimpan — penjualan yang terjadi selama menghitung ikut diperhitungkan.</Txt>
      </Section>
      <View style={{ marginTop: 8 }}>
        <Button testID="simpan-penyesuaian" size="lg" variant="danger" label={`Simpan Penyesuaian (${baris.length} barang)`} disabled={!sah} loading={simpan} onPress={() => setTanya(true)} />
      </View>
      <ConfirmSheet
        visible={tanya}
        onClose={() => setTanya(false)}
        onConfirm={() => void kirim()}
        busy={simpan}
        destructive
        title="Tetapkan stok fisik?"
        message={pesanTetapkan(baris.length, berubah)}
        confirmLabel="Ya, simpan"
      />
    </FormScreen>
  );
}

interface BarisNota {
  kode: string;
  nama: string;
  sebelum: number;
  sesudah: number;
  selisih: number;
  satuan: string;
  skalaQty: number;
  catatan?: string | null;
}
interface NotaPenyesuaian {
  nota: string;
  tgl: string;
  oleh?: string | null;
  keterangan?: string | null;
  lines: BarisNota[];
}

function Selisih({ l }: { l: BarisNota }) {
  const w = useColors();
  const D = l.skalaQty || 1;
  const teks = l.selisih > 0 ? `+${tampilStok(l.selisih, D)}` : l.selisih < 0 ? `−${tampilStok(-l.selisih, D)}` : '0';
  const warna = l.selisih > 0 ? w.success : l.selisih < 0 ? w.error : w.textMuted;
  return <Txt v="badanTegas" style={{ color: warna }}>{`${teks} ${l.satuan}`}</Txt>;
}

export function DaftarPenyesuaian() {
  const router = useRouter();
  const list = useListScreen<NotaPenyesuaian>({
    queryKey: 'stock-adjustment',
    fetchPage: async ({ page, search, params }): Promise<HalamanDaftar<NotaPenyesuaian>> => {
      const j: any = await stockAdjustmentApi.list({ search, page, extra: params });
      return { rows: j?.items ?? [], total: j?.total ?? 0, hasMore: page < (Number(j?.totalPages) || 1), can: j?.can };
    },
    keyExtractor: (r) => r.nota,
    sortDefault: 'latest',
    staleTime: 30_000,
    errorMessage: 'Gagal memuat penyesuaian stok',
  });
  const boleh = (list.firstPage?.can as { submit?: boolean } | undefined)?.submit === true;
  return (
    <ListScreen
      testID="layar-penyesuaian"
      title="Penyesuaian Stok"
      subtitle="Samakan stok tercatat dengan hitungan fisik"
      titleIcon={IkonKotak}
      modul="stock-adjustment"
      action={boleh ? { icon: IkonTambah, label: 'Buat penyesuaian stok', onPress: () => router.push('/(app)/stock-adjustment-form' as never) } : undefined}
      search={{ value: list.search, onChangeText: list.setSearch, placeholder: 'Cari nota, keterangan, petugas…' }}
      controls={{ list, sortOptions: [{ value: 'latest', label: 'Terbaru' }], filterFields: [{ key: 'periode', label: 'Periode', type: 'date-range' }] }}
    >
      <DataList
        testID="daftar-penyesuaian"
        {...propsDataList(list)}
        keyExtractor={(r) => r.nota}
        satuan="nota"
        columns={[
          { header: 'Nota', accessorKey: 'nota' },
          { header: 'Waktu', cell: (r) => `${tanggalJamNota(r.tgl)} · ${r.oleh || '—'}`, role: 'subtitle' },
          { header: 'Keterangan', cell: (r) => r.keterangan || `${r.lines.length} barang` },
          { header: 'Barang', cell: (r) => <StatusBadge label={`${r.lines.length} barang`} tone={nadaPenyesuaian(r.lines)} />, role: 'trailing' },
        ]}
        renderSubRow={(r) => (
          <View style={{ gap: 6 }}>
            {r.lines.map((l) => (
              <View key={l.kode} style={{ gap: 2 }}>
                <View style={{ flexDirection: 'row', justifyContent: 'space-between', gap: 8 }}>
                  <Txt v="badan" style={{ flex: 1 }}>{l.nama}</Txt>
                  <Selisih l={l} />
                </View>
                <Txt v="mungil">{`${l.kode} · tercatat ${tampilStok(l.sebelum, l.skalaQty || 1)} → fisik ${tampilStok(l.sesudah, l.skalaQty || 1)}${l.catatan ? ` · ${l.catatan}` : ''}`}</Txt>
              </View>
            ))}
          </View>
        )}
        emptyState={
          <EmptyState
            title="Belum ada penyesuaian stok"
            description={boleh ? 'Ketuk + untuk mencocokkan stok dengan hitungan fisik.' : 'Membuat penyesuaian butuh izin aksi pada menu Stok.'}
            titleMenyaring="Nota tidak ditemukan"
            menyaring={list.sedangMenyaring}
            onReset={list.resetFilter}
          />
        }
      />
    </ListScreen>
  );
}
