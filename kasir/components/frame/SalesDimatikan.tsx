// Shown while the owner has switched field sales off for this account: the page root keeps the user here
// (store selection aside) until the capabilities say otherwise.
import { useState } from 'react';
import { View } from 'react-native';
import { useRouter, type Href } from 'expo-router';
import { Button, EmptyState, Screen } from '@/components/kit';
import { useAuthStore } from '@/lib/auth';
import { useModeStore } from '@/lib/akses';
import { UsersGroupRoundedIcon } from '@solar-icons/react-native/bold-duotone/users-group-rounded';
import type { IkonKomponen } from '@/components/ikon';

export function SalesDimatikan() {
  const router = useRouter();
  const namaToko = useAuthStore((s) => s.storeName);
  const [cek, setCek] = useState(false);

  const cekLagi = async () => {
    setCek(true);
    try {
      await useModeStore.getState().load();
    } finally {
      setCek(false);
    }
  };
  const keluar = async () => {
    await useAuthStore.getState().signOut();
    useModeStore.getState().reset();
    router.replace('/(auth)/login' as Href);
  };

  return (
    <Screen testID="layar-sales-dimatikan" readable header={{ title: 'Layanan Sales', subtitle: namaToko ?? undefined, info: false }}>
      <View style={{ padding: 16, gap: 12 }}>
        <EmptyState
          icon={UsersGroupRoundedIcon as IkonKomponen}
          title="Layanan Sales dimatikan"
          description="Pemilik toko mematikan Layanan Sales, jadi akun Anda belum bisa dipakai di toko ini. Hubungi pemilik toko untuk menyalakannya kembali."
        />
        <View style={{ gap: 8, width: '100%', maxWidth: 420, alignSelf: 'center' }}>
          <Button label="Cek lagi" variant="outline" loading={cek} onPress={() => void cekLagi()} suara="aman" />
          <Button label="Ganti toko" variant="outline" onPress={() => router.replace('/(app)/store-select' as Href)} suara="aman" />
          <Button label="Keluar" variant="ghost" onPress={() => void keluar()} suara="aman" />
        </View>
      </View>
    </Screen>
  );
}
