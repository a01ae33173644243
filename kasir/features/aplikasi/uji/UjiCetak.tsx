// Test harness for printing: with the test flag set in local storage it puts the printing module, the
// key-value store, the database and the shell bridge on `window.__kovra`, and shows a sample receipt preview
// with its "Bagikan PDF" and "Bagikan Gambar" actions (or, with ?layar=printer, the printer settings screen);
// without the flag it sends the visitor home.
import { useEffect, useRef, useState } from 'react';
import { Pressable, ScrollView, Text, View } from 'react-native';
import { Redirect, useLocalSearchParams } from 'expo-router';
import * as kv from '@/lib/kv';
import * as db from '@/lib/db';
import * as shell from '@/lib/shell';
import * as cetak from '@/features/cetak';
import { FONTS, useAppFonts, useColors, useThemeStore } from '@/components/theme';
import { PenyediaTema } from '@/components/theme/PenyediaTema';
import { PrinterSettingsScreen } from '@/features/cetak/PrinterSettingsScreen';

function ujiAktif(): boolean {
  try {
    return globalThis.localStorage?.getItem('kovra_uji') === '1';
  } catch {
    return false;
  }
}

const CONTOH_PROFIL: cetak.ReceiptStoreProfile = {
  ...cetak.PROFIL_KOSONG,
  nama: 'Warung Sari & Putra',
  tagline: 'Kopi, roti & sembako',
  alamat: 'Jl. Melati No. 7, Bandung',
  notelp: '0812-3456-7890',
  strukPenutup: 'Terima kasih sudah berbelanja\nSimpan struk ini untuk penukaran',
};
const CONTOH_TRANSAKSI: cetak.ReceiptTransaction = {
  nota: 'T261200042',
  kasir: 'SITI',
  createdAt: '2026-12-16T03:04:05.000Z',
  subtotal: 76_000,
  discount: 2_000,
  tax: 7_400,
  labelPajak: 'PBJT',
  pembulatan: 600,
  total: 82_000,
  paymentAmount: 82_000,
  kembalian: 0,
  metode: 'QRIS',
  pelanggan: 'Budi Santoso',
  catatan: 'Antar ke meja 12',
};
const CONTOH_BARIS: cetak.ReceiptItem[] = [
  { nama: 'Kopi Susu Gula Aren', qty: 2, harga: 18_000 },
  { nama: 'Beras Pandan Wangi', qty: '1.5', harga: 16_000, diskon: 2_400 },
  { nama: 'Roti Bakar Cokelat Keju', qty: 1, harga: 20_000, diskon: 1_600 },
];

function Tombol({ label, onPress }: { label: string; onPress: () => void }) {
  const c = useColors();
  return (
    <Pressable
      accessibilityRole="button"
      accessibilityLabel={label}
      onPress={onPress}
      style={{ backgroundColor: c.brand, borderRadius: 10, paddingHorizontal: 16, paddingVertical: 10 }}
    >
      <Text style={{ color: c.onBrand, fontFamily: FONTS.bodyBold, fontSize: 14 }}>{label}</Text>
    </Pressable>
  );
}

function Pratinjau() {
  const [siap, setSiap] = useState(false);
  const [hasil, setHasil] = useState('');
  const c = useColors();
  const pratinjau = useRef<View>(null);
  useEffect(() => {
    (globalThis as { __kovra?: unknown }).__kovra = { cetak, kv, db, shell, contoh: { CONTOH_PROFIL, CONTOH_TRANSAKSI, CONTOH_BARIS } };
    setSiap(true);
  }, []);
  return (
    <ScrollView style={{ flex: 1, backgroundColor: c.bg }} contentContainerStyle={{ padding: 16, gap: 16 }}>
      <cetak.ReceiptPreview ref={pratinjau} testID="uji-pratinjau" store={CONTOH_PROFIL} transaction={CONTOH_TRANSAKSI} items={CONTOH_BARIS} reprint />
      <View style={{ flexDirection: 'row', gap: 12, justifyContent: 'center' }}>
        <Tombol
          label="Bagikan PDF"
          onPress={() => void cetak.shareReceiptPdf(CONTOH_PROFIL, CONTOH_TRANSAKSI, CONTOH_BARIS).then((r) => setHasil(JSON.stringify(r)))}
        />
        <Tombol
          label="Bagikan Gambar"
          onPress={() =>
            void cetak
              .bagikanViewSebagaiGambar(pratinjau, { dialogTitle: `Struk ${CONTOH_TRANSAKSI.nota}`, namaBerkas: 'struk-T261200042.png' })
              .then((r) => setHasil(JSON.stringify(r)))
          }
        />
      </View>
      <Text testID="uji-hasil" style={{ color: c.textMuted, textAlign: 'center' }}>
        {hasil}
      </Text>
      {siap ? <View testID="uji-siap" /> : null}
    </ScrollView>
  );
}

export function UjiCetak() {
  const [aktif] = useState(ujiAktif);
  const { layar } = useLocalSearchParams<{ layar?: string }>();
  const huruf = useAppFonts();
  const { mode, hydrated, load } = useThemeStore();
  useEffect(() => {
    if (aktif) void load();
  }, [aktif, load]);
  useEffect(() => {
    if (aktif && layar === 'printer') (globalThis as { __kovra?: unknown }).__kovra = { cetak, kv, db, shell };
  }, [aktif, layar]);
  if (!aktif) return <Redirect href="/" />;
  if (!huruf || !hydrated) return null;
  return <PenyediaTema mode={mode}>{layar === 'printer' ? <PrinterSettingsScreen /> : <Pratinjau />}</PenyediaTema>;
}
