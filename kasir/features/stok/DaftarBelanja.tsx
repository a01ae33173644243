// The shopping list: what to buy, its quantity, bought or open again; writing needs the tools menu at level 2.
import { useCallback, useRef, useState } from 'react';
import { ScrollView, View } from 'react-native';
import { useRouter } from 'expo-router';
import { useQueryClient } from '@tanstack/react-query';
import {
  Button, EmptyState, Field, FormSheet, IkonHapus, IkonTambah, ListScreen, MuatGalat, MuatHalaman, RowActions, StatusBadge, Txt, useToast,
} from '@/components/kit';
import { IkonKotak } from '@/components/ikon';
import { shoppingApi } from '@/lib/api';
import { canOpenAdminMenu, useAksesPenuh } from '@/lib/akses';
import { useQueryLayar } from '@/lib/cache/kait';
import { formatAmountInput } from '@/lib/format';
import { kurangiQty, qtyBelanja } from './pantau';

interface ItemBelanja {
  id: number;
  nama: string;
  qty: number;
  source: string;
  kode?: string | null;
  catatan?: string | null;
  status: 'TERBUKA' | 'DIBELI' | string;
}

const SUMBER: Record<string, string> = { MANUAL: 'Manual', STOK: 'Dari Stok Menipis', ANALISIS: 'Dari Analisis', PELANGGAN: 'Permintaan pelanggan' };

function FormTambah({ visible, onClose, onDitambah }: { visible: boolean; onClose: () => void; onDitambah: () => void }) {
  const toast = useToast();
  const [nama, setNama] = useState('');
  const [qty, setQty] = useState('1');
  const [kirim, setKirim] = useState(false);
  const sedang = useRef(false);
  const tambah = async () => {
    if (sedang.current || !nama.trim()) return;
    sedang.current = true;
    setKirim(true);
    try {
      await shoppingApi.intent('tambah', { nama: nama.trim(), qty: qtyBelanja(qty) });
      toast.show('Ditambahkan ke daftar belanja', 'success');
      setNama('');
      setQty('1');
      onDitambah();
    } catch (e) {
      toast.show((e as Error)?.message || 'Gagal memproses', 'error');
    } finally {
      sedang.current = false;
      setKirim(false);
    }
  };
  return (
    <FormSheet
      visible={visible}
      onClose={onClose}
      title="Tambah ke daftar belanja"
      submitLabel="Tambah"
      loadingLabel="Menambah…"
      submitDisabled={!nama.trim() || kirim}
      busy={kirim}
      onSubmit={() => void tambah()}
      testID="form-belanja"
    >
      <Field testID="belanja-nama" label="Barang" required value={nama} onChangeText={setNama} placeholder="Contoh: Kabel NYA 1,5mm — merek apa saja" />
      <Field testID="belanja-qty" label="Qty" value={qty} onChangeText={(t) => setQty(formatAmountInput(t))} keyboardType="number-pad" />
    </FormSheet>
  );
}

