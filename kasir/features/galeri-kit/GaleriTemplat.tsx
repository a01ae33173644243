// Template demos of the kit gallery: a list over a stand-in source that records every page request (so the
// tests can count them), a form with validation and a detail page.
import { useEffect, useState } from 'react';
import { View } from 'react-native';
import {
  Button, DataList, DeleteConfirmation, DetailScreen, EmptyState, Field, FormScreen, IkonHapus, IkonKotak, IkonLatar, IkonTambah, IkonUbah,
  KeyValueRow, ListScreen, MoneyRow, MuatGalat, RowActions, Section, SelectField, TombolTampilkanLagi, Txt, Uang, gabungValidator, useBatasTampil,
  useFormScreen, useListScreen, useToast, wajib, type BidangFilter, type HalamanDaftar, type KeadaanDaftar,
} from '@/components/kit';

export interface Barang {
  kode: string;
  nama: string;
  kategori: string;
  harga: number;
  stok: number;
}

const KATEGORI = ['Makanan', 'Minuman', 'Sembako', 'Alat tulis'];
const NAMA = ['Teh botol', 'Kopi susu', 'Beras 5 kg', 'Minyak goreng 1 L', 'Gula pasir', 'Mi instan', 'Buku tulis', 'Pulpen hitam', 'Air mineral', 'Roti tawar'];
export const BARANG: Barang[] = Array.from({ length: 57 }, (_, i) => ({
  kode: `BRG-${String(i + 1).padStart(4, '0')}`,
  nama: `${NAMA[i % NAMA.length]} ${Math.floor(i / NAMA.length) + 1}`,
  kategori: KATEGORI[i % KATEGORI.length],
  harga: 2500 + ((i * 7919) % 60) * 500,
  stok: (i * 37) % 120,
}));

type Permintaan = { page: number; search: string; params: Record<string, string> };
declare global {
  // eslint-disable-next-line no-var
  var __kitPermintaan: Permintaan[] | undefined;
}

const UKURAN_HALAMAN = 20;

/** The stand-in source: each later page repeats the last row of the page before it, as a moving list does. */
async function ambilBarang({ page, search, keadaan, params }: { page: number; search: string; keadaan: KeadaanDaftar; params: Record<string, string> }): Promise<HalamanDaftar<Barang>> {
  (globalThis.__kitPermintaan ??= []).push({ page, search, params });
  await new Promise((r) => setTimeout(r, 120));
  let d = BARANG.filter((b) => !search || b.nama.toLowerCase().includes(search.toLowerCase()));
  if (params.kategori) d = d.filter((b) => b.kategori === params.kategori);
  if (params.minHarga) d = d.filter((b) => b.harga >= Number(params.minHarga));
  if (params.maxHarga) d = d.filter((b) => b.harga <= Number(params.maxHarga));
  if (keadaan.sort === 'harga') d = [...d].sort((a, b) => a.harga - b.harga);
  const awal = Math.max(0, (page - 1) * UKURAN_HALAMAN - (page > 1 ? 1 : 0));
  const rows = d.slice(awal, (page - 1) * UKURAN_HALAMAN + UKURAN_HALAMAN);
  return { rows, total: d.length, hasMore: page * UKURAN_HALAMAN < d.length };
}

const FILTER: BidangFilter[] = [
  { key: 'kategori', label: 'Kategori', options: [{ value: 'all', label: 'Semua kategori' }, ...KATEGORI.map((k) => ({ value: k, label: k }))] },
  { key: 'harga', label: 'Harga', type: 'number-range', unit: 'Rp' },
  { key: 'tanggal', label: 'Tanggal masuk', type: 'date-range' },
];

export function DaftarContoh() {
  const toast = useToast();
  const list = useListScreen<Barang>({ queryKey: 'galeri-barang', fetchPage: ambilBarang, keyExtractor: (b) => b.kode, sortDefault: 'nama' });
  const [hapus, setHapus] = useState<Barang | null>(null);
  return (
    <ListScreen
      testID="galeri-daftar"
      title="Barang"
      subtitle={list.total !== null ? `${list.total} barang` : undefined}
      titleIcon={IkonKotak}
      action={{ icon: IkonTambah, label: 'Barang baru', onPress: () => toast.show('Tambah barang') }}
      search={{ value: list.search, onChangeText: list.setSearch, placeholder: 'Cari barang…', testID: 'cari-barang' }}
      controls={{ list, sortOptions: [{ value: 'nama', label: 'Nama A–Z' }, { value: 'harga', label: 'Harga termurah' }], filterFields: FILTER }}
    >
      <DataList
        testID="daftar-barang"
        data={list.rows}
        keyExtractor={(b) => b.kode}
        loading={list.loading}
        loadingMore={list.loadingMore}
        total={list.total}
        hasMore={list.hasMore}
        onEndReached={list.loadMore}
        satuan="barang"
        leading={() => <IkonLatar icon={IkonKotak} size={40} />}
        columns={[
          { header: 'Nama', accessorKey: 'nama' },
          { header: 'Kode', accessorKey: 'kode', role: 'subtitle' },
          { header: 'Kategori', accessorKey: 'kategori' },
          { header: 'Stok', cell: (b) => String(b.stok) },
          { header: 'Harga', cell: (b) => <Uang nilai={b.harga} />, role: 'trailing' },
        ]}
        renderSubRow={(b) => (
          <RowActions
            row={b}
            actions={[
              { key: 'ubah', label: 'Ubah', icon: IkonUbah, tone: 'primary', onPress: () => toast.show(`Ubah ${b.nama}`) },
              { key: 'hapus', label: 'Hapus', icon: IkonHapus, tone: 'danger', onPress: () => setHapus(b) },
            ]}
          />
        )}
        emptyState={<EmptyState title="Belum ada barang" menyaring={list.sedangMenyaring} onReset={list.resetFilter} />}
      />
      <DeleteConfirmation
        visible={hapus !== null}
        title="Hapus barang?"
        message="Barang dan riwayat harganya dihapus permanen."
        pembanding={hapus?.kode ?? ''}
        onCancel={() => setHapus(null)}
        onConfirm={(t) => {
          toast.show(`Dihapus (${t})`, 'success');
          setHapus(null);
        }}
      />
    </ListScreen>
  );
}

