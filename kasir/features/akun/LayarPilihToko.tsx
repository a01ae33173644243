// Choosing or switching the active store. A refused switch because of unsent sales explains itself in the
// "Sinkronkan Dulu" sheet; the old store stays active.
import { useEffect, useRef, useState } from 'react';
import { ActivityIndicator, Pressable, View } from 'react-native';
import { useRouter } from 'expo-router';
import { ShopIcon } from '@solar-icons/react-native/bold-duotone/shop';
import { useColors } from '@/components/theme';
import { useLayout } from '@/components/layout/useLayout';
import { Button, EmptyState, PesanSheet, Screen, Txt, useToast } from '@/components/ui';
import { IkonPanahKanan } from '@/components/ikon';
import { LayarPeta, useElemenPeta } from '@/components/peta/kait';
import { useKembaliAtauBeranda } from '@/components/ui/Screen';
import { storeApi } from '@/lib/api';
import { useAuthStore } from '@/lib/auth';
import { useLayarFokus, useQueryLayar } from '@/lib/cache/kait';
import { KepalaMerek } from './KepalaMerek';
import {
  adalahDataTokoLain,
  barisSapa,
  bolehBuatToko,
  inisialToko,
  judulPilihToko,
  labelPeran,
  PESAN_GAGAL_MUAT_TOKO,
  pesanSinkronkanDulu,
  type TokoSaya,
} from './aturan';

function Pil({ teks, nada }: { teks: string; nada: 'netral' | 'aktif' }) {
  return (
    <View className={nada === 'aktif' ? 'bg-primary-50 border border-primary-200' : 'bg-background-50 border border-outline-200'} style={{ borderRadius: 999, paddingHorizontal: 8, paddingVertical: 2 }}>
      <Txt v="labelMungil" className={nada === 'aktif' ? 'text-primary-700' : 'text-typography-600'} style={{ textTransform: 'none', letterSpacing: 0 }}>
        {teks}
      </Txt>
    </View>
  );
}

function BarisToko({ toko, aktif, memilih, nonaktif, onPress }: { toko: TokoSaya; aktif: boolean; memilih: boolean; nonaktif: boolean; onPress: () => void }) {
  const w = useColors();
  const label = `Pilih toko ${toko.name}`;
  useElemenPeta({ peran: 'baris', label, aktif: !nonaktif, kelas: 'tulis' }, onPress);
  return (
    <Pressable
      testID={`toko-${toko.id}`}
      role="button"
      accessibilityLabel={label}
      aria-disabled={nonaktif}
      disabled={nonaktif}
      onPress={onPress}
      className={`flex-row items-center rounded-2xl border bg-background-0 ${aktif ? 'border-primary-300' : 'border-outline-200'} ${nonaktif && !memilih ? 'opacity-50' : 'active:opacity-80'}`}
      style={{ gap: 12, padding: 14, boxShadow: '0px 4px 12px rgba(0, 0, 0, 0.04)' }}
    >
      <View className="bg-primary-50" style={{ width: 44, height: 44, borderRadius: 12, alignItems: 'center', justifyContent: 'center' }}>
        <Txt v="judulBagian" className="text-primary-700">
          {inisialToko(toko.name)}
        </Txt>
      </View>
      <View style={{ flex: 1, minWidth: 0, gap: 4 }}>
        <Txt v="judulKartu" numberOfLines={1}>
          {toko.name}
        </Txt>
        <View style={{ flexDirection: 'row', gap: 6, flexWrap: 'wrap' }}>
          <Pil teks={labelPeran(toko)} nada="netral" />
          {aktif ? <Pil teks="Aktif" nada="aktif" /> : null}
        </View>
      </View>
      {memilih ? <ActivityIndicator size="small" color={w.brand} /> : <IkonPanahKanan size={18} color={w.textFaint} />}
    </Pressable>
  );
}

