// The home screen's setup guide: the header's compass toggle and the card of open steps or habits.
import { Pressable, View } from 'react-native';
import { create } from 'zustand';
import { useRouter, type Href } from 'expo-router';
import { Txt } from '@/components/kit';
import { IkonKompas, IkonPanahKanan, IkonTutup } from '@/components/ikon';
import { useColors } from '@/components/theme';
import { useQueryLayar } from '@/lib/cache/kait';
import { setupGuideApi } from '@/lib/api';
import { adaIsiPanduan, isiKartuPanduan, jumlahIsiPanduan, type JawabPanduan } from './logika';

// The card starts shown and keeps what the user chose for the rest of the session.
const useTampilStore = create<{ tampil: boolean; atur: (v: boolean) => void }>((set) => ({ tampil: true, atur: (tampil) => set({ tampil }) }));

export function usePanduanTampil(): [boolean, (v: boolean) => void] {
  const tampil = useTampilStore((s) => s.tampil);
  const atur = useTampilStore((s) => s.atur);
  return [tampil, atur];
}

export function usePanduan() {
  const q = useQueryLayar({
    queryKey: ['setup-guide'],
    queryFn: () => setupGuideApi.get() as Promise<JawabPanduan>,
    staleTime: 60_000,
    retry: false,
  });
  const data = q.data ?? null;
  return { data, adaIsi: adaIsiPanduan(data), jumlah: jumlahIsiPanduan(data) };
}

export function PanduanToggle({ tampil, onToggle, color = '#fff' }: { tampil: boolean; onToggle: () => void; color?: string }) {
  const { adaIsi, jumlah } = usePanduan();
  if (!adaIsi) return null;
  const label = tampil ? 'Sembunyikan panduan toko' : jumlah > 0 ? `Tampilkan panduan toko, ${jumlah} belum selesai` : 'Tampilkan panduan toko';
  return (
    <Pressable
      testID="tombol-panduan"
      role="button"
      accessibilityLabel={label}
      aria-expanded={tampil}
      onPress={onToggle}
      style={{ width: 36, height: 36, borderRadius: 18, alignItems: 'center', justifyContent: 'center', backgroundColor: `rgba(255, 255, 255, ${tampil ? 0.4 : 0.2})` }}
    >
      <IkonKompas size={19} color={color} />
      {jumlah > 0 && !tampil ? (
        <View testID="titik-panduan" className="bg-warning-500" style={{ position: 'absolute', top: 2, right: 2, width: 10, height: 10, borderRadius: 5 }} />
      ) : null}
    </Pressable>
  );
}

export function PanduanSetupCard({ onTutup }: { onTutup?: () => void }) {
  const router = useRouter();
  const w = useColors();
  const { data } = usePanduan();
  const isi = isiKartuPanduan(data);
  if (!isi) return null;
  return (
    <View testID="kartu-panduan" className="rounded-2xl border border-primary-300 bg-background-success p-4" style={{ gap: 12 }}>
      <View style={{ flexDirection: 'row', alignItems: 'center', gap: 12 }}>
        <View className="bg-primary-100" style={{ width: 40, height: 40, borderRadius: 12, alignItems: 'center', justifyContent: 'center' }}>
          <IkonKompas size={22} color={w.brand} />
        </View>
        <View style={{ flex: 1, minWidth: 0 }}>
          <Txt v="judulKartu" testID="panduan-judul">
            {isi.judul}
          </Txt>
          <Txt v="sekunder" testID="panduan-sub">
            {isi.sub}
          </Txt>
        </View>
        {onTutup ? (
          <Pressable role="button" accessibilityLabel="Sembunyikan panduan toko" onPress={onTutup} style={{ width: 32, height: 32, borderRadius: 16, alignItems: 'center', justifyContent: 'center' }}>
            <IkonTutup size={18} color={w.textMuted} />
          </Pressable>
        ) : null}
      </View>
      {isi.segmen ? (
        <View testID="panduan-progres" style={{ flexDirection: 'row', gap: 4 }}>
          {Array.from({ length: isi.segmen.total }, (_, i) => (
            <View key={i} testID="panduan-segmen" className={i < isi.segmen!.selesai ? 'bg-primary-500' : 'bg-outline-200'} style={{ flex: 1, height: 6, borderRadius: 3 }} />
          ))}
        </View>
      ) : null}
      {isi.baris.map((b) => (
        <Pressable
          key={b.key}
          testID={`panduan-${b.key}`}
          role="button"
          accessibilityLabel={b.judul}
          onPress={() => router.push(b.rute as Href)}
          className="flex-row items-center rounded-xl bg-background-0 active:opacity-80"
          style={{ gap: 10, paddingHorizontal: 12, paddingVertical: 10 }}
        >
          <View style={{ width: 14, height: 14, borderRadius: 7, borderWidth: 2, borderColor: w.brand }} />
          <View style={{ flex: 1, minWidth: 0 }}>
            <Txt v="badanTegas" numberOfLines={1}>
              {b.judul}
            </Txt>
            {b.keterangan ? (
              <Txt v="redup" numberOfLines={2}>
                {b.keterangan}
              </Txt>
            ) : null}
          </View>
          <IkonPanahKanan size={16} color={w.textMuted} />
        </Pressable>
      ))}
    </View>
  );
}
