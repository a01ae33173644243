// "Buat Pembelian": a purchase note with its lines and prices, saved straight to the server, which numbers it
// and computes its total. The submit holds while its request runs, so a double click makes one note.
import { useEffect, useMemo, useRef, useState } from 'react';
import { Pressable, View } from 'react-native';
import { useLocalSearchParams, useRouter } from 'expo-router';
import { useQueryClient } from '@tanstack/react-query';
import { Button, Card, DatePickerModal, Field, FormScreen, IkonKalender, LabelIsian, LayarPeta, MoneyRow, Section, SelectField, Txt, useToast } from '@/components/kit';
import { useColors } from '@/components/theme';
import { purchaseApi, variasiApi } from '@/lib/api';
import { useAuthStore } from '@/lib/auth';
import { useMasihDiLayar, useQueryLayar } from '@/lib/cache/kait';
import { tanggalLokal, tanggalSingkat } from '@/lib/format';
import { bacaIngatan, ingatanBerlaku, simpanIngatan } from '@/features/barang/logika';
import { segarkanKatalog } from '@/features/barang/LayarBarang';
import { barisPembelianDariInduk, type DetailVariasi } from '@/features/barang/variasi';
import { StockCart } from '@/features/stok/StockCart';
import { useBarisAwal } from '@/features/stok/useBarisAwal';
import type { BarisStok } from '@/features/stok/logika';
import { bodyPembelian, bolehSimpanPembelian, totalBarisBeli, type BarisBeli } from './logika';

interface Baru {
  nextNota: string;
  nextPo: string;
  suppliers: { kode: string; nama: string }[];
}

const keBeli = (b: BarisStok): BarisBeli => ({
  kode: b.kode,
  nama: b.nama,
  jumlah: b.jumlah,
  skala: b.skala,
  harga: b.harga ?? '',
  subtotal: b.totalBaris,
  updateBuyPrice: b.updateBuyPrice,
  unitName: b.unitName ?? null,
  unitQtyDasar: b.unitQtyDasar,
});

function TombolTanggal({ label, teks, redup, onPress, testID }: { label: string; teks: string; redup?: boolean; onPress: () => void; testID: string }) {
  const w = useColors();
  return (
    <View style={{ flex: 1, minWidth: 150 }}>
      <LabelIsian label={label} />
      <Pressable
        role="button"
        testID={testID}
        accessibilityLabel={label}
        onPress={onPress}
        className="flex-row items-center rounded-xl border border-outline-200 bg-background-0 px-3 active:opacity-80"
        style={{ gap: 10, paddingVertical: 11 }}
      >
        <IkonKalender size={18} color={w.textMuted} />
        <Txt v="badan" className={redup ? 'text-typography-400' : 'text-typography-900'}>{teks}</Txt>
      </Pressable>
    </View>
  );
}

