// "Data Invoice": credit invoices and their instalments. One payment at a time: the sheet's submit is off while
// its request runs, so a double click never records a payment twice (overpayment is allowed, so the server
// could not refuse the second).
import { useRef, useState } from 'react';
import { Pressable, View } from 'react-native';
import { useRouter, type Href } from 'expo-router';
import { useQueryClient } from '@tanstack/react-query';
import {
  DataList, DatePickerModal, EmptyState, Field, FormSheet, IkonDokumen, IkonKalender, IkonTagihan, IkonTambah, LayarPeta, ListScreen, RowActions, SelectField,
  StatusBadge, Txt, propsDataList, useListScreen, useToast,
} from '@/components/kit';
import { useColors } from '@/components/theme';
import { invoiceListApi } from '@/lib/api';
import { useBolehLayar } from '@/lib/akses';
import { formatAmountInput, formatCurrency, tanggalLokal, tanggalSingkat } from '@/lib/format';
import { buildTableDocumentHtml, DocumentActions, namaBerkasPdf } from '@/features/perkakas';
import { bodyBayarInvoice, metodeBayarInvoice, nadaInvoice, type BarisInvoice } from './logika';

function BayarInvoiceSheet({ inv, metode, onClose }: { inv: BarisInvoice | null; metode: string[]; onClose: () => void }) {
  const toast = useToast();
  const qc = useQueryClient();
  const w = useColors();
  const [jumlah, setJumlah] = useState('');
  const [cara, setCara] = useState(metode[0]);
  const [ket, setKet] = useState('');
  const [tgl, setTgl] = useState(tanggalLokal());
  const [pilih, setPilih] = useState(false);
  const [sibuk, setSibuk] = useState(false);
  const jalan = useRef(false);
  const untuk = useRef<string | null>(null);
  if (inv && untuk.current !== inv.nota) {
    untuk.current = inv.nota;
    setJumlah(String(inv.sisa ?? 0));
    setCara(metode[0]);
    setKet('');
    setTgl(tanggalLokal());
  }
  if (!inv && untuk.current !== null) untuk.current = null;
  const n = Number(jumlah.replace(/\D/g, '') || '0');

  const simpan = async () => {
    if (!inv || n <= 0 || jalan.current) return;
    jalan.current = true;
    setSibuk(true);
    try {
      await invoiceListApi.pay(inv.nota, bodyBayarInvoice({ jumlah, metode: cara, keterangan: ket, tgl }));
      toast.show('Pembayaran disimpan', 'success');
      onClose();
      for (const k of ['invoices', 'report-view']) void qc.invalidateQueries({ queryKey: [k] });
    } catch (e) {
      toast.show((e as Error)?.message || 'Gagal menyimpan pembayaran', 'error');
    } finally {
      jalan.current = false;
      setSibuk(false);
    }
  };

  return (
    <FormSheet
      testID="sheet-bayar-invoice"
      visible={inv !== null}
      onClose={onClose}
      title={`Bayar ${inv?.nota ?? ''}`}
      subtitle={`${inv?.pelangganNama || inv?.pelangganKode || '—'} · sisa ${formatCurrency(inv?.sisa ?? 0)}`}
      submitLabel="Simpan pembayaran"
      submitDisabled={n <= 0 || sibuk}
      busy={sibuk}
      onSubmit={() => void simpan()}
    >
      <Field
        testID="bayar-jumlah"
        label="Jumlah bayar"
        required
        keyboardType="number-pad"
        value={formatAmountInput(jumlah)}
        onChangeText={(t) => setJumlah(t.replace(/\D/g, ''))}
        hint={inv && n > inv.sisa ? 'Melebihi sisa — kelebihan bayar sah' : undefined}
      />
      <SelectField testID="bayar-metode" label="Cara bayar" value={cara} options={metode.map((m) => ({ value: m, label: m }))} onChange={setCara} />
      <Field testID="bayar-keterangan" label="Keterangan" placeholder="opsional" value={ket} onChangeText={setKet} />
      <Pressable
        role="button"
        accessibilityLabel="Tanggal bayar"
        onPress={() => setPilih(true)}
        className="flex-row items-center gap-2 rounded-xl border border-outline-200 bg-background-0 px-3 py-3 active:opacity-80"
      >
        <IkonKalender size={16} color={w.textMuted} />
        <Txt v="badanTegas">{`Tanggal ${tanggalSingkat(tgl)}`}</Txt>
      </Pressable>
      <DatePickerModal
        visible={pilih}
        currentDate={tgl}
        onSelect={(d) => {
          setTgl(d);
          setPilih(false);
        }}
        onClose={() => setPilih(false)}
      />
    </FormSheet>
  );
}

