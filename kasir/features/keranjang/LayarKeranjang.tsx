// The cart as a screen of its own, for windows too narrow for the cashier's cart panel.
import { useRouter } from 'expo-router';
import { useKeadaanPeta, useToast } from '@/components/kit';
import { useAuthStore } from '@/lib/auth';
import { useReceiptStore } from '@/features/cetak/useReceiptStore';
import { useAksiSuara } from '@/features/kasir/aksiSuara';
import { useHakJual } from '@/features/kasir/hak';
import { IkonKeranjang, IkonKeranjangDuo } from '@/features/kasir/ikon';
import { pesanDihapus } from '@/features/kasir/logika';
import { CartModeSwitch, CartShell, useCartSummaryRows } from './CartShell';
import { CartPane } from './CartPane';
import { useCartStore } from './useCartStore';

export function LayarKeranjang() {
  const router = useRouter();
  const toast = useToast();
  const hak = useHakJual();
  const profil = useReceiptStore();
  const jumlah = useCartStore((s) => s.items.length);
  const total = useCartStore((s) => s.totals().grandTotal);
  const rows = useCartSummaryRows();
  const bayar = () => {
    if (useCartStore.getState().items.length && hak.checkout) router.push('/(app)/payment');
  };

  useKeadaanPeta('keranjang', jumlah);
  useAksiSuara('cart', [
    { kunci: 'bayar', label: 'Lanjut ke Pembayaran', frasa: ['bayar', 'lanjut ke pembayaran', 'lanjut bayar', 'selesaikan'], butuh: 'keranjang', jalankan: bayar },
    {
      kunci: 'hapus-terakhir',
      label: 'Hapus baris terakhir',
      frasa: ['hapus baris terakhir', 'hapus item terakhir', 'batalkan barang terakhir'],
      merusak: true,
      jalankan: () => {
        const s = useCartStore.getState();
        const l = s.items[s.items.length - 1];
        if (!l) return;
        s.removeItem(l);
        toast.show(pesanDihapus(l.nama), 'info');
      },
    },
    {
      kunci: 'qty-terakhir',
      label: 'Ubah jumlah baris terakhir',
      frasa: ['ubah baris terakhir jadi', 'baris terakhir jadi', 'ubah jumlah jadi', 'jumlahnya jadi'],
      angka: true,
      jalankan: (n) => {
        const s = useCartStore.getState();
        const l = s.items[s.items.length - 1];
        if (l && n && n > 0) s.updateQty(l, Math.round(n) * l.skala);
      },
    },
    {
      kunci: 'kosongkan',
      label: 'Kosongkan keranjang',
      frasa: ['kosongkan keranjang', 'hapus semua', 'batalkan transaksi'],
      merusak: true,
      butuh: 'keranjang',
      jalankan: () => useCartStore.getState().clearCart(),
    },
  ]);

  return (
    <CartShell
      testID="layar-keranjang"
      title="Keranjang"
      icon={IkonKeranjang}
      subtitle={`${jumlah} item · Transaksi`}
      headerRight={<CartModeSwitch aktif="barang" />}
      itemCount={jumlah}
      kosong={{ icon: IkonKeranjangDuo, title: 'Keranjang kosong', actionLabel: 'Kembali ke Kasir', onAction: () => (router.canGoBack() ? router.back() : router.replace('/(app)/kasir')) }}
      summaryRows={rows}
      total={total}
      action={{
        testID: 'lanjut-bayar',
        label: hak.checkout ? 'Lanjut ke Pembayaran' : 'Tidak Berwenang Menerima Bayar',
        disabled: !hak.checkout,
        onPress: bayar,
      }}
    >
      <CartPane pajakToko={profil.pajakPersen} layananMejaMode={profil.layananMejaMode} />
    </CartShell>
  );
}
