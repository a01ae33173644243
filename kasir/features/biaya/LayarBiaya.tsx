// "Biaya Operasional": the store's expenses, 25 a page; a new one is written offline first and waits on this
// device until the server has it.
import { useState } from 'react';
import { View } from 'react-native';
import { useRouter, type Href } from 'expo-router';
import { useQueryClient } from '@tanstack/react-query';
import { TagIcon } from '@solar-icons/react-native/linear/tag';
import {
  DataList, EmptyState, Field, FormSheet, HeaderAction, IkonTambah, LayarPeta, ListScreen, SelectField, Txt, propsDataList, useListScreen, useToast,
  type BidangFilter, type HalamanDaftar,
} from '@/components/kit';
import { useColors } from '@/components/theme';
import { canDoAdminAction, menuLevel, useAksesPenuh, useBolehLayar } from '@/lib/akses';
import { adminApi } from '@/lib/api';
import { formatAmountInput, formatCurrency, tanggalSingkat } from '@/lib/format';
import { kirimAtauAntre } from '@/lib/sync';
import { AntreanTulis } from '@/features/stok/AntreanTulis';
import { FORM_BIAYA_KOSONG, cekFormBiaya, isiCatatBiaya, opsiTipeBiaya, type FormBiaya } from './logika';

export interface BarisBiaya {
  no: number | string;
  kode: string;
  nama: string;
  tipe: string;
  tanggal: string;
  biaya: number;
  kasir?: string | null;
  keterangan?: string | null;
}

type HalamanBiaya = HalamanDaftar<BarisBiaya> & { types?: unknown };

const UKURAN = 25;
const URUT = [
  { value: 'latest', label: 'Terbaru' },
  { value: 'oldest', label: 'Terlama' },
  { value: 'amount_high', label: 'Nominal terbesar' },
  { value: 'amount_low', label: 'Nominal terkecil' },
  { value: 'name', label: 'Nama A–Z' },
];