export function LayarInvoice() {
  const router = useRouter();
  const bolehBuat = useBolehLayar('invoice-create');
  const list = useListScreen<BarisInvoice>({
    queryKey: 'invoices',
    fetchPage: async ({ page, search, params }) => {
      const j: any = await invoiceListApi.list({ search: search.trim() || undefined, page, extra: params });
      return { rows: j?.invoices ?? [], total: j?.total ?? 0, hasMore: Boolean(j?.hasMore), can: j?.can, paymentMethods: j?.paymentMethods };
    },
    keyExtractor: (r) => r.nota,
    sortDefault: 'latest',
    staleTime: 30_000,
    errorMessage: 'Gagal memuat invoice',
  });
  const halaman = list.firstPage as { can?: { pay?: boolean }; paymentMethods?: unknown } | undefined;
  const metode = metodeBayarInvoice(halaman?.paymentMethods);
  const bolehBayar = halaman?.can?.pay === true;
  const [bayar, setBayar] = useState<BarisInvoice | null>(null);
  const buat = () => router.push('/(app)/invoice-form' as Href);

  const dokumen = () => ({
    html: buildTableDocumentHtml({
      title: 'Data Invoice',
      subtitle: `${list.rows.length} dari ${list.total ?? list.rows.length} invoice`,
      columns: [
        { key: 'nota', label: 'Nota' },
        { key: 'pelanggan', label: 'Pelanggan' },
        { key: 'tanggal', label: 'Tanggal' },
        { key: 'total', label: 'Total', align: 'right' },
        { key: 'dibayar', label: 'Dibayar', align: 'right' },
        { key: 'sisa', label: 'Sisa', align: 'right' },
        { key: 'status', label: 'Status' },
      ],
      rows: list.rows.map((r) => ({
        nota: r.nota,
        pelanggan: r.pelangganNama || r.pelangganKode || '—',
        tanggal: tanggalSingkat(r.tglsale ?? ''),
        total: formatCurrency(r.total),
        dibayar: formatCurrency(r.sudahbayar),
        sisa: formatCurrency(r.sisa),
        status: r.status || '—',
      })),
      footer: `Dibuat dari Kovra PoS ${new Date().toLocaleString('id-ID')}`,
    }),
    fileName: namaBerkasPdf('data-invoice', tanggalLokal()),
    title: 'Data Invoice',
  });

  return (
    <LayarPeta nama="Data Invoice">
      <ListScreen
        testID="layar-invoice"
        title="Data Invoice"
        subtitle="Invoice penjualan & pembayarannya"
        titleIcon={IkonTagihan}
        modul="invoices"
        right={list.rows.length ? <DocumentActions compact buildHtml={dokumen} /> : undefined}
        action={bolehBuat ? { icon: IkonTambah, label: 'Buat invoice baru', onPress: buat } : undefined}
        search={{ value: list.search, onChangeText: list.setSearch, placeholder: 'Cari nota, pelanggan, salesman…', testID: 'cari-invoice' }}
        controls={{
          list,
          sortOptions: [{ value: 'latest', label: 'Terbaru' }],
          filterFields: [
            { key: 'periode', label: 'Periode', type: 'date-range' },
            {
              key: 'status',
              label: 'Status',
              type: 'select',
              options: [
                { value: 'pending', label: 'Belum bayar' },
                { value: 'sebagian', label: 'Sebagian' },
                { value: 'lunas', label: 'Lunas' },
              ],
            },
          ],
        }}
      >
        <DataList
          testID="daftar-invoice"
          {...propsDataList(list)}
          keyExtractor={(r) => r.nota}
          satuan="invoice"
          columns={[
            { header: 'Nota', accessorKey: 'nota' },
            { header: 'Pelanggan', cell: (r) => `${r.pelangganNama || r.pelangganKode || '—'} · ${tanggalSingkat(r.tglsale ?? '')}`, role: 'subtitle' },
            { header: 'Total', cell: (r) => `${formatCurrency(r.total)}${r.sisa > 0 ? ` · sisa ${formatCurrency(r.sisa)}` : ''}`, hideHeader: true },
            { header: 'Status', cell: (r) => <StatusBadge label={r.status || '—'} tone={nadaInvoice(r.status)} />, role: 'trailing' },
          ]}
          renderSubRow={(r) => (
            <View style={{ gap: 8 }}>
              <Txt v="sekunder">
                {`Dibayar ${formatCurrency(r.sudahbayar)}${r.duedate ? ` · jatuh tempo ${r.duedate}` : ''}${r.salesmanNama ? ` · sales ${r.salesmanNama}` : ''}${r.kasir ? ` · oleh ${r.kasir}` : ''}`}
              </Txt>
              <RowActions
                row={r}
                actions={[
                  ...(bolehBayar && r.sisa > 0 ? [{ key: 'bayar', label: 'Catat Pembayaran', icon: IkonTagihan, tone: 'primary', permission: 'sales.list:payment', onPress: () => setBayar(r) }] : []),
                  { key: 'surat', label: 'Surat Jalan', icon: IkonDokumen, onPress: () => router.push({ pathname: '/(app)/invoice-surat', params: { nota: r.nota } } as unknown as Href) },
                ]}
              />
            </View>
          )}
          emptyState={
            <EmptyState
              title={list.sedangMenyaring ? 'Invoice tidak ditemukan' : 'Belum ada invoice'}
              description="Invoice terbit dari penjualan kredit; lunasi atau catat pembayarannya di sini."
              action={bolehBuat ? { label: 'Buat invoice baru', onPress: buat } : undefined}
            />
          }
        />
      </ListScreen>
      <BayarInvoiceSheet inv={bayar} metode={metode} onClose={() => setBayar(null)} />
    </LayarPeta>
  );
}
