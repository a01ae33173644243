// Pairing this device as a store display with the one-time code the owner issued.
import { useState } from 'react';
import { View } from 'react-native';
import { useRouter } from 'expo-router';
import { Button, Txt } from '@/components/ui';
import { LayarPeta } from '@/components/peta/kait';
import { AuthShell } from '@/features/auth/AuthShell';
import { AuthInput } from '@/features/auth/AuthInput';
import { BarisTautan } from '@/features/auth/bagian';
import { bolehPasang, kodePasang } from '@/features/auth/aturan';
import { IkonKodePasang } from '@/features/auth/ikon';
import { adalahApiError, adalahNetworkError } from '@/lib/api';
import { useLayarStore } from './useLayarStore';

export function pesanGagalPasangLayar(e: unknown): string {
  if (adalahNetworkError(e)) return 'Perangkat tidak tersambung ke server. Periksa Wi-Fi/kuota lalu coba lagi.';
  if (adalahApiError(e) && (e as Error).message) return (e as Error).message;
  return 'Gagal memasangkan layar.';
}

export function LayarPasangLayar() {
  const router = useRouter();
  const pasangkan = useLayarStore((s) => s.pasangkan);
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
      setGalat(pesanGagalPasangLayar(e));
    } finally {
      setSibuk(false);
    }
  };

  return (
    <LayarPeta nama="Layar Toko">
      <AuthShell
        testID="layar-pasang-layar"
        title="Layar Toko"
        subtitle="Jadikan TV box/tablet ini layar promo & daftar harga untuk pelanggan."
        error={galat}
        onDismissError={() => setGalat(null)}
        footer={<BarisTautan teks="" tautan="Kembali ke layar masuk" onPress={() => router.replace('/(auth)/login')} />}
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
          testID="pasang-layar-kode"
        />
        <Button label="Pasangkan" onPress={() => void pasang()} disabled={!boleh} loading={sibuk} testID="pasang-layar-kirim" />
        <View className="rounded-xl bg-background-50" style={{ padding: 12, marginTop: 16 }}>
          <Txt v="sekunder">
            Minta pemilik/admin toko membuka Tools → Layar Toko → Pasang Layar. Kode berlaku 15 menit dan hanya bisa dipakai sekali. Selama mode ini
            aktif, perangkat hanya menayangkan slide toko.
          </Txt>
        </View>
      </AuthShell>
    </LayarPeta>
  );
}