export function LayarBelanja() {
  const toast = useToast();
  const client = useQueryClient();
  const router = useRouter();
  const akses = useAksesPenuh();
  const bolehTulis = canOpenAdminMenu(akses, 'TOOLS', 2);
  const bolehBeli = canOpenAdminMenu(akses, 'PURCHASES', 2);
  const [semua, setSemua] = useState(false);
  const [baru, setBaru] = useState(false);
  const [sibuk, setSibuk] = useState<number | null>(null);
  const q = useQueryLayar({
    queryKey: ['shopping', semua],
    queryFn: async () => ((await shoppingApi.list(semua)) ?? []) as ItemBelanja[],
    staleTime: 15_000,
  });
  const items = Array.isArray(q.data) ? q.data : [];
  const terbuka = items.filter((i) => i.status !== 'DIBELI');
  const dibeli = semua ? items.filter((i) => i.status === 'DIBELI') : [];
  const segarkan = useCallback(() => client.invalidateQueries({ queryKey: ['shopping'] }), [client]);
  const ubah = useCallback(
    async (it: ItemBelanja, intent: string, extra: Record<string, unknown> = {}) => {
      setSibuk(it.id);
      try {
        await shoppingApi.intent(intent, { id: it.id, ...extra });
        await segarkan();
      } catch (e) {
        toast.show((e as Error)?.message || 'Gagal memproses', 'error');
      } finally {
        setSibuk(null);
      }
    },
    [segarkan, toast],
  );

  const kartu = (it: ItemBelanja) => {
    const beli = it.status === 'DIBELI';
    return (
      <View key={it.id} testID={`belanja-${it.id}`} className="rounded-2xl border border-outline-200 bg-background-0 p-3.5" style={{ gap: 8 }}>
        <View style={{ flexDirection: 'row', alignItems: 'center', gap: 8 }}>
          <View style={{ flex: 1, minWidth: 0, gap: 2 }}>
            <Txt v="badanTegas">{`${it.nama} × ${it.qty}`}</Txt>
            <Txt v="sekunder">{`${SUMBER[it.source] ?? it.source}${it.kode ? ` · ${it.kode}` : ''}${it.catatan ? ` · ${it.catatan}` : ''}`}</Txt>
          </View>
          {beli ? <StatusBadge label="Dibeli" tone="success" /> : null}
        </View>
        {bolehTulis ? (
          <View style={{ flexDirection: 'row', alignItems: 'center', gap: 8, flexWrap: 'wrap' }}>
            {beli ? (
              <Button testID={`buka-${it.id}`} label="Buka lagi" size="sm" variant="outline" fullWidth={false} loading={sibuk === it.id} onPress={() => void ubah(it, 'buka-lagi')} />
            ) : (
              <>
                <Button testID={`kurang-${it.id}`} label="−" accessibilityLabel="Kurangi qty" size="sm" variant="outline" fullWidth={false} disabled={sibuk !== null} onPress={() => void ubah(it, 'qty', { qty: kurangiQty(it.qty) })} />
                <Button testID={`tambah-${it.id}`} label="+" accessibilityLabel="Tambah qty" size="sm" variant="outline" fullWidth={false} disabled={sibuk !== null} onPress={() => void ubah(it, 'qty', { qty: it.qty + 1 })} />
                <View style={{ flex: 1 }} />
                <Button testID={`dibeli-${it.id}`} label="Sudah dibeli" size="sm" variant="secondary" fullWidth={false} disabled={sibuk !== null} onPress={() => void ubah(it, 'dibeli')} />
                <RowActions
                  row={it}
                  compact
                  busy={sibuk === it.id}
                  actions={[{ key: 'hapus', label: 'Hapus', icon: IkonHapus, tone: 'danger', onPress: (r: ItemBelanja) => void ubah(r, 'hapus'), confirm: { title: 'Hapus dari daftar?', message: it.nama, confirmLabel: 'Hapus' } }]}
                />
              </>
            )}
          </View>
        ) : null}
      </View>
    );
  };

  let isi: React.ReactNode;
  if (q.isLoading) isi = <MuatHalaman />;
  else if (q.isError && !items.length) isi = <MuatGalat error={q.error ?? new Error('Gagal memuat daftar belanja')} onRetry={() => void q.refetch()} />;
  else
    isi = (
      <ScrollView contentContainerStyle={{ padding: 16, gap: 8 }} testID="daftar-belanja">
        <View style={{ flexDirection: 'row', alignItems: 'center', justifyContent: 'space-between', gap: 8, flexWrap: 'wrap' }}>
          <Txt v="labelBagian" testID="ringkas-belanja">{`Perlu dibeli (${terbuka.length})${semua ? ` · Sudah dibeli (${dibeli.length})` : ''}`}</Txt>
          <Button testID="toggle-dibeli" label={semua ? 'Sembunyikan yang sudah dibeli' : 'Tampilkan yang sudah dibeli'} size="sm" variant="ghost" fullWidth={false} onPress={() => setSemua((v) => !v)} />
        </View>
        {items.length ? (
          [...terbuka, ...dibeli].map(kartu)
        ) : (
          <EmptyState title="Daftar belanja kosong" description={bolehTulis ? 'Ketuk + untuk menambah barang.' : undefined} />
        )}
      </ScrollView>
    );

  return (
    <ListScreen
      testID="layar-belanja"
      title="Daftar Belanja"
      titleIcon={IkonKotak}
      subtitle={q.data ? `${terbuka.length} perlu dibeli` : undefined}
      modul="shopping"
      action={bolehTulis ? { icon: IkonTambah, label: 'Tambah barang', onPress: () => setBaru(true) } : undefined}
      right={bolehBeli ? <Button testID="buat-pembelian" label="Buat Pembelian" size="sm" variant="outline" fullWidth={false} onPress={() => router.push('/(app)/purchase-form' as never)} /> : undefined}
    >
      {isi}
      <FormTambah visible={baru} onClose={() => setBaru(false)} onDitambah={() => void segarkan()} />
    </ListScreen>
  );
}
