// Test harness for the report toolkit: with the test flag set in local storage it shows a sample report
// (period filter, wide table, A4 document buttons, export) whose exports answer what the test put in
// `window.__ujiEkspor[format]` ({base64, fileName, mimeType} or {galat}), a fixed CSV by default, and puts
// the toolkit on `window.__kovra`; without the flag it sends the visitor home.
import { useEffect, useState } from 'react';
import { View } from 'react-native';
import { Redirect, useLocalSearchParams } from 'expo-router';
import { Card, Screen, Section, Txt } from '@/components/kit';
import { useAppFonts, useThemeStore } from '@/components/theme';
import { PenyediaTema } from '@/components/theme/PenyediaTema';
import * as perkakas from '@/features/perkakas';
import type { FormatEkspor, JawabanEkspor } from '@/features/perkakas';

function ujiAktif(): boolean {
  try {
    return globalThis.localStorage?.getItem('kovra_uji') === '1';
  } catch {
    return false;
  }
}

/** The default export: CSV bytes with a BOM-less UTF-8 character and CRLF line ends. */
const CSV_UJI = 'Nota;Kasir;Total\r\nT-001;SITI;15000\r\nT-002;Kopi ☕ & "Roti";5000\r\n';

const KOLOM: perkakas.KolomTabel<Baris>[] = [
  { key: 'nama', header: 'Barang' },
  { key: 'kode', header: 'Kode', width: 90 },
  { key: 'qty', header: 'Terjual', align: 'right', width: 80 },
  { key: 'harga', header: 'Harga', align: 'right' },
  { key: 'omzet', header: 'Omzet', align: 'right', width: 130 },
  { key: 'laba', header: 'Laba', align: 'right', width: 130 },
  { key: 'kategori', header: 'Kategori', width: 140 },
];

interface Baris {
  _key: string;
  nama: string;
  kode: string;
  qty: string;
  harga: string;
  omzet: string;
  laba: string;
  kategori: string;
}

function contohBaris(n: number): Baris[] {
  const nama = ['Kopi Susu Gula Aren', 'Roti Bakar <Keju>', 'Teh Tarik & Susu', 'Nasi Goreng Spesial', 'Air Mineral 600 ml'];
  return Array.from({ length: n }, (_, i) => ({
    _key: `B${i + 1}`,
    nama: `${nama[i % nama.length]} ${i + 1}`,
    kode: `BRG-${String(i + 1).padStart(3, '0')}`,
    qty: String((i * 7) % 40 + 1),
    harga: (15_000 + i * 500).toLocaleString('id-ID'),
    omzet: ((15_000 + i * 500) * ((i * 7) % 40 + 1)).toLocaleString('id-ID'),
    laba: Math.round((15_000 + i * 500) * ((i * 7) % 40 + 1) * 0.3).toLocaleString('id-ID'),
    kategori: i % 2 ? 'Minuman' : 'Makanan',
  }));
}

async function ambilUji(format: FormatEkspor): Promise<JawabanEkspor> {
  const j = (globalThis as { __ujiEkspor?: Record<string, (JawabanEkspor & { galat?: string }) | undefined> }).__ujiEkspor?.[format];
  if (j?.galat) throw new Error(j.galat);
  if (j) return j;
  if (format !== 'csv') throw new Error('Format ini belum disiapkan');
  const bytes = new TextEncoder().encode(CSV_UJI);
  let biner = '';
  bytes.forEach((b) => (biner += String.fromCharCode(b)));
  return { base64: btoa(biner), fileName: 'lap-pos-.csv', mimeType: 'text/csv' };
}

function Laporan() {
  const { baris: nBaris, kosong, kompak, tanpaPeriode } = useLocalSearchParams<{ baris?: string; kosong?: string; kompak?: string; tanpaPeriode?: string }>();
  const state = perkakas.useFilterLaporan();
  const [ditekan, setDitekan] = useState('');
  const [siap, setSiap] = useState(false);
  const rows = contohBaris(kosong === '1' ? 0 : Number(nBaris ?? 24));
  useEffect(() => {
    (globalThis as { __kovra?: unknown }).__kovra = { perkakas };
    setSiap(true);
  }, []);
  const judul = 'Laporan Penjualan';
  const dokumen = () => ({
    html: perkakas.buildTableDocumentHtml({
      title: judul,
      subtitle: state.labelPeriode,
      storeName: 'Warung Sari & Putra',
      stats: rows.length ? [{ label: 'Barang', value: String(rows.length) }] : undefined,
      columns: KOLOM.map((k) => ({ key: k.key, label: k.header, align: k.align === 'right' ? ('right' as const) : undefined })),
      rows: rows as unknown as Record<string, unknown>[],
    }),
    fileName: perkakas.namaBerkasPdf(judul),
    title: judul,
  });
  // The thermal print waits until the test lets it go (`__ujiTermal()`), or fails with `__ujiTermalGalat`.
  const termal = () =>
    new Promise<void>((ok, gagal) => {
      const g = globalThis as { __ujiTermal?: () => void; __ujiTermalGagal?: (m: string) => void };
      g.__ujiTermal = ok;
      g.__ujiTermalGagal = (m) => gagal(new Error(m));
    });
  const kanan =
    kompak === '1' ? (
      <perkakas.DocumentActions buildHtml={dokumen} onPrintThermal={termal} printThermalLabel="Cetak Struk 58 mm" compact />
    ) : (
      <perkakas.TombolEkspor ambil={ambilUji} judul={judul} />
    );
  return (
    <Screen
      header={{ title: judul, subtitle: state.labelPeriode, showBack: false, right: kanan }}
      atasIsi={
        <View style={{ paddingTop: 12 }}>
          <perkakas.ReportControls
            state={state}
            tanpaPeriode={tanpaPeriode === '1'}
            fields={[{ key: 'kategori', label: 'Kategori', options: [{ value: 'all', label: 'Semua' }, { value: 'Makanan', label: 'Makanan' }, { value: 'Minuman', label: 'Minuman' }] }]}
          />
        </View>
      }
      contentStyle={{ padding: 16, gap: 16 }}
    >
      <Txt v="redup" testID="uji-rentang">
        {JSON.stringify({ rentang: state.rentang, filter: state.filter })}
      </Txt>
      <Section label="Per barang" card={false}>
        <perkakas.DataTableScroll
          rows={rows}
          columns={KOLOM}
          keyExtractor={(r) => r._key}
          maxRows={10}
          onPressRow={(r) => setDitekan(r.kode)}
          bisaDitekan={(r) => r.kategori === 'Makanan'}
        />
      </Section>
      <Txt v="redup" testID="uji-ditekan">
        {ditekan}
      </Txt>
      <Card>
        <perkakas.DocumentActions buildHtml={dokumen} />
      </Card>
      {siap ? <View testID="uji-siap" /> : null}
    </Screen>
  );
}

export function UjiPerkakas() {
  const [aktif] = useState(ujiAktif);
  const huruf = useAppFonts();
  const { mode, hydrated, load } = useThemeStore();
  useEffect(() => {
    if (aktif) void load();
  }, [aktif, load]);
  if (!aktif) return <Redirect href="/" />;
  if (!huruf || !hydrated) return null;
  return (
    <PenyediaTema mode={mode}>
      <Laporan />
    </PenyediaTema>
  );
}
