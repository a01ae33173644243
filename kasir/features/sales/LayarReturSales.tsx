// Returning goods of one recorded sale: online only, at most what is left of each line, then finalised once.
import { useEffect, useState } from 'react';
import { View } from 'react-native';
import { useLocalSearchParams, useRouter } from 'expo-router';
import { useQueryClient } from '@tanstack/react-query';
import { Button, Card, ConfirmSheet, EmptyState, InputIsian, ListSkeleton, Screen, Txt, Uang, useToast } from '@/components/kit';
import { useColors } from '@/components/theme';
import { formatAmountInput, formatCurrency, parseAmountInput } from '@/lib/format';
import { salesApi } from '@/lib/api';
import { isOnline } from '@/lib/sync/penuh';
import { useMasihDiLayar, useQueryLayar } from '@/lib/cache/kait';
import { pesanDari, useMuatSaatKembali } from './data';
import { cekRetur } from './logika';

class GalatOffline extends Error {}
const angka = (v: unknown) => Number(v) || 0;

export function LayarReturSales() {
  const router = useRouter();
  const masihDiLayar = useMasihDiLayar();
  const toast = useToast();
  const qc = useQueryClient();
  const w = useColors();
  const { nota } = useLocalSearchParams<{ nota: string }>();
  const n = String(nota ?? '');
  const q = useQueryLayar({
    queryKey: ['sales-return', n],
    queryFn: async () => {
      if (!(await isOnline().catch(() => false))) throw new GalatOffline();
      return (await salesApi.returnData(n)) as any;
    },
    retry: (k, e) => !(e instanceof GalatOffline) && k < 2,
    enabled: !!n,
  });
  useMuatSaatKembali([['sales-return', n]]);
  const [isi, setIsi] = useState<Record<string, string>>({});
  const [kirim, setKirim] = useState<string | null>(null);
  const [tanya, setTanya] = useState(false);
  const [final, setFinal] = useState(false);
  const offline = q.error instanceof GalatOffline;
  useEffect(() => {
    if (q.error && !offline) toast.show(pesanDari(q.error, 'Gagal memuat data retur'), 'error');
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [q.error]);

  const d = q.data;
  const items: any[] = Array.isArray(d?.items) ? d.items : [];
  const total = angka(d?.totalReturned);

  const retur = async (i: any) => {
    if (kirim) return;
    const qty = parseAmountInput(isi[i.kode] ?? '');
    const alasan = cekRetur(qty, angka(i.jumlah), angka(i.returnedQty));
    if (alasan) {
      toast.show(alasan, 'error');
      return;
    }
    setKirim(i.kode);
    try {
      await salesApi.returnItem(n, i.kode, qty);
      toast.show('Barang diretur', 'success');
      setIsi((s) => ({ ...s, [i.kode]: '' }));
      await q.refetch();
      for (const k of [['sales-tx-detail', n], ['sales-stock'], ['sales-dashboard']]) void qc.invalidateQueries({ queryKey: k });
    } catch (e) {
      toast.show(pesanDari(e, 'Gagal meretur'), 'error');
    } finally {
      setKirim(null);
    }
  };

  const selesaikan = async () => {
    setFinal(true);
    try {
      await salesApi.finalizeReturn(n, total);
      toast.show('Retur selesai', 'success');
      setTanya(false);
      // A screen opened while the return was finalised is not the one to leave.
      if (masihDiLayar()) router.back();
    } catch (e) {
      toast.show(pesanDari(e, 'Gagal finalisasi'), 'error');
    } finally {
      setFinal(false);
    }
  };

  return (
    <Screen testID="layar-sales-retur" header={{ title: 'Retur Barang', subtitle: n, showBack: true }} readable contentStyle={{ padding: 16, gap: 12 }}>
      {q.isLoading ? (
        <ListSkeleton rows={3} />
      ) : offline ? (
        <EmptyState
          title="Retur butuh koneksi internet"
          description="Retur memindahkan stok dan mengubah nota, jadi tidak bisa diantrekan offline. Coba lagi saat ada sinyal."
          action={{ label: 'Coba Lagi', onPress: () => void q.refetch() }}
        />
      ) : q.isError ? (
        <EmptyState title="Gagal memuat data retur" description={pesanDari(q.error, 'Coba lagi sebentar lagi.')} action={{ label: 'Coba Lagi', onPress: () => void q.refetch() }} />
      ) : !d ? (
        <EmptyState title="Transaksi tidak ditemukan" />
      ) : d.returHeader ? (
        <Card testID="sudah-diretur" style={{ gap: 4, backgroundColor: w.warnBg, borderColor: w.warnBorder }}>
          <Txt v="judulKartu" style={{ color: w.warnText }}>
            Nota ini sudah diretur
          </Txt>
          <Txt style={{ color: w.warnText }}>{`Total retur ${formatCurrency(angka(d.returHeader.dana ?? total))}`}</Txt>
        </Card>
      ) : (
        <>
          {items.map((i) => {
            const sudah = angka(i.returnedQty);
            return (
              <Card key={i.kode} testID={`retur-${i.kode}`} style={{ gap: 8 }}>
                <Txt v="judulKartu">{String(i.nama ?? i.kode)}</Txt>
                <Txt v="sekunder">{`Dibeli ${angka(i.jumlah)} × ${formatCurrency(angka(i.harga))}${sudah > 0 ? ` · sudah retur ${sudah}` : ''}`}</Txt>
                {!i.isReturned ? (
                  <View style={{ flexDirection: 'row', gap: 8, alignItems: 'center' }}>
                    <View style={{ flex: 1 }}>
                      <InputIsian
                        testID={`jumlah-retur-${i.kode}`}
                        accessibilityLabel={`Jumlah retur ${i.nama ?? i.kode}`}
                        placeholder="Jumlah retur"
                        keyboardType="number-pad"
                        value={formatAmountInput(isi[i.kode] ?? '')}
                        onChangeText={(t) => setIsi((s) => ({ ...s, [i.kode]: t }))}
                        editable={kirim === null}
                      />
                    </View>
                    <Button testID={`tombol-retur-${i.kode}`} label="Retur" variant="danger" fullWidth={false} loading={kirim === i.kode} disabled={kirim !== null} onPress={() => void retur(i)} />
                  </View>
                ) : null}
              </Card>
            );
          })}
          <Card style={{ flexDirection: 'row', justifyContent: 'space-between' }}>
            <Txt v="judulKartu">Total Diretur</Txt>
            <Uang testID="total-diretur" nilai={total} v="uangBesar" />
          </Card>
          <Button
            testID="selesaikan-retur"
            label="Selesaikan Retur"
            onPress={() => (total > 0 ? setTanya(true) : toast.show('Belum ada barang yang diretur', 'error'))}
          />
          <ConfirmSheet
            visible={tanya}
            onClose={() => setTanya(false)}
            onConfirm={() => void selesaikan()}
            title="Selesaikan retur?"
            message={`Retur senilai ${formatCurrency(total)} akan dicatat dan stok titipan Anda berkurang. Setelah difinalisasi, retur ini tidak bisa dibatalkan dari aplikasi.`}
            confirmLabel="Selesaikan Retur"
            busy={final}
          />
        </>
      )}
    </Screen>
  );
}