type IsianBarang = { nama: string; kategori: string | null; harga: string };
const validasi = gabungValidator<IsianBarang>(wajib(['nama', 'kategori', 'harga']), (v) => ({ harga: v.harga && Number(v.harga) <= 0 ? 'Harga harus lebih dari 0' : undefined }));

export function FormulirContoh() {
  // A new but equal `initial` on every tick, as a screen that builds it inline does.
  const [detak, setDetak] = useState(0);
  useEffect(() => {
    const t = setInterval(() => setDetak((n) => n + 1), 250);
    return () => clearInterval(t);
  }, []);
  const [hapus, setHapus] = useState(false);
  const f = useFormScreen<IsianBarang>({
    initial: { nama: '', kategori: null, harga: '' },
    validate: validasi,
    save: async (v) => {
      await new Promise((r) => setTimeout(r, 300));
      if (v.nama.toLowerCase() === 'gagal') throw new Error('Kode barang sudah dipakai');
      return v;
    },
    backOnSuccess: false,
  });
  return (
    <FormScreen testID="galeri-formulir" title="Barang baru" subtitle={`Isian barang · ${detak % 2 ? 'contoh' : 'contoh'}`} submit={{ label: 'Simpan barang', onPress: f.submit, loading: f.saving }}>
      <Field testID="form-nama" label="Nama barang" required value={f.values.nama} onChangeText={(t) => f.set('nama', t)} error={f.galat.nama} placeholder="mis. Teh botol" />
      <SelectField label="Kategori" required value={f.values.kategori} options={KATEGORI.map((k) => ({ value: k, label: k }))} onChange={(v) => f.set('kategori', v)} error={f.galat.kategori} />
      <Field testID="form-harga" label="Harga jual" required keyboardType="numeric" value={f.values.harga} onChangeText={(t) => f.set('harga', t.replace(/\D/g, ''))} error={f.galat.harga} placeholder="0" />
      <Txt v="redup" testID="form-berubah">{f.dirty ? 'Ada perubahan' : 'Belum ada perubahan'}</Txt>
      <View style={{ marginVertical: 12 }}>
        <Button testID="buka-hapus" label="Hapus barang" variant="danger" icon={IkonHapus} onPress={() => setHapus(true)} />
      </View>
      <DeleteConfirmation visible={hapus} title="Hapus barang?" message="Ketik ulang kodenya untuk menghapus." pembanding="BRG-0007" onCancel={() => setHapus(false)} onConfirm={() => setHapus(false)} />
    </FormScreen>
  );
}

export function DetailContoh() {
  const [segar, setSegar] = useState(false);
  const riwayat = Array.from({ length: 9 }, (_, i) => ({ tgl: `0${(i % 9) + 1} Mar 25`, harga: 12000 + i * 250 }));
  const batas = useBatasTampil(riwayat, 4);
  return (
    <DetailScreen
      testID="galeri-detail"
      title="Teh botol 350 ml"
      subtitle="BRG-0001 · Minuman"
      titleIcon={IkonKotak}
      refreshing={segar}
      onRefresh={() => {
        setSegar(true);
        return new Promise<void>((r) => setTimeout(() => (setSegar(false), r()), 500));
      }}
    >
      <Section label="Harga">
        <MoneyRow label="Harga jual" nilai={5000} penekanan />
        <MoneyRow label="Harga beli" nilai={3800} />
        <KeyValueRow label="Margin" value="24%" tone="success" />
      </Section>
      <Section label="Riwayat harga" right={<Txt v="redup">{riwayat.length} perubahan</Txt>}>
        {batas.tampil.map((r, i) => (
          <KeyValueRow key={i} label={r.tgl} value={<Uang nilai={r.harga} />} />
        ))}
        <TombolTampilkanLagi sisa={batas.sisa} onPress={batas.tampilkanLagi} satuan="perubahan" />
      </Section>
      <Section label="Stok per gudang" card={false}>
        <MuatGalat compact error={new Error('Gagal memuat stok gudang')} onRetry={() => {}} />
      </Section>
    </DetailScreen>
  );
}
