// "Selesaikan & Tagih": the server's preview of what the order charges, and taking the payment on the spot when
// the device may; otherwise the counter charges it.
import { useRef, useState } from 'react';
import { ScrollView, View } from 'react-native';
import { useLocalSearchParams, useRouter } from 'expo-router';
import { useQueryClient } from '@tanstack/react-query';
import { Button, Card, Chip, ChipRow, ListSkeleton, Screen, Txt, Uang, useToast } from '@/components/kit';
import { useQueryLayar } from '@/lib/cache/kait';
import { talentOrderApi } from '@/lib/api';
import { formatPrice } from '@/lib/format';
import { getCashSessionId, idKlien } from '@/lib/perangkat';
import { peringatanJadwalTagih } from './order';

export function LayarSelesaiOrder() {
  const router = useRouter();
  const toast = useToast();
  const qc = useQueryClient();
  const { orderId } = useLocalSearchParams<{ orderId?: string }>();
  const klien = useRef(idKlien());
  const [metode, setMetode] = useState<string | null>(null);
  const [sibuk, setSibuk] = useState(false);
  const [lunas, setLunas] = useState<{ metode: string } | null>(null);
  const q = useQueryLayar({ queryKey: ['order-bayar', orderId], queryFn: () => talentOrderApi.bayarPreview(String(orderId)), enabled: Boolean(orderId) });
  const d = (q.data ?? {}) as {
    order?: { kode: string; namaLayanan: string; jadwal?: string; pelanggan?: string; sudahDitagih?: boolean };
    baris?: { nama: string; qty: number; harga: number | null; total: number; sumber: string; jenis: string }[];
    total?: number | null;
    metode?: string[];
    bisaDitagihDariHp?: boolean;
  };
  const pilihan = metode ?? d.metode?.[0] ?? 'TUNAI';
  const peringatan = peringatanJadwalTagih(d.order?.jadwal);

  const bayar = async () => {
    setSibuk(true);
    try {
      await talentOrderApi.selesaikanTagih(String(orderId), pilihan, await getCashSessionId().catch(() => null), klien.current);
      setLunas({ metode: pilihan });
      // The talent's history and the store's list still hold the order as not charged: read them again.
      void qc.invalidateQueries({ queryKey: ['talent-orders'] });
      void qc.invalidateQueries({ queryKey: ['manage-orders'] });
    } catch (e) {
      toast.show(e instanceof Error && e.message ? e.message : 'Gagal menyimpan', 'error');
    } finally {
      setSibuk(false);
    }
  };

  return (
    <Screen testID="layar-selesai-order" scroll={false} header={{ title: 'Selesaikan & Tagih', subtitle: d.order ? `${d.order.kode} · ${d.order.namaLayanan}` : undefined }}>
      <ScrollView style={{ flex: 1 }} contentContainerStyle={{ padding: 16, gap: 12, width: '100%', maxWidth: 640, alignSelf: 'center' }}>
        {q.isLoading ? <ListSkeleton rows={3} /> : null}
        {lunas ? (
          <Card testID="pembayaran-tercatat" style={{ gap: 6 }}>
            <Txt v="judulBagian">Pembayaran tercatat</Txt>
            <Txt v="sekunder">{`via ${lunas.metode}`}</Txt>
            <Txt v="sekunder">Struk masuk ke riwayat transaksi toko dan order ini ditandai sudah ditagih.</Txt>
            <Button label="Kembali ke Order Saya" variant="outline" onPress={() => router.replace('/(app)/talent-orders' as never)} />
          </Card>
        ) : d.order ? (
          <>
            {peringatan ? (
              <Card className="border-warning-300 bg-warning-50">
                <Txt v="sekunder" className="text-warning-800">{peringatan}</Txt>
              </Card>
            ) : null}
            <Card style={{ gap: 6 }}>
              {(d.baris ?? []).map((b, i) => (
                <View key={i} className="flex-row justify-between" style={{ gap: 8 }}>
                  <Txt v="badan" style={{ flex: 1 }}>{`${b.nama}${b.sumber === 'TAMBAHAN' ? ' · item tambahan' : ''} × ${String(b.qty).replace('.', ',')}`}</Txt>
                  <Uang nilai={b.total} v="uang" />
                </View>
              ))}
              {d.order.pelanggan ? <Txt v="sekunder">{d.order.pelanggan}</Txt> : null}
            </Card>
            {d.order.sudahDitagih ? (
              <Txt v="badanTegas">Order ini sudah ditagih</Txt>
            ) : d.bisaDitagihDariHp && typeof d.total === 'number' ? (
              <>
                <ChipRow wrap label="Metode">
                  {(d.metode ?? []).map((m) => (
                    <Chip key={m} label={m} active={pilihan === m} onPress={() => setMetode(m)} />
                  ))}
                </ChipRow>
                <Button label={`Terima Pembayaran ${formatPrice(d.total)}`} loading={sibuk} onPress={() => void bayar()} testID="terima-pembayaran" />
              </>
            ) : (
              <Card style={{ gap: 4 }}>
                <Txt v="badanTegas">Tagih lewat kasir</Txt>
                <Txt v="sekunder">Layanan ini tidak punya harga di katalog, jadi pembayarannya dicatat kasir di toko. Order sudah masuk antrean “Perlu ditagih”.</Txt>
              </Card>
            )}
            <Button label="Tagih nanti di kasir" variant="ghost" onPress={() => router.replace('/(app)/talent-orders' as never)} />
          </>
        ) : null}
      </ScrollView>
    </Screen>
  );
}