export function LayarPilihToko() {
  const router = useRouter();
  const toast = useToast();
  const w = useColors();
  const { isWide } = useLayout();
  const kembali = useKembaliAtauBeranda();
  const { user, storeId, storeName, selectStore, signOut } = useAuthStore();
  const q = useQueryLayar({ queryKey: ['my-stores'], queryFn: () => storeApi.listStores(), staleTime: 300_000 });
  const daftar = (Array.isArray(q.data) ? q.data : []) as TokoSaya[];
  const bolehBuat = q.isSuccess && bolehBuatToko(daftar);
  const [memilih, setMemilih] = useState<string | null>(null);
  const [sheet, setSheet] = useState<string | null>(null);
  const sudahArahkan = useRef(false);
  const adaAktif = Boolean(storeId);
  // Whether the list is still what the user sees when a choice settles: one who went elsewhere meanwhile
  // (the rail, the cashier) stays where they went instead of being sent home.
  const fokus = useLayarFokus();
  const masihDiSini = useRef(fokus);
  masihDiSini.current = fokus;
  useEffect(
    () => () => {
      masihDiSini.current = false;
    },
    [],
  );

  useEffect(() => {
    if (q.isError) toast.show(PESAN_GAGAL_MUAT_TOKO, 'error');
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [q.isError, q.errorUpdatedAt]);

  // An account that may create a store and has none goes straight to the wizard, once per visit.
  useEffect(() => {
    if (sudahArahkan.current || !q.isSuccess || q.isError) return;
    if (daftar.length === 0 && !storeId && bolehBuat) {
      sudahArahkan.current = true;
      router.replace('/(app)/create-store');
    }
  }, [q.isSuccess, q.isError, daftar.length, storeId, bolehBuat, router]);

  const pilih = async (t: TokoSaya) => {
    if (memilih) return;
    if (t.id === storeId) {
      kembali();
      return;
    }
    setMemilih(t.id);
    try {
      await selectStore(t.id, t.name);
      setMemilih(null);
      if (masihDiSini.current) router.replace('/(app)');
    } catch (e) {
      setMemilih(null);
      if (adalahDataTokoLain(e)) setSheet(pesanSinkronkanDulu(e, { id: storeId, nama: storeName }));
      else toast.show(`Gagal memilih toko ${t.name}. Coba lagi.`, 'error');
    }
  };

  return (
    <LayarPeta nama={judulPilihToko(adaAktif)}>
      <Screen
        testID="layar-pilih-toko"
        headerNode={<KepalaMerek title={judulPilihToko(adaAktif)} line={barisSapa({ adaAktif, namaToko: storeName, namaUser: user?.name })} />}
        // The same width and side padding as the header's band, so the title and the list share their left edge.
        contentStyle={{ paddingHorizontal: 20, paddingBottom: 16, paddingTop: 20, width: '100%', maxWidth: isWide ? 600 : undefined, alignSelf: 'center' }}
      >
        {q.isPending ? (
          <View style={{ paddingVertical: 48, alignItems: 'center' }}>
            <ActivityIndicator size="large" color={w.brand} accessibilityLabel="Memuat" />
          </View>
        ) : daftar.length === 0 ? (
          <View testID="toko-kosong">
            <EmptyState
              icon={ShopIcon}
              title="Belum ada toko"
              description={
                bolehBuat
                  ? 'Buat toko pertama Anda sekarang, atau minta pemilik toko menambahkan akses ke toko yang sudah ada.'
                  : 'Minta pemilik toko menambahkan akun Anda sebagai anggota, lalu buka aplikasi ini kembali.'
              }
              action={bolehBuat ? { label: 'Buat Toko Baru', onPress: () => router.push('/(app)/create-store') } : undefined}
            />
            <Button label="Muat ulang" variant="ghost" size="sm" onPress={() => void q.refetch()} loading={q.isFetching} />
          </View>
        ) : (
          <View style={{ gap: 10 }}>
            <Txt v="labelBagian">{`${daftar.length} toko tersedia`}</Txt>
            {daftar.map((t) => (
              <BarisToko key={t.id} toko={t} aktif={t.id === storeId} memilih={memilih === t.id} nonaktif={memilih !== null} onPress={() => void pilih(t)} />
            ))}
          </View>
        )}
        <View style={{ gap: 10, marginTop: 24 }}>
          {adaAktif ? (
            <Button label={`Batal — tetap di ${storeName || 'toko ini'}`} variant="secondary" onPress={kembali} disabled={memilih !== null} />
          ) : null}
          {daftar.length > 0 && bolehBuat ? (
            <Button label="Buat Toko Baru" variant="outline" onPress={() => router.push('/(app)/create-store')} disabled={memilih !== null} />
          ) : null}
          <Button label="Keluar dari akun" variant="danger" onPress={() => void signOut()} disabled={memilih !== null} testID="pilih-toko-keluar" />
        </View>
      </Screen>
      <PesanSheet visible={sheet !== null} onClose={() => setSheet(null)} title="Sinkronkan Dulu" message={sheet ?? ''} />
    </LayarPeta>
  );
}
