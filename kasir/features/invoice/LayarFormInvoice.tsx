// "Buat Invoice" and, in the mode "muat", "Stok Salesman": a credit sale to a customer or a load of stock onto
// a field salesman. The total shown is provisional; the server computes the one it keeps.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { Pressable, View } from 'react-native';
import { useLocalSearchParams, useRouter } from 'expo-router';
import { keepPreviousData, useQueryClient } from '@tanstack/react-query';
import { Button, Card, DatePickerModal, Field, FormScreen, IkonKalender, IkonTagihan, KeyValueRow, LayarPeta, Section, SelectField, Txt, useToast } from '@/components/kit';
import { useColors } from '@/components/theme';
import { invoiceApi } from '@/lib/api';
import { useMasihDiLayar, useQueryLayar } from '@/lib/cache/kait';
import { formatAmountInput, formatCurrency, tanggalLokal, tanggalSingkat } from '@/lib/format';
import { StockCart } from '@/features/stok/StockCart';
import type { BarisStok, ProdukStok } from '@/features/stok/logika';
import { bodyInvoice, bolehTerbit, hargaUlang, hitungInvoice, pasanganPersen, subtotalBaris, type Pasangan } from './logika';

type Jawaban = {
  nextNota?: string;
  customers?: { kode: string; nama: string; kodeTipeHarga?: string | null }[];
  salesmen?: { kode: string; nama: string }[];
  hargaKhusus?: Record<string, number>;
  hargaKhususSalesman?: Record<string, number>;
  farmasiAktif?: boolean;
  resepTerbuka?: { noResep: string; pasienNama: string; tipe?: string | null; items?: { nama: string; sisa: number; skalaQty?: number; satuan?: string }[] }[];
};

const PASANGAN_KOSONG: Pasangan = { persen: '', rupiah: '', terakhir: null };
const digit = (t: string) => t.replace(/\D/g, '');
const angka = (t: string) => Number(digit(t) || '0');

function TombolTanggal({ label, nilai, kosong, onPress, testID }: { label: string; nilai: string | null; kosong: string; onPress: () => void; testID?: string }) {
  const w = useColors();
  return (
    <Pressable
      testID={testID}
      role="button"
      accessibilityLabel={label}
      onPress={onPress}
      className="flex-1 flex-row items-center gap-2 rounded-xl border border-outline-200 bg-background-0 px-3 py-3 active:opacity-80"
    >
      <IkonKalender size={16} color={w.textMuted} />
      <View style={{ flex: 1 }}>
        <Txt v="mungil">{label}</Txt>
        <Txt v={nilai ? 'badanTegas' : 'redup'}>{nilai ? tanggalSingkat(nilai) : kosong}</Txt>
      </View>
    </Pressable>
  );
}

