// An unknown address, or a screen of the frame not built into this version. A route the user's rights do not
// open is refused here too, so an unbuilt screen says the same as a built one.
import { useEffect } from 'react';
import { View } from 'react-native';
import { usePathname, useRouter, type Href } from 'expo-router';
import { Button, Screen, Txt } from '@/components/kit';
import { AksesDitolak, useBolehRute } from '@/components/frame/PenjagaAkses';
import { rutePerluDiluruskan } from '@/components/frame/boot';
import { useAuthStore } from '@/lib/auth';

function TidakDikenal() {
  const router = useRouter();
  return (
    <Screen testID="layar-tidak-ditemukan" readable scroll={false}>
      <View style={{ flex: 1, alignItems: 'center', justifyContent: 'center', padding: 24, gap: 12 }}>
        <Txt v="judulLayar" className="text-typography-900" role="heading" style={{ textAlign: 'center' }}>
          Halaman tidak ditemukan
        </Txt>
        <Txt v="badan" className="text-typography-500" style={{ textAlign: 'center', maxWidth: 420 }}>
          Alamat ini tidak dikenal aplikasi. Kembali ke beranda untuk melanjutkan.
        </Txt>
        <View>
          <Button label="Ke beranda" fullWidth={false} suara="aman" onPress={() => router.replace('/' as Href)} />
        </View>
      </View>
    </Screen>
  );
}

export function TidakDitemukan() {
  const path = usePathname();
  const router = useRouter();
  const lurus = rutePerluDiluruskan(path);
  // A link inside the app may still carry its group ("/(app)/products"); the route's name follows it.
  const nama = path.split('/').find((x) => x !== '' && !/^\(.*\)$/.test(x)) ?? '';
  const boleh = useBolehRute(nama);
  const punyaToko = useAuthStore((s) => Boolean(s.storeId));
  const adaIzin = useAuthStore((s) => s.menuLevels !== null);
  useEffect(() => {
    if (lurus) router.replace('/' as Href);
  }, [lurus, router]);
  if (lurus) return null;
  if (punyaToko && !boleh) return <AksesDitolak belumAdaIzin={!adaIzin} />;
  return <TidakDikenal />;
}
