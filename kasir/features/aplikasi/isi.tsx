// The deferred part of the pages (muat.tsx): every screen by its route file's name, the frames, the providers
// only the screens need, and the start-up registrations that must run before any of them renders. It arrives
// as one chunk while the splash shows. A screen's own code runs when the screen first renders (each entry
// requires its module then), so the chunk's arrival runs only the registrations and the stores that register
// themselves as they load (carts, the assistant, the catalogue's options).
import { useState, type ComponentType, type ReactNode } from 'react';
import { GestureHandlerRootView } from 'react-native-gesture-handler';
import { ToastProvider } from '@/components/ui/Toast';
import { pasangSambunganFrame } from '@/components/frame/sambungan';
import { daftarkanHitungKeranjang } from '@/components/frame/lencana';
import { daftarkanCsAktif, daftarkanTokoStruk } from '@/lib/akses/konteks';
import { useReceiptStore } from '@/features/cetak/useReceiptStore';
import { useLencanaKasir } from '@/features/keranjang/lencana';
import { useCsAktif } from '@/features/cs/kait';
// Stores that register a reset step, a session listener or the catalogue's receiver as they load.
import '@/features/keranjang/useCartStore';
import '@/features/keranjang/useOpsiStore';
import '@/features/layanan/useServiceCartStore';
import '@/features/sales/useSalesCartStore';
import '@/features/asisten/useAsistenStore';
import { ujiAktif } from '@/components/frame/boot';
import * as uji from './isiUji';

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

/** The root's test hooks (UjiAkar.tsx), loaded only on a page with the test flag. */
export function UjiAkar() {
  const [aktif] = useState(ujiAktif);
  if (!aktif) return null;
  const { UjiAkar: Kait } = require('./UjiAkar') as typeof import('./UjiAkar');
  return <Kait />;
}

type Layar = () => ComponentType<Record<string, unknown>>;

function StokMasuk() {
  const { StockMoveList } = require('@/features/stok/StockMoveList') as typeof import('@/features/stok/StockMoveList');
  return <StockMoveList arah="MASUK" />;
}

function StokKeluar() {
  const { StockMoveList } = require('@/features/stok/StockMoveList') as typeof import('@/features/stok/StockMoveList');
  return <StockMoveList arah="KELUAR" />;
}

// Empty in a release build (see isiUji.tsx).
const LAYAR_UJI: Partial<Record<keyof typeof uji.LAYAR_UJI, Layar>> = uji.LAYAR_UJI ?? {};

