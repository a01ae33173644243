// Printer settings: the saved receipt printer with its paper width and logo switch, the test print, and the
// printers installed on this computer to choose from.
import { useCallback, useEffect, useState } from 'react';
import { ActivityIndicator, View } from 'react-native';
import { PrinterIcon } from '@solar-icons/react-native/linear/printer';
import { PrinterIcon as PrinterDuoIcon } from '@solar-icons/react-native/bold-duotone/printer';
import { Button, ButtonRow, Card, EmptyState, IkonMuatUlang, IkonHapus, PressableCard, Screen, SectionLabel, ToggleField, Txt, useToast } from '@/components/kit';
import { useColors } from '@/components/theme';
import { ISI_BRAND } from '@/components/ui/Button';
import { getSyncMeta } from '@/lib/db';
import { adaShellDesktop } from '@/lib/shell';
import { refreshReceiptLogo } from '@/lib/sync';
import { jelaskanLogoStatus, parseLogoStatus, RECEIPT_LOGO_STATUS_META_KEY, type StatusLogo } from './logoStruk';
import {
  getSavedPrinter,
  lupakanPrinter,
  printerService,
  simpanLebarKertas,
  simpanPrinter,
  type PrintResult,
  type PrinterDitemukan,
  type SavedPrinter,
} from './printerService';
import { BARIS_UJI, TOKO_UJI, transaksiUji } from './strukUji';

const PESAN_KOSONG_PINDAI = 'Belum ada printer yang dipasangkan. Pasangkan printer di Pengaturan Bluetooth Android terlebih dahulu.';
const PETUNJUK_DESKTOP = 'Printer dipasang lewat Pengaturan Windows. Setelah terpasang, tekan \u201cPindai Printer Terpasang\u201d untuk memilihnya di sini.';
const PETUNJUK_DAFTAR_KOSONG = 'Tekan \u201cPindai Printer Terpasang\u201d untuk menampilkan printer yang sudah dipasangkan';

const pesanDari = (e: unknown, cadangan: string) =>
  e instanceof Error && e.message ? e.message : typeof e === 'string' && e.trim() ? e : cadangan;

function Lencana({ teks }: { teks: string }) {
  return (
    <View className={`rounded-full px-2.5 ${ISI_BRAND}`} style={{ paddingVertical: 3 }}>
      <Txt v="lencana">{teks}</Txt>
    </View>
  );
}

function KartuPrinter({
  printer,
  status,
  onLogo,
  onUnduhLogo,
  mengunduh,
}: {
  printer: SavedPrinter;
  status: StatusLogo | null;
  onLogo: (v: boolean) => void;
  onUnduhLogo: () => void;
  mengunduh: boolean;
}) {
  const w = useColors();
  return (
    <Card testID="printer-terhubung" style={{ gap: 12 }}>
      <View style={{ flexDirection: 'row', alignItems: 'center', gap: 12 }}>
        <View className="rounded-xl bg-primary-50" style={{ width: 44, height: 44, alignItems: 'center', justifyContent: 'center' }}>
          <PrinterDuoIcon size={24} color={w.brand} />
        </View>
        <View style={{ flex: 1, minWidth: 0 }}>
          <Txt v="judulKartu" numberOfLines={1}>
            {printer.name}
          </Txt>
          <Txt v="kode" numberOfLines={1}>
            {printer.mac}
          </Txt>
        </View>
        <Lencana teks="Aktif" />
      </View>
      <Txt v="sekunder">Ukuran Kertas: {printer.width}</Txt>
      <ToggleField
        label="Cetak Logo Toko"
        value={printer.printLogo}
        onChange={onLogo}
        hint={printer.printLogo ? 'Logo dicetak di atas struk.' : 'Struk tanpa logo \u2014 nyalakan bila printer mendukung gambar.'}
      />
      {printer.printLogo ? (
        <View style={{ gap: 8 }}>
          <Txt v="sekunder" testID="status-logo">
            {jelaskanLogoStatus(status)}
          </Txt>
          <Button
            label="Unduh Logo"
            loadingLabel="Mengunduh…"
            loading={mengunduh}
            onPress={onUnduhLogo}
            variant="secondary"
            size="sm"
            fullWidth={false}
            icon={IkonMuatUlang}
            accessibilityLabel="Unduh ulang logo toko"
          />
        </View>
      ) : null}
    </Card>
  );
}

