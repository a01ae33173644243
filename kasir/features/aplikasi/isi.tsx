// The deferred part of the pages (muat.tsx): every screen by its route file's name, the frames, the providers
// only the screens need, and the start-up registrations that must run before any of them renders. It arrives
// as one chunk while the splash shows.
import type { ReactNode } from 'react';
import { GestureHandlerRootView } from 'react-native-gesture-handler';
import { ToastProvider } from '@/components/kit';
import { pasangSambunganFrame } from '@/components/frame/sambungan';
import { daftarkanHitungKeranjang } from '@/components/frame/lencana';
import { daftarkanCsAktif, daftarkanTokoStruk } from '@/lib/akses/konteks';
import { useReceiptStore } from '@/features/cetak/useReceiptStore';
import { useLencanaKasir } from '@/features/keranjang/lencana';
import { useCsAktif } from '@/features/cs/kait';
import { StockMoveList } from '@/features/stok/StockMoveList';
import { BingkaiSales } from '@/features/sales/BingkaiSales';
import { BingkaiKasir } from './BingkaiKasir';
import { TidakDitemukan } from './TidakDitemukan';
import * as uji from './isiUji';
import { SalesDimatikan } from '@/components/frame/SalesDimatikan';
import { LayarAbsensiSaya } from '@/features/absensi/LayarAbsensiSaya';
import { LayarKiosk } from '@/features/absensi/LayarKiosk';
import { LayarShift } from '@/features/absensi/LayarShift';
import { LayarTerminalAbsensi } from '@/features/absensi/LayarTerminalAbsensi';
import { LayarPilihToko } from '@/features/akun/LayarPilihToko';
import { LayarProfil } from '@/features/akun/LayarProfil';
import { LayarAnalisisToko } from '@/features/analisis/LayarAnalisisToko';
import { LayarAset } from '@/features/aset/LayarAset';
import { LayarDetailAset } from '@/features/aset/LayarDetailAset';
import { LayarFormAset } from '@/features/aset/LayarFormAset';
import { LayarKategoriAset } from '@/features/aset/LayarKategoriAset';
import { LayarAsistenToko } from '@/features/asisten/LayarAsistenToko';
import { LayarDaftar } from '@/features/auth/LayarDaftar';
import { LayarMasuk } from '@/features/auth/LayarMasuk';
import { LayarPasangTerminal } from '@/features/auth/LayarPasangTerminal';
import { FormBarang } from '@/features/barang/FormBarang';
import { LayarBarang } from '@/features/barang/LayarBarang';
import { LayarPresetBarang } from '@/features/barang/LayarPresetBarang';
import { LayarRefBarang } from '@/features/barang/LayarRefBarang';
import { LayarRiwayatHarga } from '@/features/barang/LayarRiwayatHarga';
import { LayarVariasi } from '@/features/barang/LayarVariasi';
import { Beranda } from '@/features/beranda/Beranda';
import { LayarBiaya } from '@/features/biaya/LayarBiaya';
import { LayarKas } from '@/features/biaya/LayarKas';
import { LayarKomisi } from '@/features/biaya/LayarKomisi';
import { LayarTipeBiaya } from '@/features/biaya/LayarTipeBiaya';
import { LayarBuatToko } from '@/features/buat-toko/LayarBuatToko';
import { PrinterSettingsScreen } from '@/features/cetak/PrinterSettingsScreen';
import { LayarGatewayCs } from '@/features/cs/LayarGatewayCs';
import { LayarChatCs, LayarInboxCs } from '@/features/cs/LayarInboxCs';
import { LayarImpor } from '@/features/impor/LayarImpor';
import { LayarFormInvoice } from '@/features/invoice/LayarFormInvoice';
import { LayarInvoice } from '@/features/invoice/LayarInvoice';
import { LayarSuratJalan } from '@/features/invoice/LayarSuratJalan';
import { LayarKasir } from '@/features/kasir/LayarKasir';
import { LayarKeranjang } from '@/features/keranjang/LayarKeranjang';
import { LayarLabaRugi } from '@/features/laporan/LayarLabaRugi';
import { LayarLaporanTampil } from '@/features/laporan/LayarLaporanTampil';
import { LayarKelolaOrder } from '@/features/layanan/LayarKelolaOrder';
import { LayarKeranjangLayanan } from '@/features/layanan/LayarKeranjangLayanan';
import { LayarLayanan } from '@/features/layanan/LayarLayanan';
import { LayarOrderSaya } from '@/features/layanan/LayarOrderSaya';
import { LayarPresetLayanan } from '@/features/layanan/LayarPresetLayanan';
import { LayarSelesaiOrder } from '@/features/layanan/LayarSelesaiOrder';
import { LayarPasangLayar } from '@/features/layar/LayarPasangLayar';
import { LayarToko } from '@/features/layar/LayarToko';
import { LayarBill } from '@/features/meja/LayarBill';
import { LayarHub } from '@/features/meja/LayarHub';
import { LayarPapan } from '@/features/meja/LayarPapan';
import { LayarPilihItem } from '@/features/meja/LayarPilihItem';
import { LayarPisah } from '@/features/meja/LayarPisah';
import { LayarTagih } from '@/features/meja/LayarTagih';
import { LayarModul } from '@/features/modul/LayarModul';
import { LayarNotifikasi } from '@/features/notifikasi/LayarNotifikasi';
import { LayarFormPelanggan } from '@/features/pelanggan/LayarFormPelanggan';
import { LayarLoyalitas } from '@/features/pelanggan/LayarLoyalitas';
import { LayarPelanggan } from '@/features/pelanggan/LayarPelanggan';
import { LayarPembayaran } from '@/features/pembayaran/LayarPembayaran';
import { LayarPilihResep } from '@/features/pembayaran/LayarPilihResep';
import { LayarFormPembelian } from '@/features/pembelian/LayarFormPembelian';
import { LayarFormSupplier } from '@/features/pembelian/LayarFormSupplier';
import { LayarHutang } from '@/features/pembelian/LayarHutang';
import { LayarPembelian } from '@/features/pembelian/LayarPembelian';
import { LayarSupplier } from '@/features/pembelian/LayarSupplier';
import { LayarTerimaBarang } from '@/features/pembelian/LayarTerimaBarang';
import { LayarBackup } from '@/features/pengaturan/LayarBackup';
import { LayarLaci } from '@/features/pengaturan/LayarLaci';
import { LayarLayanan as LayarLayanan_pengaturan } from '@/features/pengaturan/LayarLayanan';
import { LayarLayananJasa } from '@/features/pengaturan/LayarLayananJasa';
import { LayarLayananMeja } from '@/features/pengaturan/LayarLayananMeja';
import { LayarLayananSales } from '@/features/pengaturan/LayarLayananSales';
import { LayarLoyalitas as LayarLoyalitas_pengaturan } from '@/features/pengaturan/LayarLoyalitas';
import { LayarPembayaran as LayarPembayaran_pengaturan } from '@/features/pengaturan/LayarPembayaran';
import { LayarPengaturan } from '@/features/pengaturan/LayarPengaturan';
import { LayarPengaturanUmum } from '@/features/pengaturan/LayarPengaturanUmum';
import { LayarPerangkat } from '@/features/pengaturan/LayarPerangkat';
import { LayarPengenalan } from '@/features/pengenalan/LayarPengenalan';
import { LayarDetailLayanan } from '@/features/riwayat/LayarDetailLayanan';
import { LayarDetailTransaksi } from '@/features/riwayat/LayarDetailTransaksi';
import { LayarRiwayat } from '@/features/riwayat/LayarRiwayat';
import { LayarAkunSales } from '@/features/sales/LayarAkunSales';
import { LayarBayarSales } from '@/features/sales/LayarBayarSales';
import { LayarBerandaSales } from '@/features/sales/LayarBerandaSales';
import { LayarDetailSales } from '@/features/sales/LayarDetailSales';
import { LayarJualSales } from '@/features/sales/LayarJualSales';
import { LayarLaporanSales } from '@/features/sales/LayarLaporanSales';
import { LayarPengeluaranSales } from '@/features/sales/LayarPengeluaranSales';
import { LayarReturSales } from '@/features/sales/LayarReturSales';
import { LayarRiwayatSales } from '@/features/sales/LayarRiwayatSales';
import { LayarStokSales } from '@/features/sales/LayarStokSales';
import { LayarAbc } from '@/features/stok/AnalisisAbc';
import { LayarBelanja } from '@/features/stok/DaftarBelanja';
import { FormStokKeluar, FormStokMasuk } from '@/features/stok/FormStok';
import { LayarKedaluwarsa, LayarStokAdmin } from '@/features/stok/PantauStok';
import { DaftarPenyesuaian, FormPenyesuaian } from '@/features/stok/Penyesuaian';
import { LayarUkurSuara } from '@/features/suara/LayarUkurSuara';
import { LayarFormPengguna } from '@/features/tim/LayarFormPengguna';
import { LayarJabatan } from '@/features/tim/LayarJabatan';
import { LayarLevelJabatan } from '@/features/tim/LayarLevelJabatan';
import { LayarPengguna } from '@/features/tim/LayarPengguna';
import { LayarTugas } from '@/features/tugas/LayarTugas';

