// Pairing this device as the store's attendance terminal with the one-time code the owner issued.
import { useRouter } from 'expo-router';
import { useTerminalStore } from '@/features/absensi/useTerminalStore';
import { FormKodePasang } from './FormKodePasang';
import { pesanGagalPasang } from './aturan';

export function LayarPasangTerminal() {
  const router = useRouter();
  const pasangkan = useTerminalStore((s) => s.pasangkan);
  return (
    <FormKodePasang
      judul="Terminal absensi"
      subjudul="Jadikan HP/tablet ini tempat karyawan absen masuk & pulang di toko — tanpa memasang aplikasi di HP mereka."
      petunjuk={
        'Minta pemilik/admin toko membuka Manajemen Shift → Terminal Absensi → Tambah terminal. Kode berlaku 10 menit dan hanya bisa dipakai ' +
        'sekali. Selama mode ini aktif, perangkat hanya bisa dipakai untuk absensi.'
      }
      pasangkan={pasangkan}
      pesanGagal={pesanGagalPasang}
      onKembali={() => (router.canGoBack() ? router.back() : router.replace('/(auth)/login'))}
      testID="layar-pasang-terminal"
      idKode="pasang-kode"
      idKirim="pasang-kirim"
    />
  );
}
