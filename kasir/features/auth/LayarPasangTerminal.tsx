// Pairing this device as the store's attendance terminal with the one-time code the owner issued.
import { useState } from 'react';
import { View } from 'react-native';
import { useRouter } from 'expo-router';
import { Button, Txt } from '@/components/ui';
import { LayarPeta } from '@/components/peta/kait';
import { useTerminalStore } from '@/features/absensi/useTerminalStore';
import { AuthShell } from './AuthShell';
import { AuthInput } from './AuthInput';
import { BarisTautan } from './bagian';
import { bolehPasang, kodePasang, pesanGagalPasang } from './aturan';
import { IkonKodePasang } from './ikon';

export function LayarPasangTerminal() {
  const router = useRouter();
  const pasangkan = useTerminalStore((s) => s.pasangkan);
  const [kode, setKode] = useState('');
  const [sibuk, setSibuk] = useState(false);
  const [galat, setGalat] = useState<string | null>(null);
  const boleh = bolehPasang(kode, sibuk);

  const pasang = async () => {
    if (!boleh) return;
    setSibuk(true);
    setGalat(null);
    try {
      await pasangkan(kode);
    } catch (e) {
      setGalat(pesanGagalPasang(e));
    } finally {
      setSibuk(false);
    }
  };

  return (
    <LayarPeta nama="Terminal absensi">
      <AuthShell
        testID="layar-pasang-terminal"
        title="Terminal absensi"
        subtitle="Jadikan HP/tablet ini tempat karyawan absen masuk & pulang di toko — tanpa memasang aplikasi di HP mereka."
        error={galat}
        onDismissError={() => setGalat(null)}
        footer={
          <BarisTautan
            teks=""
            tautan="Kembali ke layar masuk"
            onPress={() => (router.canGoBack() ? router.back() : router.replace('/(auth)/login'))}
          />
        }
      >
        <AuthInput
          label="Kode pemasangan"
          icon={IkonKodePasang}
          value={kode}
          onChangeText={(t) => setKode(kodePasang(t))}
          keyboardType="number-pad"
          maxLength={6}
          placeholder="6 digit"
          autoFocus
          editable={!sibuk}
          onSubmitEditing={() => void pasang()}
          style={kode ? { fontSize: 20, letterSpacing: 6, fontFamily: 'JetBrainsMono_600SemiBold' } : { fontSize: 16 }}
          testID="pasang-kode"
        />
        <Button label="Pasangkan" onPress={() => void pasang()} disabled={!boleh} loading={sibuk} testID="pasang-kirim" />
        <View className="rounded-xl bg-background-50" style={{ padding: 12, marginTop: 16 }}>
          <Txt v="sekunder">
            Minta pemilik/admin toko membuka Manajemen Shift → Terminal Absensi → Tambah terminal. Kode berlaku 10 menit dan hanya bisa dipakai
            sekali. Selama mode ini aktif, perangkat hanya bisa dipakai untuk absensi.
          </Txt>
        </View>
      </AuthShell>
    </LayarPeta>
  );
}