export function LayarBiaya() {
  const w = useColors();
  const router = useRouter();
  const toast = useToast();
  const qc = useQueryClient();
  const akses = useAksesPenuh();
  const bolehCatat = menuLevel(akses, 'EXPENSES') >= 2 && canDoAdminAction(akses, 'expenses.data:create');
  const bolehTipe = useBolehLayar('expense-types');
  const list = useListScreen<BarisBiaya, HalamanBiaya>({
    queryKey: 'admin-expenses',
    fetchPage: async ({ page, search, params }) => {
      const j = (await adminApi.expenses({ search: search.trim() || undefined, page, extra: params })) as {
        expenses?: BarisBiaya[];
        totalCount?: number;
        types?: unknown;
      };
      const rows = Array.isArray(j?.expenses) ? j.expenses : [];
      return { rows, total: Number(j?.totalCount) || 0, hasMore: rows.length === UKURAN, types: j?.types };
    },
    keyExtractor: (r) => String(r.no),
    sortDefault: 'latest',
    filterDefault: { tipe: null },
    staleTime: 30_000,
    errorMessage: 'Gagal memuat data biaya',
  });
  const tipe = opsiTipeBiaya(list.firstPage?.types);
  const filter: BidangFilter[] = [
    { key: 'periode', label: 'Periode', type: 'date-range' },
    { key: 'tipe', label: 'Tipe biaya', options: [{ value: 'all', label: 'Semua' }, ...tipe] },
  ];

  const [form, setForm] = useState<FormBiaya | null>(null);
  const [sibuk, setSibuk] = useState(false);
  const [versiAntre, setVersiAntre] = useState(0);
  const ubah = (k: keyof FormBiaya) => (t: string) => setForm((f) => (f ? { ...f, [k]: k === 'nominal' ? formatAmountInput(t) : t } : f));

  const simpan = async () => {
    if (!form || sibuk) return;
    const salah = cekFormBiaya(form);
    if (salah) return toast.show(salah, 'error');
    setSibuk(true);
    try {
      const r = await kirimAtauAntre('BIAYA', isiCatatBiaya(form));
      setForm(null);
      // A queued expense is not on the server yet: reloading the list offline would only put its error over
      // the toast. The queue card shows it instead, and its sending reloads the list.
      if (r.mode === 'antre') {
        setVersiAntre((v) => v + 1);
        toast.show('Disimpan di perangkat — terkirim saat online', 'success');
      } else {
        toast.show('Biaya berhasil dicatat', 'success');
        await qc.invalidateQueries({ queryKey: ['admin-expenses'] });
      }
    } catch (e) {
      toast.show((e as Error)?.message || 'Gagal menyimpan biaya', 'error');
    } finally {
      setSibuk(false);
    }
  };

  return (
    <LayarPeta nama="Biaya Operasional">
      <ListScreen
        testID="layar-biaya"
        title="Biaya Operasional"
        subtitle="Catatan pengeluaran toko"
        modul="expenses"
        action={bolehCatat ? { icon: IkonTambah, label: 'Catat biaya baru', onPress: () => setForm({ ...FORM_BIAYA_KOSONG }) } : undefined}
        right={bolehTipe ? <HeaderAction icon={TagIcon} label="Tipe biaya" onPress={() => router.push('/(app)/expense-types' as Href)} /> : undefined}
        search={{ value: list.search, onChangeText: list.setSearch, placeholder: 'Cari nama, kode, keterangan…', testID: 'cari-biaya' }}
        controls={{ list, sortOptions: URUT, filterFields: filter }}
        atas={<AntreanTulis jenis={['BIAYA']} versi={versiAntre} onBerubah={() => void list.refetch()} />}
      >
        <DataList
          testID="daftar-biaya"
          {...propsDataList(list)}
          keyExtractor={(r) => String(r.no)}
          satuan="catatan biaya"
          columns={[
            { header: 'Nama', accessorKey: 'nama' },
            { header: 'Tanggal', cell: (r) => `${tanggalSingkat(r.tanggal)} · ${r.tipe}`, role: 'subtitle' },
            { header: 'Kasir', cell: (r) => r.kasir || '—', hideHeader: true },
            {
              header: 'Nominal',
              cell: (r) => <Txt v="badanTegas" style={{ color: w.error }}>{`-${formatCurrency(r.biaya)}`}</Txt>,
              role: 'trailing',
            },
          ]}
          renderSubRow={(r) => (
            <View style={{ gap: 4 }} testID={`rincian-biaya-${r.kode}`}>
              <Txt v="sekunder">{`Kode: ${r.kode}`}</Txt>
              <Txt v="sekunder">{`Tipe: ${r.tipe}`}</Txt>
              <Txt v="sekunder">{`Tanggal: ${tanggalSingkat(r.tanggal)}`}</Txt>
              <Txt v="sekunder">{`Dicatat oleh: ${r.kasir || '—'}`}</Txt>
              {r.keterangan ? <Txt v="sekunder">{`Keterangan: ${r.keterangan}`}</Txt> : null}
            </View>
          )}
          emptyState={
            <EmptyState
              title="Belum ada catatan biaya"
              description={bolehCatat ? 'Ketuk + untuk mencatat biaya.' : undefined}
              titleMenyaring="Biaya tidak ditemukan"
              descriptionMenyaring="Tidak ada biaya untuk pencarian/filter ini."
              menyaring={list.sedangMenyaring}
              onReset={list.resetFilter}
            />
          }
        />
      </ListScreen>
      <FormSheet
        visible={form !== null}
        onClose={() => !sibuk && setForm(null)}
        title="Catat Biaya"
        submitLabel="Simpan Biaya"
        busy={sibuk}
        onSubmit={() => void simpan()}
        testID="lembar-catat-biaya"
      >
        <Field label="Nama Biaya" required placeholder="cth. Listrik bulan Juli" value={form?.nama ?? ''} onChangeText={ubah('nama')} testID="biaya-nama" />
        <SelectField
          label="Tipe"
          required
          value={form?.tipe || null}
          options={tipe}
          onChange={ubah('tipe')}
          hint={tipe.length ? undefined : 'Belum ada tipe biaya — buat dulu di Tipe Biaya (menu Operasional).'}
          testID="biaya-tipe"
        />
        <Field label="Nominal (Rp)" required placeholder="cth. 250000" keyboardType="number-pad" value={form?.nominal ?? ''} onChangeText={ubah('nominal')} testID="biaya-nominal" />
        <Field label="Keterangan" placeholder="opsional" value={form?.keterangan ?? ''} onChangeText={ubah('keterangan')} testID="biaya-keterangan" />
      </FormSheet>
    </LayarPeta>
  );
}