export function LayarFormInvoice() {
  const { mode: modeParam } = useLocalSearchParams<{ mode?: string }>();
  const muat = modeParam === 'muat';
  const router = useRouter();
  const masihDiLayar = useMasihDiLayar();
  const toast = useToast();
  const qc = useQueryClient();

  const [pelanggan, setPelanggan] = useState<string | null>(null);
  const [pencatat, setPencatat] = useState<string | null>(null);
  const [tujuan, setTujuan] = useState<string | null>(null);
  const [tanggal, setTanggal] = useState(tanggalLokal());
  const [jatuhTempo, setJatuhTempo] = useState<string | null>(null);
  const [pilihTanggal, setPilihTanggal] = useState<'tanggal' | 'jatuhTempo' | null>(null);
  const [diskon, setDiskon] = useState<Pasangan>(PASANGAN_KOSONG);
  const [pajak, setPajak] = useState('');
  const [biayaNama, setBiayaNama] = useState('Biaya Lain');
  const [biaya, setBiaya] = useState('');
  const [komisi, setKomisi] = useState<Pasangan>(PASANGAN_KOSONG);
  const [keterangan, setKeterangan] = useState('');
  const [noResep, setNoResep] = useState<string | null>(null);
  const [baris, setBaris] = useState<BarisStok[]>([]);
  const [simpan, setSimpan] = useState(false);
  const sibuk = useRef(false);
  const hargaJual = useRef<Record<string, number>>({});

  const reset = () => {
    setPelanggan(null);
    setPencatat(null);
    setTujuan(null);
    setTanggal(tanggalLokal());
    setJatuhTempo(null);
    setDiskon(PASANGAN_KOSONG);
    setPajak('');
    setBiayaNama('Biaya Lain');
    setBiaya('');
    setKomisi(PASANGAN_KOSONG);
    setKeterangan('');
    setNoResep(null);
    setBaris([]);
  };
  // A change of mode on the same mounted screen starts over: nothing typed for one kind goes out with the other.
  const modeAwal = useRef(muat);
  useEffect(() => {
    if (modeAwal.current === muat) return;
    modeAwal.current = muat;
    reset();
  }, [muat]);

  const q = useQueryLayar({
    queryKey: ['invoice-baru', muat ? null : pelanggan],
    queryFn: async () => (await invoiceApi.baru(muat ? null : pelanggan)) as Jawaban,
    staleTime: 30_000,
    placeholderData: keepPreviousData,
  });
  const data = q.data;
  const khusus = useMemo(() => (muat ? data?.hargaKhususSalesman : data?.hargaKhusus) ?? {}, [muat, data]);
  // Whenever the party's prices arrive, every line not priced by hand follows them.
  useEffect(() => {
    setBaris((b) => hargaUlang(b.map((x) => ({ ...x, harga: x.harga ?? '' })), khusus, hargaJual.current) as BarisStok[]);
  }, [khusus]);

  const S = subtotalBaris(baris.map((b) => ({ ...b, harga: b.harga ?? '' })));
  const dasar = hitungInvoice({ subtotal: S, diskonRp: muat ? 0 : angka(diskon.rupiah), pajakPersen: muat ? 0 : angka(pajak), biaya: muat ? 0 : angka(biaya), komisiRp: angka(komisi.rupiah) });
  const B = dasar.B;
  useEffect(() => setDiskon((p) => pasanganPersen(p, S, { basisBaru: true })), [S]);
  useEffect(() => setKomisi((p) => pasanganPersen(p, B, { basisBaru: true })), [B]);

  const pihak = muat ? tujuan : pelanggan;
  const bisa = bolehTerbit(pihak, baris.map((b) => ({ ...b, harga: b.harga ?? '' })));
  const customers = data?.customers ?? [];
  const salesmen = data?.salesmen ?? [];
  const memuat = q.isPending;
  const adaKhusus = Object.keys(khusus).length > 0;

  const terbitkan = async () => {
    if (!bisa || sibuk.current) return;
    sibuk.current = true;
    setSimpan(true);
    try {
      const body = bodyInvoice({
        nextNota: data?.nextNota ?? '',
        tanggal,
        mode: muat ? 'canvaser' : 'retail',
        pelanggan,
        salesmanPencatat: pencatat,
        salesmanTujuan: tujuan,
        jatuhTempo,
        diskon,
        pajak,
        biayaNama,
        biaya,
        komisi,
        keterangan,
        noResep,
        baris: baris.map((b) => ({ ...b, harga: b.harga ?? '' })),
      });
      const r = (await invoiceApi.create(body)) as { nota?: string };
      toast.show(`Invoice ${r?.nota ?? body.nota} diterbitkan`, 'success', { lintasLayar: true });
      for (const k of ['invoice-baru', 'report-view', 'stock-admin', 'products', 'stock-cart-search', 'invoices']) void qc.invalidateQueries({ queryKey: [k] });
      reset();
      // A screen opened while the invoice was issued is not the one to leave.
      if (masihDiLayar() && router.canGoBack()) router.back();
    } catch (e) {
      toast.show((e as Error)?.message || 'Gagal menyimpan invoice', 'error');
    } finally {
      sibuk.current = false;
      setSimpan(false);
    }
  };

  // The line editor is drawn again only when its lines or the party's prices change: a keystroke in the
  // amounts below leaves its (possibly hundreds of) rows alone.
  const hargaBawaan = useCallback(
    (p: ProdukStok) => {
      if (typeof p.hargajual === 'number') hargaJual.current[p.kode] = p.hargajual;
      return khusus[p.kode] ?? p.hargajual ?? null;
    },
    [khusus],
  );
  const keranjang = useMemo(
    () => <StockCart lines={baris} onChange={setBaris} withPrice labelHarga="Harga jual / satuan" arah="KELUAR" hargaBawaan={hargaBawaan} />,
    [baris, hargaBawaan],
  );

  const resep = data?.farmasiAktif ? (data.resepTerbuka ?? []) : [];
  const resepDipilih = resep.find((r) => r.noResep === noResep);

  return (
    <LayarPeta nama={muat ? 'Stok Salesman' : 'Buat Invoice'}>
      <FormScreen
        testID="layar-form-invoice"
        title={muat ? 'Stok Salesman' : 'Buat Invoice'}
        subtitle={data?.nextNota || 'Nomor dari deret server'}
        titleIcon={IkonTagihan}
        error={q.isError && !data ? q.error : undefined}
        onRetry={() => void q.refetch()}
      >
        <Section label="Pihak">
          {muat ? (
            <SelectField
              testID="invoice-salesman-tujuan"
              label="Salesman tujuan"
              required
              value={tujuan}
              options={salesmen.map((s) => ({ value: s.kode, label: s.nama }))}
              placeholder={memuat ? 'Memuat…' : 'Pilih salesman'}
              onChange={setTujuan}
              hint={
                !memuat && salesmen.length === 0
                  ? 'Belum ada akun berjabatan Sales — tambahkan dari Daftar User.'
                  : adaKhusus
                    ? 'Harga baris mengikuti tipe harga salesman.'
                    : 'Tidak ada tipe harga salesman — memakai harga jual katalog.'
              }
            />
          ) : (
            <>
              <SelectField
                testID="invoice-pelanggan"
                label="Pelanggan"
                required
                value={pelanggan}
                options={customers.map((c) => ({ value: c.kode, label: c.kodeTipeHarga ? `${c.nama} · ${c.kodeTipeHarga}` : c.nama }))}
                placeholder={memuat ? 'Memuat…' : 'Pilih pelanggan'}
                onChange={setPelanggan}
                hint={pelanggan && adaKhusus ? 'Harga baris mengikuti tipe harga pelanggan ini.' : undefined}
              />
              <SelectField
                testID="invoice-salesman-pencatat"
                label="Salesman pencatat"
                value={pencatat}
                options={salesmen.map((s) => ({ value: s.kode, label: s.nama }))}
                placeholder="opsional"
                onChange={setPencatat}
              />
            </>
          )}
          <View style={{ flexDirection: 'row', gap: 8 }}>
            <TombolTanggal testID="invoice-tanggal" label="Tanggal" nilai={tanggal} kosong="" onPress={() => setPilihTanggal('tanggal')} />
            <TombolTanggal testID="invoice-jatuh-tempo" label="Jatuh tempo" nilai={jatuhTempo} kosong="opsional" onPress={() => setPilihTanggal('jatuhTempo')} />
          </View>
        </Section>

        <Section label="Barang">
          {keranjang}
        </Section>

        <Section label="Biaya & komisi">
          {muat ? null : (
            <>
              <View style={{ flexDirection: 'row', gap: 8 }}>
                <View style={{ flex: 1 }}>
                  <Field testID="invoice-diskon-persen" label="Diskon (%)" keyboardType="number-pad" placeholder="0" value={diskon.persen} onChangeText={(t) => setDiskon((p) => pasanganPersen(p, S, { ketik: 'persen', teks: digit(t) }))} />
                </View>
                <View style={{ flex: 1 }}>
                  <Field
                    testID="invoice-diskon-rp"
                    label="Diskon (Rp)"
                    keyboardType="number-pad"
                    placeholder="0"
                    value={formatAmountInput(diskon.rupiah)}
                    onChangeText={(t) => setDiskon((p) => pasanganPersen(p, S, { ketik: 'rupiah', teks: digit(t) }))}
                  />
                </View>
              </View>
              <Field testID="invoice-pajak" label="Pajak (%)" hint="Dihitung setelah diskon." keyboardType="number-pad" placeholder="0" value={pajak} onChangeText={(t) => setPajak(digit(t))} />
              <View style={{ flexDirection: 'row', gap: 8 }}>
                <View style={{ flex: 1 }}>
                  <Field testID="invoice-biaya-nama" label="Nama biaya" placeholder="Biaya Lain" value={biayaNama} onChangeText={setBiayaNama} />
                </View>
                <View style={{ flex: 1 }}>
                  <Field testID="invoice-biaya" label="Nominal biaya" keyboardType="number-pad" placeholder="0" value={formatAmountInput(biaya)} onChangeText={(t) => setBiaya(digit(t))} />
                </View>
              </View>
            </>
          )}
          <View style={{ flexDirection: 'row', gap: 8 }}>
            <View style={{ flex: 1 }}>
              <Field testID="invoice-komisi-persen" label="Komisi sales (%)" keyboardType="number-pad" placeholder="0" value={komisi.persen} onChangeText={(t) => setKomisi((p) => pasanganPersen(p, B, { ketik: 'persen', teks: digit(t) }))} />
            </View>
            <View style={{ flex: 1 }}>
              <Field
                testID="invoice-komisi-rp"
                label="Komisi sales (Rp)"
                keyboardType="number-pad"
                placeholder="0"
                value={formatAmountInput(komisi.rupiah)}
                onChangeText={(t) => setKomisi((p) => pasanganPersen(p, B, { ketik: 'rupiah', teks: digit(t) }))}
              />
            </View>
          </View>
          <Field testID="invoice-keterangan" label="Keterangan" placeholder="opsional" value={keterangan} onChangeText={setKeterangan} />
          {data?.farmasiAktif ? (
            <SelectField
              label="Resep (obat keras)"
              value={noResep ?? ''}
              options={[{ value: '', label: 'Tanpa resep' }, ...resep.map((r) => ({ value: r.noResep, label: `${r.noResep} · ${r.pasienNama}${r.tipe === 'OWA' ? ' (OWA)' : ''}` }))]}
              onChange={(v) => setNoResep(v || null)}
              hint={
                resepDipilih
                  ? `Sisa: ${(resepDipilih.items ?? []).map((i) => `${i.nama} ${i.sisa} ${i.satuan ?? ''}`.trim()).join(' · ')}`
                  : 'Resep dicatat apoteker dari web: Kasir → Resep.'
              }
            />
          ) : null}
        </Section>

        <Card testID="ringkasan-invoice" style={{ gap: 4, marginBottom: 12 }}>
          <KeyValueRow label="Subtotal" value={formatCurrency(dasar.S)} />
          {dasar.D > 0 ? <KeyValueRow label="Diskon" value={`− ${formatCurrency(dasar.D)}`} /> : null}
          {dasar.T > 0 ? <KeyValueRow label={`Pajak ${angka(pajak)}%`} value={formatCurrency(dasar.T)} /> : null}
          {!muat && angka(biaya) > 0 ? <KeyValueRow label={biayaNama.trim() || 'Biaya Lain'} value={formatCurrency(angka(biaya))} /> : null}
          {dasar.K > 0 ? <KeyValueRow label="Komisi sales" value={formatCurrency(dasar.K)} /> : null}
          <KeyValueRow label="Total (dihitung server)" value={formatCurrency(dasar.total)} penekanan />
        </Card>
        <Button
          testID="terbitkan-invoice"
          size="lg"
          label={muat ? `Muat ke Salesman (${baris.length} barang)` : `Terbitkan Invoice (${baris.length} barang)`}
          loadingLabel="Menerbitkan…"
          loading={simpan}
          disabled={!bisa || simpan}
          onPress={() => void terbitkan()}
        />
        <DatePickerModal
          visible={pilihTanggal !== null}
          currentDate={pilihTanggal === 'jatuhTempo' ? (jatuhTempo ?? tanggal) : tanggal}
          minimumDate={pilihTanggal === 'jatuhTempo' ? tanggal : undefined}
          maximumDate={pilihTanggal === 'jatuhTempo' ? null : undefined}
          onSelect={(d) => {
            if (pilihTanggal === 'jatuhTempo') setJatuhTempo(d);
            else setTanggal(d);
            setPilihTanggal(null);
          }}
          onClose={() => setPilihTanggal(null)}
        />
      </FormScreen>
    </LayarPeta>
  );
}
