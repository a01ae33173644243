// One of the salesman's recorded sales: its figures, its lines, a reprint of its receipt and the way to a return.
import { useEffect, useState } from 'react';
import { View } from 'react-native';
import { useLocalSearchParams, useRouter } from 'expo-router';
import { Button, Card, EmptyState, KeyValueRow, ListSkeleton, Screen, SectionLabel, Txt, Uang, useToast } from '@/components/kit';
import { formatCurrency } from '@/lib/format';
import { useAuthStore } from '@/lib/auth';
import { salesApi } from '@/lib/api';
import { useQueryLayar } from '@/lib/cache/kait';
import { printerService } from '@/features/cetak/printerService';
import { SEGAR_MS, pesanDari, useMuatSaatKembali } from './data';
import { bolehRetur, formatTanggal } from './logika';

const teks = (v: unknown) => (typeof v === 'string' && v.trim() ? v.trim() : '');
const angka = (v: unknown) => Number(v) || 0;

export function LayarDetailSales() {
  const router = useRouter();
  const toast = useToast();
  const { nota } = useLocalSearchParams<{ nota: string }>();
  const q = useQueryLayar({ queryKey: ['sales-tx-detail', nota], queryFn: () => salesApi.transactionDetail(String(nota)) as Promise<any>, staleTime: SEGAR_MS, enabled: !!nota });
  useMuatSaatKembali([['sales-tx-detail', nota]]);
  const [cetak, setCetak] = useState(false);
  useEffect(() => {
    if (q.error) toast.show(pesanDari(q.error, 'Gagal memuat detail'), 'error');
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [q.error]);
  const sale = q.data?.sale;
  const items: any[] = Array.isArray(q.data?.items) ? q.data.items : [];

  const cetakUlang = async () => {
    setCetak(true);
    try {
      const d = (await salesApi.printData(String(nota))) as any;
      const t = d?.transaction ?? {};
      const st = d?.store ?? {};
      const baris: any[] = Array.isArray(d?.items) ? d.items : [];
      const { user, storeName } = useAuthStore.getState();
      const total = angka(t.total);
      const dibayar = angka(t.sudahbayar);
      const subtotal = t.subtotal !== undefined && t.subtotal !== null ? angka(t.subtotal) : baris.reduce((a, i) => a + angka(i.harga) * angka(i.jumlah), 0);
      const h = await printerService.printSavedReceipt(
        { name: teks(st.nama) || teks(st.namabisnis1) || teks(storeName) || 'Toko Retail', tagline: st.tagline ?? null, address: st.alamat ?? null, phone: st.notelp ?? null },
        {
          nota: String(t.nota ?? nota),
          kasir: (teks(t.salesman) || teks(user?.name) || 'SALES').toUpperCase(),
          createdAt: teks(t.tglsale) || new Date().toISOString(),
          subtotal,
          discount: angka(t.diskon),
          tax: angka(t.pajak),
          total,
          paymentAmount: dibayar,
          kembalian: 0,
          pelanggan: teks(t.pelangganNama) || teks(t.pelangganKode) || null,
          sisaHutang: total - dibayar > 0 ? total - dibayar : null,
          jatuhTempo: teks(t.duedate) ? formatTanggal(teks(t.duedate)) : null,
        },
        baris.map((i) => ({ nama: String(i.nama ?? i.kode ?? ''), qty: angka(i.jumlah), harga: angka(i.harga) })),
        { reprint: true },
      );
      if (h.ok) toast.show('Struk dikirim ulang ke printer', 'success');
      else toast.show(h.message, h.reason === 'NO_PRINTER' ? 'info' : 'error');
    } catch {
      toast.show('Gagal memuat data struk', 'error');
    } finally {
      setCetak(false);
    }
  };

  return (
    <Screen
      testID="layar-sales-detail"
      header={{ title: teks(sale?.nota) || 'Detail', subtitle: teks(sale?.pelangganNama) || teks(sale?.pelangganKode) || 'Pelanggan Umum', showBack: true }}
      readable
      contentStyle={{ padding: 16, gap: 12 }}
    >
      {q.isLoading ? (
        <ListSkeleton rows={4} />
      ) : q.isError ? (
        <EmptyState title="Gagal memuat detail" description={pesanDari(q.error, 'Coba lagi sebentar lagi.')} action={{ label: 'Coba lagi', onPress: () => void q.refetch() }} />
      ) : !sale ? (
        <EmptyState title="Transaksi tidak ditemukan" />
      ) : (
        <>
          <Button testID="cetak-ulang" label="Cetak Ulang Struk" variant="secondary" loading={cetak} onPress={() => void cetakUlang()} />
          <Card style={{ gap: 4 }}>
            <KeyValueRow label="Tanggal" value={teks(sale.tglsale) ? formatTanggal(sale.tglsale) : '-'} />
            <KeyValueRow label="Status" value={teks(sale.status) || '-'} />
            <KeyValueRow label="Total" value={formatCurrency(angka(sale.total))} />
            <KeyValueRow label="Sudah Bayar" value={formatCurrency(angka(sale.sudahbayar))} />
            <KeyValueRow label="Komisi Anda" value={formatCurrency(angka(sale.sales_komisi))} penekanan />
          </Card>
          <SectionLabel>{`Item (${items.length})`}</SectionLabel>
          <Card style={{ gap: 10 }}>
            {items.map((i, n) => (
              <View key={`${i.kode}-${n}`} style={{ flexDirection: 'row', justifyContent: 'space-between', gap: 8 }}>
                <View style={{ flex: 1 }}>
                  <Txt v="badanTegas">{String(i.nama ?? i.kode)}</Txt>
                  <Txt v="sekunder">{`${angka(i.jumlah)} × ${formatCurrency(angka(i.harga))}`}</Txt>
                </View>
                <Uang nilai={angka(i.jumlah) * angka(i.harga)} v="uangTegas" />
              </View>
            ))}
          </Card>
          {bolehRetur(String(sale.nota ?? '')) ? (
            <Button testID="ke-retur" label="Retur Barang" variant="danger" onPress={() => router.push({ pathname: '/(sales)/return', params: { nota: String(sale.nota) } })} />
          ) : null}
        </>
      )}
    </Screen>
  );
}