function BarisPrinter({
  p,
  aktif,
  disabled,
  onPilih,
}: {
  p: PrinterDitemukan;
  aktif: boolean;
  disabled: boolean;
  onPilih: () => void;
}) {
  const w = useColors();
  const nama = p.device_name || 'Printer Tanpa Nama';
  return (
    <PressableCard
      onPress={onPilih}
      disabled={disabled}
      accessibilityLabel={aktif ? `${nama}, aktif` : `Pilih printer ${nama}`}
      accessibilityState={{ selected: aktif, disabled }}
      className={aktif ? 'border-primary-500' : undefined}
      style={{ flexDirection: 'row', alignItems: 'center', gap: 12 }}
    >
      <PrinterIcon size={22} color={aktif ? w.brand : w.textMuted} />
      <View style={{ flex: 1, minWidth: 0 }}>
        <Txt v="badanTegas" numberOfLines={1}>
          {nama}
        </Txt>
        <Txt v="kodeMungil" numberOfLines={1}>
          {p.inner_mac_address}
        </Txt>
      </View>
      {aktif ? <Lencana teks="Aktif" /> : null}
    </PressableCard>
  );
}

export function PrinterSettingsScreen() {
  const toast = useToast();
  const desktop = adaShellDesktop();
  const [printer, setPrinter] = useState<SavedPrinter | null>(null);
  const [status, setStatus] = useState<StatusLogo | null>(null);
  const [dimuat, setDimuat] = useState(false);
  const [daftar, setDaftar] = useState<PrinterDitemukan[]>([]);
  const [memindai, setMemindai] = useState(false);
  const [memilih, setMemilih] = useState(false);
  const [mencetak, setMencetak] = useState(false);
  const [mengunduh, setMengunduh] = useState(false);

  const muat = useCallback(async () => {
    const [p, s] = await Promise.all([getSavedPrinter().catch(() => null), getSyncMeta(RECEIPT_LOGO_STATUS_META_KEY).catch(() => null)]);
    setPrinter(p);
    setStatus(parseLogoStatus(s));
    setDimuat(true);
  }, []);
  useEffect(() => {
    void muat();
  }, [muat]);

  const tampilkanHasil = (r: PrintResult, sukses: string) => {
    if (r.ok) toast.show(sukses, 'success');
    else toast.show(r.message, r.reason === 'NO_PRINTER' ? 'info' : 'error');
  };

  const ubahLogo = async (nyala: boolean) => {
    await printerService.setPrintLogo(nyala).catch(() => {});
    toast.show(nyala ? 'Logo dinyalakan. Coba Test Print \u2014 bila hasilnya kacau, matikan lagi.' : 'Logo dimatikan. Struk tetap mencetak nama & alamat toko.', 'info');
    await muat();
  };

  const unduhLogo = async () => {
    if (mengunduh) return;
    setMengunduh(true);
    try {
      const s = await refreshReceiptLogo();
      setStatus(s as StatusLogo);
      toast.show(jelaskanLogoStatus(s as StatusLogo), s.ok ? 'success' : 'error');
    } catch (e) {
      toast.show(pesanDari(e, jelaskanLogoStatus({ ok: false, alasan: 'UNDUH_GAGAL' })), 'error');
    } finally {
      setMengunduh(false);
    }
  };

  const cetakUji = async () => {
    if (mencetak) return;
    setMencetak(true);
    try {
      tampilkanHasil(await printerService.printSavedReceipt(TOKO_UJI, transaksiUji(), BARIS_UJI), 'Struk uji coba terkirim ke printer');
    } finally {
      setMencetak(false);
    }
  };

  const ubahLebar = async () => {
    if (!printer) return;
    await simpanLebarKertas(printer.width === '58mm' ? '80mm' : '58mm').catch(() => {});
    await muat();
  };

  const lepas = async () => {
    await lupakanPrinter().catch(() => {});
    toast.show('Printer dilepas dari perangkat ini', 'info');
    await muat();
  };

  const pindai = async () => {
    if (memindai) return;
    setMemindai(true);
    try {
      const hasil = await printerService.scan();
      setDaftar(hasil);
      if (hasil.length === 0) toast.show(PESAN_KOSONG_PINDAI, 'info');
    } catch (e) {
      toast.show(pesanDari(e, 'Gagal memindai perangkat Bluetooth.'), 'error');
    } finally {
      setMemindai(false);
    }
  };

  const pilih = async (p: PrinterDitemukan) => {
    if (memilih) return;
    const nama = p.device_name || 'Printer Tanpa Nama';
    setMemilih(true);
    try {
      await printerService.connect(p.inner_mac_address);
      await simpanPrinter(p.inner_mac_address, nama);
      toast.show(`Terhubung ke ${nama}`, 'success');
      await muat();
    } catch (e) {
      toast.show(pesanDari(e, `Gagal menghubungkan ke ${nama}`), 'error');
    } finally {
      setMemilih(false);
    }
  };

  const bukaBluetooth = async () => {
    try {
      await printerService.openBluetoothSettings();
    } catch {
      toast.show('Tidak dapat membuka Pengaturan Bluetooth.', 'error');
    }
  };

  return (
    <Screen
      testID="layar-pengaturan-printer"
      header={{ title: 'Pengaturan Printer', subtitle: 'Bluetooth printer POS', showBack: true, titleIcon: PrinterIcon }}
      readable
      contentStyle={{ padding: 16, gap: 20 }}
    >
      <View style={{ gap: 10 }}>
        <SectionLabel>Printer Terhubung</SectionLabel>
        {!dimuat ? (
          <Card style={{ alignItems: 'center', paddingVertical: 24 }}>
            <ActivityIndicator accessibilityLabel="Memuat printer tersimpan" />
          </Card>
        ) : printer ? (
          <>
            <KartuPrinter printer={printer} status={status} onLogo={(v) => void ubahLogo(v)} onUnduhLogo={() => void unduhLogo()} mengunduh={mengunduh} />
            <Button label="Test Print" loading={mencetak} onPress={() => void cetakUji()} icon={PrinterIcon} />
            <ButtonRow>
              <Button label="Ubah Lebar" variant="secondary" onPress={() => void ubahLebar()} accessibilityLabel={`Ubah lebar kertas, sekarang ${printer.width}`} />
              <Button label="Lepas Printer" variant="danger" icon={IkonHapus} onPress={() => void lepas()} accessibilityLabel="Lupakan printer yang tersimpan" />
            </ButtonRow>
          </>
        ) : (
          <Card testID="printer-kosong">
            <EmptyState compact icon={PrinterDuoIcon} title="Belum ada printer terhubung" />
          </Card>
        )}
      </View>

      <View style={{ gap: 10 }}>
        <Button label="Pindai Printer Terpasang" variant="outline" loading={memindai} onPress={() => void pindai()} icon={IkonMuatUlang} />
        {desktop ? (
          <Txt v="sekunder" style={{ textAlign: 'center' }}>
            {PETUNJUK_DESKTOP}
          </Txt>
        ) : (
          <Button label="Pasangkan Printer Baru" variant="ghost" onPress={() => void bukaBluetooth()} />
        )}
      </View>

      <View style={{ gap: 10 }}>
        <SectionLabel>Daftar Perangkat Ditemukan</SectionLabel>
        {daftar.length === 0 ? (
          <Card>
            <Txt v="sekunder" style={{ textAlign: 'center' }} testID="daftar-kosong">
              {PETUNJUK_DAFTAR_KOSONG}
            </Txt>
          </Card>
        ) : (
          <View style={{ gap: 8 }} testID="daftar-printer">
            {daftar.map((p) => (
              <BarisPrinter
                key={p.inner_mac_address}
                p={p}
                aktif={printer?.mac === p.inner_mac_address}
                disabled={memilih}
                onPilih={() => void pilih(p)}
              />
            ))}
          </View>
        )}
      </View>
    </Screen>
  );
}
