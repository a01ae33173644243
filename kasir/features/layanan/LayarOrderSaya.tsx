// "Order Saya": the talent's own orders, checked in and out with the device position as the store's location
// mode asks; one job runs at a time, and check-out leads to charging the order.
import { useEffect, useState } from 'react';
import { Pressable, ScrollView, View } from 'react-native';
import { useRouter } from 'expo-router';
import { useQueryClient } from '@tanstack/react-query';
import { Button, Card, Chip, ChipRow, EmptyState, ListSkeleton, Screen, Txt, useToast } from '@/components/kit';
import { useQueryLayar } from '@/lib/cache/kait';
import { talentOrderApi } from '@/lib/api';
import { formatPrice } from '@/lib/format';
import { IkonLayanan } from '@/features/kasir/ikon';
import { idKlien } from '@/lib/perangkat';
import { AWALAN_SERVER_LAYANAN } from '@/features/riwayat/gabung';
import { barisRiwayatOrder, type SesiKerja } from './order';
import { ambilPosisi } from './posisi';
import { usePresetLayanan } from './LayarLayanan';
import { OrderItemModal, type ItemOrderBaru } from './OrderItemModal';

interface OrderSaya {
  id: string;
  kode: string;
  namaLayanan: string;
  status: string;
  jadwal?: string | null;
  pelanggan?: string | null;
  alamat?: string | null;
  latitude?: number | null;
  longitude?: number | null;
  sudahDitagih?: boolean;
  dibayar?: { metode?: string; total?: number } | null;
  transaksiId?: string | null;
  items?: { id: string; nama: string; qty: number; harga: number; jenis?: string | null }[];
}

const waktu = (t?: string | null) => (t ? new Date(t).toLocaleString('id-ID', { dateStyle: 'medium', timeStyle: 'short' }) : '');
const FORMAT_RIWAYAT = {
  jam: (t: string) => new Date(t).toLocaleTimeString('id-ID', { hour: '2-digit', minute: '2-digit' }),
  tanggal: (t: string) => new Date(t).toLocaleDateString('id-ID', { dateStyle: 'medium' }),
  uang: formatPrice,
};

function BarisRiwayat({ b, kode, onBuka }: { b: ReturnType<typeof barisRiwayatOrder>; kode: string; onBuka: (ke: { detail: string } | { tagih: string }) => void }) {
  return (
    <View style={{ gap: 2 }}>
      <Txt v="badanTegas" className={b.status === 'Batal' ? 'text-error-600' : 'text-primary-700'}>
        {b.status}
      </Txt>
      {b.bayar ? (
        <Pressable role="link" onPress={() => onBuka(b.bayar!.ke)} testID={`riwayat-bayar-${kode}`} accessibilityLabel={b.bayar.teks}>
          <Txt v="sekunder" className="text-primary-600" style={{ textDecorationLine: 'underline' }}>
            {b.bayar.teks}
          </Txt>
        </Pressable>
      ) : null}
      <Txt v="sekunder" testID={`riwayat-sesi-${kode}`}>
        {b.sesi}
      </Txt>
    </View>
  );
}

