// Pairing this device as a store display with the one-time code the owner issued.
import { useRouter } from 'expo-router';
import { FormKodePasang } from '@/features/auth/FormKodePasang';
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
  return (
    <FormKodePasang
      judul="Layar Toko"
      subjudul="Jadikan TV box/tablet ini layar promo & daftar harga untuk pelanggan."
      petunjuk={
        'Minta pemilik/admin toko membuka Tools → Layar Toko → Pasang Layar. Kode berlaku 15 menit dan hanya bisa dipakai sekali. Selama mode ini ' +
        'aktif, perangkat hanya menayangkan slide toko.'
      }
      pasangkan={pasangkan}
      pesanGagal={pesanGagalPasangLayar}
      onKembali={() => router.replace('/(auth)/login')}
      testID="layar-pasang-layar"
      idKode="pasang-layar-kode"
      idKirim="pasang-layar-kirim"
    />
  );
}