export { UjiAkar } from './UjiAkar';

pasangSambunganFrame();
// The data layer and the frame read the receipt profile and the cart through these, never importing a feature.
daftarkanTokoStruk(useReceiptStore);
daftarkanHitungKeranjang(useLencanaKasir);
daftarkanCsAktif(useCsAktif);

/** What every screen runs inside: the gesture root and the toast. */
export function PenyediaAplikasi({ children }: { children: ReactNode }) {
  return (
    <GestureHandlerRootView style={{ flex: 1 }}>
      <ToastProvider>{children}</ToastProvider>
    </GestureHandlerRootView>
  );
}

function StokMasuk() {
  return <StockMoveList arah="MASUK" />;
}

function StokKeluar() {
  return <StockMoveList arah="KELUAR" />;
}

// Empty in a release build (see isiUji.tsx).
const LAYAR_UJI: Partial<typeof uji.LAYAR_UJI> = uji.LAYAR_UJI ?? {};

export const LAYAR = {
  ...LAYAR_UJI,
  '+not-found': TidakDitemukan,
  '(app)/_layout': BingkaiKasir,
  '(app)/stock-in': StokMasuk,
  '(app)/stock-out': StokKeluar,
  '(sales)/_layout': BingkaiSales,
  '(absensi)/index': LayarKiosk,
  '(app)/abc': LayarAbc,
  '(app)/asset-categories': LayarKategoriAset,
  '(app)/asset-detail': LayarDetailAset,
  '(app)/asset-form': LayarFormAset,
  '(app)/assets': LayarAset,
  '(app)/attendance': LayarAbsensiSaya,
  '(app)/attendance-terminals': LayarTerminalAbsensi,
  '(app)/cart': LayarKeranjang,
  '(app)/create-store': LayarBuatToko,
  '(app)/cs-chat': LayarChatCs,
  '(app)/cs-inbox': LayarInboxCs,
  '(app)/customer-form': LayarFormPelanggan,
  '(app)/customer-loyalty': LayarLoyalitas,
  '(app)/customers': LayarPelanggan,
  '(app)/debts': LayarHutang,
  '(app)/expense-types': LayarTipeBiaya,
  '(app)/expenses': LayarBiaya,
  '(app)/history': LayarRiwayat,
  '(app)/impor-barang': LayarImpor,
  '(app)/index': Beranda,
  '(app)/invoice-form': LayarFormInvoice,
  '(app)/invoice-surat': LayarSuratJalan,
  '(app)/invoices': LayarInvoice,
  '(app)/kas': LayarKas,
  '(app)/kasir': LayarKasir,
  '(app)/komisi': LayarKomisi,
  '(app)/layanan': LayarLayanan,
  '(app)/layanan-cart': LayarKeranjangLayanan,
  '(app)/layanan-detail': LayarDetailLayanan,
  '(app)/layanan-preset': LayarPresetLayanan,
  '(app)/meja': LayarPapan,
  '(app)/meja-bill': LayarBill,
  '(app)/meja-hub': LayarHub,
  '(app)/meja-pilih-item': LayarPilihItem,
  '(app)/meja-split': LayarPisah,
  '(app)/meja-tagih': LayarTagih,
  '(app)/module': LayarModul,
  '(app)/notifications': LayarNotifikasi,
  '(app)/order-manage': LayarKelolaOrder,
  '(app)/order-selesai': LayarSelesaiOrder,
  '(app)/payment': LayarPembayaran,
  '(app)/preset-barang': LayarPresetBarang,
  '(app)/price-history': LayarRiwayatHarga,
  '(app)/printer-settings': PrinterSettingsScreen,
  '(app)/product-form': FormBarang,
  '(app)/product-refs': LayarRefBarang,
  '(app)/products': LayarBarang,
  '(app)/profile': LayarProfil,
  '(app)/purchase-form': LayarFormPembelian,
  '(app)/purchase-receive': LayarTerimaBarang,
  '(app)/purchases': LayarPembelian,
  '(app)/report-view': LayarLaporanTampil,
  '(app)/reports': LayarLabaRugi,
  '(app)/resep-pilih': LayarPilihResep,
  '(app)/role-form': LayarLevelJabatan,
  '(app)/roles': LayarJabatan,
  '(app)/settings': LayarPengaturan,
  '(app)/settings-assistant': LayarAsistenToko,
  '(app)/settings-backup': LayarBackup,
  '(app)/settings-cs-whatsapp': LayarGatewayCs,
  '(app)/settings-devices': LayarPerangkat,
  '(app)/settings-general': LayarPengaturanUmum,
  '(app)/settings-laci': LayarLaci,
  '(app)/settings-layanan': LayarLayanan_pengaturan,
  '(app)/settings-layanan-jasa': LayarLayananJasa,
  '(app)/settings-layanan-meja': LayarLayananMeja,
  '(app)/settings-layanan-sales': LayarLayananSales,
  '(app)/settings-loyalitas': LayarLoyalitas_pengaturan,
  '(app)/settings-payment': LayarPembayaran_pengaturan,
  '(app)/shifts': LayarShift,
  '(app)/shopping-list': LayarBelanja,
  '(app)/stock-adjustment': DaftarPenyesuaian,
  '(app)/stock-adjustment-form': FormPenyesuaian,
  '(app)/stock-admin': LayarStokAdmin,
  '(app)/stock-expiring': LayarKedaluwarsa,
  '(app)/stock-in-form': FormStokMasuk,
  '(app)/stock-out-form': FormStokKeluar,
  '(app)/store-analysis': LayarAnalisisToko,
  '(app)/store-select': LayarPilihToko,
  '(app)/suara-ukur': LayarUkurSuara,
  '(app)/supplier-form': LayarFormSupplier,
  '(app)/suppliers': LayarSupplier,
  '(app)/talent-orders': LayarOrderSaya,
  '(app)/tasks': LayarTugas,
  '(app)/transaction-detail': LayarDetailTransaksi,
  '(app)/user-form': LayarFormPengguna,
  '(app)/users': LayarPengguna,
  '(app)/variasi': LayarVariasi,
  '(auth)/layar-pair': LayarPasangLayar,
  '(auth)/login': LayarMasuk,
  '(auth)/register': LayarDaftar,
  '(auth)/terminal-pair': LayarPasangTerminal,
  '(layar)/index': LayarToko,
  '(sales)/account': LayarAkunSales,
  '(sales)/expenses': LayarPengeluaranSales,
  '(sales)/index': LayarBerandaSales,
  '(sales)/payment': LayarBayarSales,
  '(sales)/printer-settings': PrinterSettingsScreen,
  '(sales)/products': LayarStokSales,
  '(sales)/reports': LayarLaporanSales,
  '(sales)/return': LayarReturSales,
  '(sales)/sell': LayarJualSales,
  '(sales)/transaction-detail': LayarDetailSales,
  '(sales)/transactions': LayarRiwayatSales,
  'onboarding': LayarPengenalan,
  'sales-dimatikan': SalesDimatikan,
};