export const LAYAR = {
  ...LAYAR_UJI,
  '(app)/stock-in': () => StokMasuk,
  '(app)/stock-out': () => StokKeluar,
  '(absensi)/index': () => (require('@/features/absensi/LayarKiosk') as typeof import('@/features/absensi/LayarKiosk')).LayarKiosk,
  '(app)/_layout': () => (require('@/features/aplikasi/BingkaiKasir') as typeof import('@/features/aplikasi/BingkaiKasir')).BingkaiKasir,
  '(app)/abc': () => (require('@/features/stok/AnalisisAbc') as typeof import('@/features/stok/AnalisisAbc')).LayarAbc,
  '(app)/asset-categories': () => (require('@/features/aset/LayarKategoriAset') as typeof import('@/features/aset/LayarKategoriAset')).LayarKategoriAset,
  '(app)/asset-detail': () => (require('@/features/aset/LayarDetailAset') as typeof import('@/features/aset/LayarDetailAset')).LayarDetailAset,
  '(app)/asset-form': () => (require('@/features/aset/LayarFormAset') as typeof import('@/features/aset/LayarFormAset')).LayarFormAset,
  '(app)/assets': () => (require('@/features/aset/LayarAset') as typeof import('@/features/aset/LayarAset')).LayarAset,
  '(app)/attendance': () => (require('@/features/absensi/LayarAbsensiSaya') as typeof import('@/features/absensi/LayarAbsensiSaya')).LayarAbsensiSaya,
  '(app)/attendance-terminals': () => (require('@/features/absensi/LayarTerminalAbsensi') as typeof import('@/features/absensi/LayarTerminalAbsensi')).LayarTerminalAbsensi,
  '(app)/cart': () => (require('@/features/keranjang/LayarKeranjang') as typeof import('@/features/keranjang/LayarKeranjang')).LayarKeranjang,
  '(app)/create-store': () => (require('@/features/buat-toko/LayarBuatToko') as typeof import('@/features/buat-toko/LayarBuatToko')).LayarBuatToko,
  '(app)/cs-chat': () => (require('@/features/cs/LayarInboxCs') as typeof import('@/features/cs/LayarInboxCs')).LayarChatCs,
  '(app)/cs-inbox': () => (require('@/features/cs/LayarInboxCs') as typeof import('@/features/cs/LayarInboxCs')).LayarInboxCs,
  '(app)/customer-form': () => (require('@/features/pelanggan/LayarFormPelanggan') as typeof import('@/features/pelanggan/LayarFormPelanggan')).LayarFormPelanggan,
  '(app)/customer-loyalty': () => (require('@/features/pelanggan/LayarLoyalitas') as typeof import('@/features/pelanggan/LayarLoyalitas')).LayarLoyalitas,
  '(app)/customers': () => (require('@/features/pelanggan/LayarPelanggan') as typeof import('@/features/pelanggan/LayarPelanggan')).LayarPelanggan,
  '(app)/debts': () => (require('@/features/pembelian/LayarHutang') as typeof import('@/features/pembelian/LayarHutang')).LayarHutang,
  '(app)/expense-types': () => (require('@/features/biaya/LayarTipeBiaya') as typeof import('@/features/biaya/LayarTipeBiaya')).LayarTipeBiaya,
  '(app)/expenses': () => (require('@/features/biaya/LayarBiaya') as typeof import('@/features/biaya/LayarBiaya')).LayarBiaya,
  '(app)/history': () => (require('@/features/riwayat/LayarRiwayat') as typeof import('@/features/riwayat/LayarRiwayat')).LayarRiwayat,
  '(app)/impor-barang': () => (require('@/features/impor/LayarImpor') as typeof import('@/features/impor/LayarImpor')).LayarImpor,
  '(app)/index': () => (require('@/features/beranda/Beranda') as typeof import('@/features/beranda/Beranda')).Beranda,
  '(app)/invoice-form': () => (require('@/features/invoice/LayarFormInvoice') as typeof import('@/features/invoice/LayarFormInvoice')).LayarFormInvoice,
  '(app)/invoice-surat': () => (require('@/features/invoice/LayarSuratJalan') as typeof import('@/features/invoice/LayarSuratJalan')).LayarSuratJalan,
  '(app)/invoices': () => (require('@/features/invoice/LayarInvoice') as typeof import('@/features/invoice/LayarInvoice')).LayarInvoice,
  '(app)/kas': () => (require('@/features/biaya/LayarKas') as typeof import('@/features/biaya/LayarKas')).LayarKas,
  '(app)/kasir': () => (require('@/features/kasir/LayarKasir') as typeof import('@/features/kasir/LayarKasir')).LayarKasir,
  '(app)/komisi': () => (require('@/features/biaya/LayarKomisi') as typeof import('@/features/biaya/LayarKomisi')).LayarKomisi,
  '(app)/layanan': () => (require('@/features/layanan/LayarLayanan') as typeof import('@/features/layanan/LayarLayanan')).LayarLayanan,
  '(app)/layanan-cart': () => (require('@/features/layanan/LayarKeranjangLayanan') as typeof import('@/features/layanan/LayarKeranjangLayanan')).LayarKeranjangLayanan,
  '(app)/layanan-detail': () => (require('@/features/riwayat/LayarDetailLayanan') as typeof import('@/features/riwayat/LayarDetailLayanan')).LayarDetailLayanan,
  '(app)/layanan-preset': () => (require('@/features/layanan/LayarPresetLayanan') as typeof import('@/features/layanan/LayarPresetLayanan')).LayarPresetLayanan,
  '(app)/meja': () => (require('@/features/meja/LayarPapan') as typeof import('@/features/meja/LayarPapan')).LayarPapan,
  '(app)/meja-bill': () => (require('@/features/meja/LayarBill') as typeof import('@/features/meja/LayarBill')).LayarBill,
  '(app)/meja-hub': () => (require('@/features/meja/LayarHub') as typeof import('@/features/meja/LayarHub')).LayarHub,
  '(app)/meja-pilih-item': () => (require('@/features/meja/LayarPilihItem') as typeof import('@/features/meja/LayarPilihItem')).LayarPilihItem,
  '(app)/meja-split': () => (require('@/features/meja/LayarPisah') as typeof import('@/features/meja/LayarPisah')).LayarPisah,
  '(app)/meja-tagih': () => (require('@/features/meja/LayarTagih') as typeof import('@/features/meja/LayarTagih')).LayarTagih,
  '(app)/module': () => (require('@/features/modul/LayarModul') as typeof import('@/features/modul/LayarModul')).LayarModul,
  '(app)/notifications': () => (require('@/features/notifikasi/LayarNotifikasi') as typeof import('@/features/notifikasi/LayarNotifikasi')).LayarNotifikasi,
  '(app)/order-manage': () => (require('@/features/layanan/LayarKelolaOrder') as typeof import('@/features/layanan/LayarKelolaOrder')).LayarKelolaOrder,
  '(app)/order-selesai': () => (require('@/features/layanan/LayarSelesaiOrder') as typeof import('@/features/layanan/LayarSelesaiOrder')).LayarSelesaiOrder,
  '(app)/payment': () => (require('@/features/pembayaran/LayarPembayaran') as typeof import('@/features/pembayaran/LayarPembayaran')).LayarPembayaran,
  '(app)/preset-barang': () => (require('@/features/barang/LayarPresetBarang') as typeof import('@/features/barang/LayarPresetBarang')).LayarPresetBarang,
  '(app)/price-history': () => (require('@/features/barang/LayarRiwayatHarga') as typeof import('@/features/barang/LayarRiwayatHarga')).LayarRiwayatHarga,
  '(app)/printer-settings': () => (require('@/features/cetak/PrinterSettingsScreen') as typeof import('@/features/cetak/PrinterSettingsScreen')).PrinterSettingsScreen,
  '(app)/product-form': () => (require('@/features/barang/FormBarang') as typeof import('@/features/barang/FormBarang')).FormBarang,
  '(app)/product-refs': () => (require('@/features/barang/LayarRefBarang') as typeof import('@/features/barang/LayarRefBarang')).LayarRefBarang,
  '(app)/products': () => (require('@/features/barang/LayarBarang') as typeof import('@/features/barang/LayarBarang')).LayarBarang,
  '(app)/profile': () => (require('@/features/akun/LayarProfil') as typeof import('@/features/akun/LayarProfil')).LayarProfil,
  '(app)/purchase-form': () => (require('@/features/pembelian/LayarFormPembelian') as typeof import('@/features/pembelian/LayarFormPembelian')).LayarFormPembelian,
  '(app)/purchase-receive': () => (require('@/features/pembelian/LayarTerimaBarang') as typeof import('@/features/pembelian/LayarTerimaBarang')).LayarTerimaBarang,
  '(app)/purchases': () => (require('@/features/pembelian/LayarPembelian') as typeof import('@/features/pembelian/LayarPembelian')).LayarPembelian,
  '(app)/report-view': () => (require('@/features/laporan/LayarLaporanTampil') as typeof import('@/features/laporan/LayarLaporanTampil')).LayarLaporanTampil,
  '(app)/reports': () => (require('@/features/laporan/LayarLabaRugi') as typeof import('@/features/laporan/LayarLabaRugi')).LayarLabaRugi,
  '(app)/resep-pilih': () => (require('@/features/pembayaran/LayarPilihResep') as typeof import('@/features/pembayaran/LayarPilihResep')).LayarPilihResep,
  '(app)/role-form': () => (require('@/features/tim/LayarLevelJabatan') as typeof import('@/features/tim/LayarLevelJabatan')).LayarLevelJabatan,
  '(app)/roles': () => (require('@/features/tim/LayarJabatan') as typeof import('@/features/tim/LayarJabatan')).LayarJabatan,
  '(app)/settings': () => (require('@/features/pengaturan/LayarPengaturan') as typeof import('@/features/pengaturan/LayarPengaturan')).LayarPengaturan,
  '(app)/settings-assistant': () => (require('@/features/asisten/LayarAsistenToko') as typeof import('@/features/asisten/LayarAsistenToko')).LayarAsistenToko,
  '(app)/settings-backup': () => (require('@/features/pengaturan/LayarBackup') as typeof import('@/features/pengaturan/LayarBackup')).LayarBackup,
  '(app)/settings-cs-whatsapp': () => (require('@/features/cs/LayarGatewayCs') as typeof import('@/features/cs/LayarGatewayCs')).LayarGatewayCs,
  '(app)/settings-devices': () => (require('@/features/pengaturan/LayarPerangkat') as typeof import('@/features/pengaturan/LayarPerangkat')).LayarPerangkat,
  '(app)/settings-general': () => (require('@/features/pengaturan/LayarPengaturanUmum') as typeof import('@/features/pengaturan/LayarPengaturanUmum')).LayarPengaturanUmum,
  '(app)/settings-laci': () => (require('@/features/pengaturan/LayarLaci') as typeof import('@/features/pengaturan/LayarLaci')).LayarLaci,
  '(app)/settings-layanan': () => (require('@/features/pengaturan/LayarLayanan') as typeof import('@/features/pengaturan/LayarLayanan')).LayarLayanan,
  '(app)/settings-layanan-jasa': () => (require('@/features/pengaturan/LayarLayananJasa') as typeof import('@/features/pengaturan/LayarLayananJasa')).LayarLayananJasa,
  '(app)/settings-layanan-meja': () => (require('@/features/pengaturan/LayarLayananMeja') as typeof import('@/features/pengaturan/LayarLayananMeja')).LayarLayananMeja,
  '(app)/settings-layanan-sales': () => (require('@/features/pengaturan/LayarLayananSales') as typeof import('@/features/pengaturan/LayarLayananSales')).LayarLayananSales,
  '(app)/settings-loyalitas': () => (require('@/features/pengaturan/LayarLoyalitas') as typeof import('@/features/pengaturan/LayarLoyalitas')).LayarLoyalitas,
  '(app)/settings-payment': () => (require('@/features/pengaturan/LayarPembayaran') as typeof import('@/features/pengaturan/LayarPembayaran')).LayarPembayaran,
  '(app)/shifts': () => (require('@/features/absensi/LayarShift') as typeof import('@/features/absensi/LayarShift')).LayarShift,
  '(app)/shopping-list': () => (require('@/features/stok/DaftarBelanja') as typeof import('@/features/stok/DaftarBelanja')).LayarBelanja,
  '(app)/stock-adjustment': () => (require('@/features/stok/Penyesuaian') as typeof import('@/features/stok/Penyesuaian')).DaftarPenyesuaian,
  '(app)/stock-adjustment-form': () => (require('@/features/stok/Penyesuaian') as typeof import('@/features/stok/Penyesuaian')).FormPenyesuaian,
  '(app)/stock-admin': () => (require('@/features/stok/PantauStok') as typeof import('@/features/stok/PantauStok')).LayarStokAdmin,
  '(app)/stock-expiring': () => (require('@/features/stok/PantauStok') as typeof import('@/features/stok/PantauStok')).LayarKedaluwarsa,
  '(app)/stock-in-form': () => (require('@/features/stok/FormStok') as typeof import('@/features/stok/FormStok')).FormStokMasuk,
  '(app)/stock-out-form': () => (require('@/features/stok/FormStok') as typeof import('@/features/stok/FormStok')).FormStokKeluar,
  '(app)/store-analysis': () => (require('@/features/analisis/LayarAnalisisToko') as typeof import('@/features/analisis/LayarAnalisisToko')).LayarAnalisisToko,
  '(app)/store-select': () => (require('@/features/akun/LayarPilihToko') as typeof import('@/features/akun/LayarPilihToko')).LayarPilihToko,
  '(app)/suara-ukur': () => (require('@/features/suara/LayarUkurSuara') as typeof import('@/features/suara/LayarUkurSuara')).LayarUkurSuara,
  '(app)/supplier-form': () => (require('@/features/pembelian/LayarFormSupplier') as typeof import('@/features/pembelian/LayarFormSupplier')).LayarFormSupplier,
  '(app)/suppliers': () => (require('@/features/pembelian/LayarSupplier') as typeof import('@/features/pembelian/LayarSupplier')).LayarSupplier,
  '(app)/talent-orders': () => (require('@/features/layanan/LayarOrderSaya') as typeof import('@/features/layanan/LayarOrderSaya')).LayarOrderSaya,
  '(app)/tasks': () => (require('@/features/tugas/LayarTugas') as typeof import('@/features/tugas/LayarTugas')).LayarTugas,
  '(app)/transaction-detail': () => (require('@/features/riwayat/LayarDetailTransaksi') as typeof import('@/features/riwayat/LayarDetailTransaksi')).LayarDetailTransaksi,
  '(app)/user-form': () => (require('@/features/tim/LayarFormPengguna') as typeof import('@/features/tim/LayarFormPengguna')).LayarFormPengguna,
  '(app)/users': () => (require('@/features/tim/LayarPengguna') as typeof import('@/features/tim/LayarPengguna')).LayarPengguna,
  '(app)/variasi': () => (require('@/features/barang/LayarVariasi') as typeof import('@/features/barang/LayarVariasi')).LayarVariasi,
  '(auth)/layar-pair': () => (require('@/features/layar/LayarPasangLayar') as typeof import('@/features/layar/LayarPasangLayar')).LayarPasangLayar,
  '(auth)/login': () => (require('@/features/auth/LayarMasuk') as typeof import('@/features/auth/LayarMasuk')).LayarMasuk,
  '(auth)/register': () => (require('@/features/auth/LayarDaftar') as typeof import('@/features/auth/LayarDaftar')).LayarDaftar,
  '(auth)/terminal-pair': () => (require('@/features/auth/LayarPasangTerminal') as typeof import('@/features/auth/LayarPasangTerminal')).LayarPasangTerminal,
  '(layar)/index': () => (require('@/features/layar/LayarToko') as typeof import('@/features/layar/LayarToko')).LayarToko,
  '(sales)/_layout': () => (require('@/features/sales/BingkaiSales') as typeof import('@/features/sales/BingkaiSales')).BingkaiSales,
  '(sales)/account': () => (require('@/features/sales/LayarAkunSales') as typeof import('@/features/sales/LayarAkunSales')).LayarAkunSales,
  '(sales)/expenses': () => (require('@/features/sales/LayarPengeluaranSales') as typeof import('@/features/sales/LayarPengeluaranSales')).LayarPengeluaranSales,
  '(sales)/index': () => (require('@/features/sales/LayarBerandaSales') as typeof import('@/features/sales/LayarBerandaSales')).LayarBerandaSales,
  '(sales)/payment': () => (require('@/features/sales/LayarBayarSales') as typeof import('@/features/sales/LayarBayarSales')).LayarBayarSales,
  '(sales)/printer-settings': () => (require('@/features/cetak/PrinterSettingsScreen') as typeof import('@/features/cetak/PrinterSettingsScreen')).PrinterSettingsScreen,
  '(sales)/products': () => (require('@/features/sales/LayarStokSales') as typeof import('@/features/sales/LayarStokSales')).LayarStokSales,
  '(sales)/reports': () => (require('@/features/sales/LayarLaporanSales') as typeof import('@/features/sales/LayarLaporanSales')).LayarLaporanSales,
  '(sales)/return': () => (require('@/features/sales/LayarReturSales') as typeof import('@/features/sales/LayarReturSales')).LayarReturSales,
  '(sales)/sell': () => (require('@/features/sales/LayarJualSales') as typeof import('@/features/sales/LayarJualSales')).LayarJualSales,
  '(sales)/transaction-detail': () => (require('@/features/sales/LayarDetailSales') as typeof import('@/features/sales/LayarDetailSales')).LayarDetailSales,
  '(sales)/transactions': () => (require('@/features/sales/LayarRiwayatSales') as typeof import('@/features/sales/LayarRiwayatSales')).LayarRiwayatSales,
  '+not-found': () => (require('@/features/aplikasi/TidakDitemukan') as typeof import('@/features/aplikasi/TidakDitemukan')).TidakDitemukan,
  'onboarding': () => (require('@/features/pengenalan/LayarPengenalan') as typeof import('@/features/pengenalan/LayarPengenalan')).LayarPengenalan,
  'sales-dimatikan': () => (require('@/components/frame/SalesDimatikan') as typeof import('@/components/frame/SalesDimatikan')).SalesDimatikan,
} satisfies Record<string, Layar | undefined>;