export function LayarOrderSaya() {
  const router = useRouter();
  const toast = useToast();
  const qc = useQueryClient();
  const [tab, setTab] = useState<'tugas' | 'riwayat'>('tugas');
  const [sibuk, setSibuk] = useState<string | null>(null);
  const [, setDetak] = useState(0);
  // The client id is made when the dialog opens: a retry after a lost answer adds the item once.
  const [tambah, setTambah] = useState<{ order: OrderSaya; klien: string } | null>(null);
  const presets = usePresetLayanan();
  useEffect(() => {
    const h = setInterval(() => setDetak((x) => x + 1), 30_000);
    return () => clearInterval(h);
  }, []);
  const q = useQueryLayar({ queryKey: ['talent-orders'], queryFn: () => talentOrderApi.status({ riwayat: true }), staleTime: 15_000 });
  const d = (q.data ?? {}) as { orders?: OrderSaya[]; riwayat?: OrderSaya[]; sesi?: SesiKerja[]; active?: { orderId: string; checkIn: string } | null; config?: { mode?: string; defaultRadiusM?: number } };
  const mode = d.config?.mode ?? 'RECORD';
  const orders = d.orders ?? [];
  const riwayat = d.riwayat ?? [];

  const posisi = async (o: OrderSaya): Promise<{ lat: number | null; lng: number | null } | null> => {
    if (mode === 'OFF') return { lat: null, lng: null };
    const r = await ambilPosisi();
    if (r.ok) return { lat: r.latitude, lng: r.longitude };
    const wajib = mode === 'ENFORCE' && typeof o.latitude === 'number';
    if (r.alasan === 'izin') {
      if (wajib) {
        toast.show('Izin lokasi diperlukan untuk order ini', 'error');
        return null;
      }
      toast.show('Tanpa izin lokasi — sesi tetap dicatat, lokasi kosong', 'info');
    } else {
      if (wajib) {
        toast.show('Gagal mendapatkan sinyal GPS. Coba lagi di tempat terbuka.', 'error');
        return null;
      }
      toast.show('Sinyal GPS tidak didapat — sesi tetap dicatat', 'info');
    }
    return { lat: null, lng: null };
  };

  const absen = async (o: OrderSaya, masuk: boolean) => {
    if (masuk && d.active && d.active.orderId !== o.id) return toast.show('Selesaikan order berjalan dulu', 'error');
    setSibuk(o.id);
    try {
      const p = await posisi(o);
      if (!p) return;
      const r = (await (masuk ? talentOrderApi.checkIn(o.id, p.lat, p.lng) : talentOrderApi.checkOut(o.id, p.lat, p.lng))) as { message?: string };
      toast.show(r?.message || 'Tersimpan', 'success', { lintasLayar: true });
      await qc.invalidateQueries({ queryKey: ['talent-orders'] });
      if (!masuk) router.push({ pathname: '/(app)/order-selesai', params: { orderId: o.id } } as never);
    } catch (e) {
      toast.show(e instanceof Error && e.message ? e.message : 'Gagal menyimpan', 'error');
    } finally {
      setSibuk(null);
    }
  };

  const tambahItem = async (item: ItemOrderBaru) => {
    if (!tambah) return;
    setSibuk(`item-${tambah.order.id}`);
    try {
      const r = (await talentOrderApi.addItem(tambah.order.id, { ...item }, tambah.klien)) as { message?: string };
      toast.show(r?.message || 'Item ditambahkan.', 'success');
      setTambah(null);
      await qc.invalidateQueries({ queryKey: ['talent-orders'] });
    } catch (e) {
      toast.show(e instanceof Error && e.message ? e.message : 'Gagal menyimpan', 'error');
    } finally {
      setSibuk(null);
    }
  };

  const hapusItem = async (itemId: string) => {
    setSibuk(`hapus-${itemId}`);
    try {
      const r = (await talentOrderApi.deleteItem(itemId)) as { message?: string };
      toast.show(r?.message || 'Item dihapus.', 'success');
      await qc.invalidateQueries({ queryKey: ['talent-orders'] });
    } catch (e) {
      toast.show(e instanceof Error && e.message ? e.message : 'Gagal menyimpan', 'error');
    } finally {
      setSibuk(null);
    }
  };

  const menit = d.active ? Math.max(0, Math.floor((Date.now() - new Date(d.active.checkIn).getTime()) / 60_000)) : 0;
  return (
    <Screen testID="layar-order-saya" scroll={false} header={{ title: 'Order Saya', subtitle: 'Check-in & check-out per order' }}>
      <ScrollView style={{ flex: 1 }} contentContainerStyle={{ padding: 16, gap: 10, width: '100%', maxWidth: 720, alignSelf: 'center' }}>
        <ChipRow label="Tab">
          <Chip label={`Tugas Saya (${orders.length})`} active={tab === 'tugas'} onPress={() => setTab('tugas')} />
          <Chip label={`Riwayat (${riwayat.length})`} active={tab === 'riwayat'} onPress={() => setTab('riwayat')} testID="tab-riwayat" />
        </ChipRow>
        <Card style={{ gap: 2 }}>
          <Txt v="badanTegas">{mode === 'ENFORCE' ? 'Verifikasi lokasi aktif' : mode === 'OFF' ? 'Lokasi tidak diminta' : 'Lokasi direkam'}</Txt>
          {mode === 'ENFORCE' ? (
            <Txt v="sekunder">{`Check-in ditolak bila lebih dari ${d.config?.defaultRadiusM ?? 0} m dari alamat order (order tanpa titik peta tetap bisa).`}</Txt>
          ) : null}
        </Card>
        {d.active ? <Txt v="badanTegas" className="text-primary-700" testID="sedang-mengerjakan">{`Sedang mengerjakan · ${Math.floor(menit / 60)}j ${menit % 60}m`}</Txt> : null}
        {q.isLoading ? <ListSkeleton rows={3} /> : null}
        {!q.isLoading && !(tab === 'tugas' ? orders : riwayat).length ? <EmptyState icon={IkonLayanan} title="Belum ada order" /> : null}
        {(tab === 'tugas' ? orders : riwayat).map((o) => (
          <Card key={o.id} testID={`order-saya-${o.kode}`} style={{ gap: 4 }}>
            <Txt v="judulKartu">{`${o.namaLayanan} · ${o.kode}`}</Txt>
            <Txt v="sekunder">{[waktu(o.jadwal), o.pelanggan, o.alamat].filter(Boolean).join(' · ')}</Txt>
            {tab === 'riwayat' ? (
              <BarisRiwayat
                b={barisRiwayatOrder(o, d.sesi ?? [], FORMAT_RIWAYAT)}
                kode={o.kode}
                onBuka={(ke) =>
                  'detail' in ke
                    ? router.push({ pathname: '/(app)/layanan-detail', params: { id: `${AWALAN_SERVER_LAYANAN}${ke.detail}` } } as never)
                    : router.push({ pathname: '/(app)/order-selesai', params: { orderId: ke.tagih } } as never)
                }
              />
            ) : o.status === 'BERJALAN' ? (
              <>
                {(o.items ?? []).map((it) => (
                  <View key={it.id} style={{ flexDirection: 'row', alignItems: 'center', gap: 8 }} testID={`item-${it.id}`}>
                    <Txt v="badan" style={{ flex: 1 }}>{`${it.nama} × ${String(it.qty).replace('.', ',')} · ${formatPrice(it.harga)}`}</Txt>
                    <Button label="Hapus" size="sm" variant="outline" loading={sibuk === `hapus-${it.id}`} onPress={() => void hapusItem(it.id)} accessibilityLabel={`Hapus ${it.nama}`} />
                  </View>
                ))}
                <View style={{ flexDirection: 'row', gap: 8, flexWrap: 'wrap' }}>
                  <Button label="Tambah Item" variant="outline" onPress={() => setTambah({ order: o, klien: idKlien() })} testID={`tambah-item-${o.kode}`} />
                  <Button label="Check Out — Selesai" loading={sibuk === o.id} onPress={() => void absen(o, false)} testID={`checkout-${o.kode}`} />
                </View>
              </>
            ) : (
              <Button label="Check In — Mulai Kerja" loading={sibuk === o.id} onPress={() => void absen(o, true)} testID={`checkin-${o.kode}`} />
            )}
          </Card>
        ))}
        <Txt v="mungil">Durasi pengerjaan dihitung otomatis dari selisih check-in dan check-out.</Txt>
      </ScrollView>
      <OrderItemModal
        open={tambah !== null}
        judul={tambah ? `${tambah.order.namaLayanan} · ${tambah.order.kode}` : undefined}
        presets={presets.data ?? []}
        busy={tambah !== null && sibuk === `item-${tambah.order.id}`}
        onSubmit={(item) => void tambahItem(item)}
        onError={(m) => toast.show(m, 'error')}
        onClose={() => setTambah(null)}
      />
    </Screen>
  );
}
