// The consigned stock he carries: what he owes the store for it, and which goods have no SALES price yet.
import { useMemo, useState } from 'react';
import { View } from 'react-native';
import { Card, EmptyState, ListSkeleton, Screen, SearchBar, Txt, Uang } from '@/components/kit';
import { useColors } from '@/components/theme';
import { formatCurrency } from '@/lib/format';
import { useQueryLayar } from '@/lib/cache/kait';
import { SEGAR_MS, ambilStok, useMuatSaatKembali } from './data';

export function LayarStokSales() {
  const w = useColors();
  const q = useQueryLayar({ queryKey: ['sales-stock'], queryFn: ambilStok, staleTime: SEGAR_MS });
  useMuatSaatKembali([['sales-stock']]);
  const [cari, setCari] = useState('');
  const tampil = useMemo(() => {
    const c = cari.trim().toLowerCase();
    return (q.data ?? []).filter((r) => !c || (r.nama ?? '').toLowerCase().includes(c) || r.kode.toLowerCase().includes(c));
  }, [q.data, cari]);
  const nilai = tampil.reduce((a, r) => a + (r.harga_sales ?? 0) * r.jumlah, 0);
  return (
    <Screen testID="layar-sales-stok" header={{ title: 'Stok Saya', subtitle: 'Barang titipan yang dibawa' }} readable contentStyle={{ padding: 16, gap: 12 }}>
      <SearchBar value={cari} onChangeText={setCari} placeholder="Cari barang…" padded={false} />
      <Card style={{ flexDirection: 'row', justifyContent: 'space-between', gap: 12 }}>
        <View>
          <Txt v="sekunder">Nilai wajib setor</Txt>
          <Uang testID="nilai-wajib-setor" nilai={nilai} v="uangBesar" />
        </View>
        <View style={{ alignItems: 'flex-end' }}>
          <Txt v="sekunder">Item</Txt>
          <Txt v="judulBagian">{String(tampil.length)}</Txt>
        </View>
      </Card>
      {q.isLoading ? (
        <ListSkeleton rows={4} padded={false} />
      ) : tampil.length === 0 ? (
        <EmptyState title={cari.trim() ? 'Tidak ada barang yang cocok' : 'Belum ada stok titipan'} />
      ) : (
        tampil.map((r) => {
          const tanpaHarga = !r.sellable || !r.harga_sales;
          return (
            <Card key={r.kode} testID={`stok-${r.kode}`} style={{ flexDirection: 'row', alignItems: 'center', gap: 12 }}>
              <View style={{ flex: 1, gap: 2 }}>
                <Txt v="judulKartu">{r.nama || r.kode}</Txt>
                <Txt v="redup">{`${r.kode} · ${r.kategori || '-'}`}</Txt>
                {tanpaHarga ? <Txt style={{ color: w.error }}>Belum ada harga SALES</Txt> : <Txt v="sekunder">{`Setor ${formatCurrency(r.harga_sales ?? 0)}`}</Txt>}
              </View>
              <Txt v="badanTegas" testID={`jumlah-${r.kode}`}>{`${String(r.jumlah).replace('.', ',')} ${r.satuan || 'pcs'}`}</Txt>
            </Card>
          );
        })
      )}
    </Screen>
  );
}
