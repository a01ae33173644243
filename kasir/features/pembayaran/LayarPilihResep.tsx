// Choosing an open prescription (doctor's or pharmacist-only) to redeem with the sale.
import { useEffect, useState } from 'react';
import { Pressable, View } from 'react-native';
import { useRouter } from 'expo-router';
import { EmptyState, ListSkeleton, Screen, SearchBar, Txt } from '@/components/kit';
import { useQueryLayar } from '@/lib/cache/kait';
import { posApi } from '@/lib/api';
import { tanggalSingkat } from '@/lib/format';
import { tampilDariWire } from '@/lib/qty';
import { useCartStore } from '@/features/keranjang/useCartStore';
import type { Resep } from '@/features/keranjang/jenis';
import { IkonResep } from '@/features/kasir/ikon';
import { Tekan } from '@/features/kasir/Tekan';

export function ringkasSisa(r: Resep): string {
  return r.items.map((i) => `${i.nama} ${tampilDariWire(i.sisa)} ${i.satuan ?? ''}`.trim()).join(' · ');
}

export function LayarPilihResep() {
  const router = useRouter();
  const [teks, setTeks] = useState('');
  const [kueri, setKueri] = useState('');
  useEffect(() => {
    const h = setTimeout(() => setKueri(teks.trim()), 300);
    return () => clearTimeout(h);
  }, [teks]);
  const q = useQueryLayar({ queryKey: ['resep-terbuka', kueri], queryFn: () => posApi.resepTerbuka(kueri) });
  const daftar: Resep[] = Array.isArray((q.data as { items?: unknown })?.items) ? (q.data as { items: Resep[] }).items : [];
  const pilih = (r: Resep) => {
    useCartStore.getState().setResep(r);
    if (router.canGoBack()) router.back();
    else router.replace('/(app)/payment');
  };
  return (
    <Screen testID="layar-pilih-resep" header={{ title: 'Pilih Resep', subtitle: 'Resep dokter & OWA yang belum selesai ditebus', showBack: true }}>
      <SearchBar value={teks} onChangeText={setTeks} placeholder="Cari no. resep, pasien, dokter…" />
      <View style={{ paddingHorizontal: 16, gap: 10 }}>
        {q.isLoading ? (
          <ListSkeleton padded={false} />
        ) : q.isError ? (
          <EmptyState icon={IkonResep} title="Gagal memuat resep — pemilih resep butuh koneksi" action={{ label: 'Coba Lagi', onPress: () => void q.refetch() }} />
        ) : daftar.length === 0 ? (
          <EmptyState
            icon={IkonResep}
            title={kueri ? 'Resep tidak ditemukan' : 'Tidak ada resep terbuka'}
            description="Resep dicatat apoteker dari web: Kasir → Resep → Resep Baru."
          />
        ) : (
          daftar.map((r) => (
            <Tekan
              key={r.noResep}
              role="button"
              accessibilityLabel={`Resep ${r.noResep}, ${r.pasienNama ?? ''}`}
              onPress={() => pilih(r)}
              className="rounded-2xl border border-outline-200 bg-background-0"
              style={{ padding: 14, gap: 4 }}
            >
              <View className="flex-row items-center" style={{ gap: 8 }}>
                <Txt v="judulKartu" style={{ flex: 1 }} numberOfLines={1}>
                  {r.noResep} · {r.pasienNama}
                </Txt>
                <View className={`rounded-full ${r.status === 'BARU' ? 'bg-background-info' : 'bg-background-warning'}`} style={{ paddingHorizontal: 8, paddingVertical: 2 }}>
                  <Txt v="tombolKecil" className={r.status === 'BARU' ? 'text-info-700' : 'text-warning-700'}>
                    {r.status === 'BARU' ? 'Belum ditebus' : 'Sebagian'}
                  </Txt>
                </View>
              </View>
              <Txt v="redup">
                {r.tipe === 'OWA' ? 'OWA' : r.dokterNama || 'Resep dokter'} · {tanggalSingkat(r.tglResep)}
              </Txt>
              <Txt v="sekunder">Sisa: {ringkasSisa(r)}</Txt>
            </Tekan>
          ))
        )}
      </View>
    </Screen>
  );
}
