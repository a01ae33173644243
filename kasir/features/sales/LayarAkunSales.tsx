// The salesman's account: who he is, his menu, the switch to the cashier mode and signing out.
import { useState } from 'react';
import { View } from 'react-native';
import { useRouter, type Href } from 'expo-router';
import { Button, Card, ConfirmSheet, NavRow, Screen, SectionLabel, Txt } from '@/components/kit';
import { useAuthStore } from '@/lib/auth';
import { modeTersedia, useAksesPenuh, useModeStore } from '@/lib/akses';

export function LayarAkunSales() {
  const router = useRouter();
  const user = useAuthStore((s) => s.user);
  const toko = useAuthStore((s) => s.storeName);
  const akses = useAksesPenuh();
  const cap = useModeStore((s) => s.capabilities);
  const [tanya, setTanya] = useState(false);
  const nama = user?.name || 'Sales';
  const bisaDua = modeTersedia(akses, cap).length > 1;

  const keluar = async () => {
    setTanya(false);
    await useAuthStore.getState().signOut();
    useModeStore.getState().reset();
    router.replace('/(auth)/login' as Href);
  };
  return (
    <Screen testID="layar-sales-akun" header={{ title: 'Akun', subtitle: toko || 'Sales Force' }} readable contentStyle={{ padding: 16, gap: 12 }}>
      <Card style={{ gap: 2 }}>
        <Txt v="judulBagian">{nama}</Txt>
        <Txt v="sekunder">{`Sales · ${user?.id ?? '-'}`}</Txt>
      </Card>
      <SectionLabel>Menu</SectionLabel>
      <Card style={{ paddingVertical: 4 }}>
        <NavRow title="Pengeluaran Operasional" dalamGrup onPress={() => router.push('/(sales)/expenses' as Href)} />
        <NavRow title="Laporan" dalamGrup onPress={() => router.push('/(sales)/reports' as Href)} />
        <NavRow title="Pengaturan Printer" dalamGrup onPress={() => router.push('/(sales)/printer-settings' as Href)} />
      </Card>
      {bisaDua ? (
        <>
          <SectionLabel>Mode Aplikasi</SectionLabel>
          <Card style={{ paddingVertical: 4 }}>
            <NavRow
              title="Beralih ke Mode Kasir"
              description="Akun Anda berhak memakai kedua mode"
              dalamGrup
              onPress={() => {
                useModeStore.getState().switchMode('KASIR');
                router.replace('/(app)/' as Href);
              }}
            />
          </Card>
        </>
      ) : null}
      <View style={{ marginTop: 8 }}>
        <Button testID="sales-keluar" label="Keluar" variant="danger" onPress={() => setTanya(true)} />
      </View>
      <ConfirmSheet
        visible={tanya}
        onClose={() => setTanya(false)}
        onConfirm={() => void keluar()}
        title="Keluar dari akun?"
        message="Penjualan yang belum tersinkron tetap tersimpan di perangkat dan akan dikirim setelah Anda masuk lagi."
        confirmLabel="Keluar"
        destructive
      />
    </Screen>
  );
}
