// The one route guard of the cashier frame's screens: a route whose menu entry the user may not see never
// mounts its screen (so it makes no request) and shows the refusal instead.
import { useRef, type ReactNode } from 'react';
import { View } from 'react-native';
import { useGlobalSearchParams, useRouter } from 'expo-router';
import { Button, EmptyState, Screen } from '@/components/kit';
import { useAksesPenuh, putuskanRute, tetapTerbukaTanpaModeMeja } from '@/lib/akses';
import { useAuthStore } from '@/lib/auth';
import { ShieldCrossIcon } from '@solar-icons/react-native/bold-duotone/shield-cross';
import type { IkonKomponen } from '@/components/ikon';
import { LAYAR_PRA_TOKO } from './tab';

export const JUDUL_AKSES_DITOLAK = 'Akses ditolak';
export const TEKS_AKSES_DITOLAK =
  'Akun Anda tidak punya izin membuka halaman ini di toko ini. Minta pemilik toko menambahkan izinnya bila Anda memerlukannya.';

export const TEKS_IZIN_BELUM_ADA =
  'Izin akun Anda untuk toko ini belum diterima dari server. Halaman ini terbuka sendiri begitu izinnya masuk.';

/** The refusal; while the rights have not arrived at all it says so instead of refusing outright. */
export function AksesDitolak({ belumAdaIzin = false }: { belumAdaIzin?: boolean }) {
  const router = useRouter();
  return (
    <Screen testID="akses-ditolak" readable header={{ title: JUDUL_AKSES_DITOLAK, subtitle: 'Halaman terkunci', info: false }}>
      <View style={{ padding: 16 }}>
        <EmptyState
          icon={ShieldCrossIcon as IkonKomponen}
          title={belumAdaIzin ? 'Izin akses belum dimuat' : 'Anda tidak punya izin membuka halaman ini'}
          description={belumAdaIzin ? TEKS_IZIN_BELUM_ADA : TEKS_AKSES_DITOLAK}
        />
        <View style={{ alignSelf: 'center' }}>
          <Button label="Ke Beranda" variant="outline" fullWidth={false} suara="aman" onPress={() => router.replace('/(app)/')} />
        </View>
      </View>
    </Screen>
  );
}

/** Whether the current user may open the route with this name and query. */
export function useBolehRute(nama: string): boolean {
  const kueri = useGlobalSearchParams();
  const c = useAksesPenuh();
  return putuskanRute(nama, kueri, c) !== 'tolak';
}

export function PenjagaAkses({ nama, children }: { nama: string; children: ReactNode }) {
  const kueri = useGlobalSearchParams();
  const c = useAksesPenuh();
  const putusan = putuskanRute(nama, kueri, c) !== 'tolak';
  // A screen that was open keeps explaining a store mode switched off under it instead of being refused.
  const pernahBoleh = useRef(false);
  if (putusan) pernahBoleh.current = true;
  const boleh = putusan || (pernahBoleh.current && tetapTerbukaTanpaModeMeja(nama, kueri, c));
  const punyaToko = useAuthStore((s) => Boolean(s.storeId));
  const adaIzin = useAuthStore((s) => s.menuLevels !== null);
  // Before a store is chosen only the pre-store screens may mount; the root guard moves every other route.
  if (!punyaToko) return LAYAR_PRA_TOKO.includes(nama) ? <>{children}</> : null;
  return boleh ? <>{children}</> : <AksesDitolak belumAdaIzin={!adaIzin} />;
}