export function LayarFormPembelian() {
  const toast = useToast();
  const router = useRouter();
  const masihDiLayar = useMasihDiLayar();
  const client = useQueryClient();
  const toko = useAuthStore((s) => s.storeId);
  const param = useLocalSearchParams<{ induk?: string; t?: string }>();
  const q = useQueryLayar({ queryKey: ['purchase-baru'], queryFn: () => purchaseApi.baru() as Promise<Baru>, staleTime: 30_000 });
  const [baris, setBaris] = useState<BarisStok[]>([]);
  const [pilihan, setPilihan] = useState<string | null>(null);
  const [tanggal, setTanggal] = useState(tanggalLokal());
  const [tempo, setTempo] = useState<string | null>(null);
  const [pilihTgl, setPilihTgl] = useState<null | 'tanggal' | 'tempo'>(null);
  const [biaya, setBiaya] = useState('');
  const [nopo, setNopo] = useState('');
  const [ket, setKet] = useState('');
  const [simpan, setSimpan] = useState(false);
  const jalan = useRef(false);
  useBarisAwal(setBaris, true);

  // A variant parent brings one line per variant that is not a line yet.
  const indukAwal = useRef<string | null>(null);
  useEffect(() => {
    const induk = typeof param.induk === 'string' ? param.induk : '';
    const kunci = `${induk}:${param.t ?? ''}`;
    if (!induk || indukAwal.current === kunci) return;
    indukAwal.current = kunci;
    void (variasiApi.detail(induk) as Promise<DetailVariasi>)
      .then((d) => setBaris((b) => [...b, ...barisPembelianDariInduk(d, b).map((x) => ({ kode: x.kode, nama: x.nama, jumlah: x.jumlah, skala: 1, sisa: x.sisa, harga: x.harga }))]))
      .catch(() => undefined);
  }, [param.induk, param.t]);

  const d = q.data;
  const daftar = useMemo(() => d?.suppliers ?? [], [d]);
  const poAwal = useRef(false);
  useEffect(() => {
    if (!d?.nextPo || poAwal.current) return;
    poAwal.current = true;
    setNopo((n) => (n === '' ? d.nextPo : n));
  }, [d?.nextPo]);
  const supplier = pilihan ?? ingatanBerlaku(bacaIngatan(toko, 'supplier'), daftar.map((s) => s.kode));
  const beli = baris.map(keBeli);
  const subtotal = beli.reduce((s, b) => s + totalBarisBeli(b), 0);
  const biayaN = Number(biaya || '0');
  const bisa = bolehSimpanPembelian(supplier, beli);

  const kirim = async () => {
    if (!bisa || !supplier || jalan.current) return;
    jalan.current = true;
    setSimpan(true);
    try {
      const r = (await purchaseApi.create(
        bodyPembelian({ nextNota: d?.nextNota ?? '', nextPo: d?.nextPo ?? '', nopo, tanggal, supplier, jatuhTempo: tempo, biayaLain: biaya, keterangan: ket, baris: beli }),
      )) as { nota?: string };
      simpanIngatan(toko, 'supplier', supplier);
      toast.show(`Pembelian ${r?.nota ?? ''} disimpan`, 'success', { lintasLayar: true });
      for (const k of ['purchases', 'debts', 'purchase-baru', 'stock-admin', 'products']) void client.invalidateQueries({ queryKey: [k] });
      // New buying prices reach the device's catalogue with the next pull: take it now.
      void segarkanKatalog();
      setBaris([]);
      setTanggal(tanggalLokal());
      setTempo(null);
      setBiaya('');
      setNopo('');
      setKet('');
      poAwal.current = false;
      // A screen opened while the purchase was saved is not the one to leave.
      if (masihDiLayar() && router.canGoBack()) router.back();
    } catch (e) {
      toast.show((e as Error)?.message || 'Gagal menyimpan pembelian', 'error');
    } finally {
      jalan.current = false;
      setSimpan(false);
    }
  };

  return (
    <LayarPeta nama="Buat Pembelian">
      <FormScreen
        testID="layar-form-pembelian"
        title="Buat Pembelian"
        subtitle={d ? `${d.nextNota} · ${d.nextPo}` : 'Nota dari deret server'}
        error={q.isError && !q.data ? q.error : undefined}
        onRetry={() => void q.refetch()}
      >
        <Section label="Supplier">
          <SelectField
            testID="beli-supplier"
            label="Supplier"
            required
            value={supplier}
            options={daftar.map((s) => ({ value: s.kode, label: s.nama }))}
            placeholder={q.isLoading ? 'Memuat…' : 'Pilih supplier'}
            onChange={setPilihan}
            hint={q.isSuccess && daftar.length === 0 ? 'Belum ada supplier — buat dari menu Supplier.' : undefined}
          />
          <View style={{ flexDirection: 'row', flexWrap: 'wrap', gap: 12 }}>
            <TombolTanggal testID="beli-tanggal" label="Tanggal" teks={tanggalSingkat(tanggal)} onPress={() => setPilihTgl('tanggal')} />
            <TombolTanggal testID="beli-jatuh-tempo" label="Jatuh tempo" teks={tempo ? tanggalSingkat(tempo) : 'opsional'} redup={!tempo} onPress={() => setPilihTgl('tempo')} />
          </View>
        </Section>
        <Section label="Barang" card={false}>
          <StockCart lines={baris} onChange={setBaris} withPrice withSubtotal withBuyPriceSwitch labelHarga="Harga beli" hargaBawaan={(p) => p.hargabeli} arah="MASUK" />
        </Section>
        <Section>
          <Field testID="beli-biaya" label="Biaya lain" ribuan keyboardType="number-pad" value={biaya} onChangeText={setBiaya} hint="Ongkir dsb., ikut ke total nota" />
          <Field
            testID="beli-nopo"
            label="No. P.O / Referensi Faktur"
            placeholder={d?.nextPo || 'dari deret server'}
            value={nopo}
            onChangeText={setNopo}
            hint="Nomor pesanan/faktur supplier. Kosong = dari deret server."
          />
          <Field testID="beli-keterangan" label="Keterangan" placeholder="opsional" value={ket} onChangeText={setKet} />
        </Section>
        <Card testID="ringkasan-pembelian" style={{ gap: 6 }}>
          <MoneyRow label="Subtotal" nilai={subtotal} />
          <MoneyRow label="Total (dihitung server)" nilai={subtotal + biayaN} penekanan />
        </Card>
        <View style={{ marginTop: 8 }}>
          <Button testID="simpan-pembelian" size="lg" label={`Simpan Pembelian (${baris.length} barang)`} loading={simpan} disabled={!bisa || simpan} onPress={() => void kirim()} />
        </View>
      </FormScreen>
      <DatePickerModal
        visible={pilihTgl !== null}
        currentDate={pilihTgl === 'tempo' ? tempo || tanggal : tanggal}
        minimumDate={pilihTgl === 'tempo' ? tanggal : undefined}
        maximumDate={pilihTgl === 'tempo' ? null : tanggalLokal()}
        onSelect={(t) => {
          if (pilihTgl === 'tempo') setTempo(t);
          else setTanggal(t);
          setPilihTgl(null);
        }}
        onClose={() => setPilihTgl(null)}
      />
    </LayarPeta>
  );
}
