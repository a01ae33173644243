// Variant parents: the list, a new parent, its variants in a sheet, every combination at once, detaching a
// variant and deleting a parent (its variants stay as ordinary products).
import { useState } from 'react';
import { View } from 'react-native';
import { useRouter } from 'expo-router';
import { useQueryClient } from '@tanstack/react-query';
import {
  AmountInput, AppSheet, Button, Card, DataList, EmptyState, Field, FieldGroup, FormSheet, IkonKotak, IkonTambah, ListScreen, RowActions, Txt,
  useListScreen, useToast, type HalamanDaftar,
} from '@/components/kit';
import { variasiApi } from '@/lib/api';
import { canDoAdminAction, useAksesPenuh } from '@/lib/akses';
import { useQueryLayar } from '@/lib/cache/kait';
import { formatCurrency } from '@/lib/format';
import { segarkanKatalog } from './LayarBarang';
import { galatKombinasi, jumlahKombinasi, parseAtribut, parseNilai, ringkasInduk, type BarisInduk, type DetailVariasi } from './variasi';

function useSegarkan() {
  const client = useQueryClient();
  return () => {
    void client.invalidateQueries({ queryKey: ['variasi'] });
    void client.invalidateQueries({ queryKey: ['products'] });
    void segarkanKatalog();
  };
}

function SheetIndukBaru({ visible, onClose, onDibuat }: { visible: boolean; onClose: () => void; onDibuat: (kode: string) => void }) {
  const toast = useToast();
  const segarkan = useSegarkan();
  const [nama, setNama] = useState('');
  const [kategori, setKategori] = useState('');
  const [atribut, setAtribut] = useState('Ukuran, Warna');
  const [kirim, setKirim] = useState(false);
  const simpan = async () => {
    if (kirim) return;
    if (!nama.trim()) return toast.show('Nama induk wajib diisi.', 'error');
    const a = parseAtribut(atribut);
    if (!a.length) return toast.show('Isi 1–3 atribut, mis. Ukuran, Warna.', 'error');
    setKirim(true);
    try {
      const r = (await variasiApi.simpanInduk({ nama: nama.trim(), ...(kategori.trim() ? { kategori: kategori.trim() } : {}), atribut: a })) as { kode?: string; message?: string };
      toast.show(r?.message || 'Tersimpan', 'success');
      setNama('');
      setKategori('');
      setAtribut('Ukuran, Warna');
      onClose();
      segarkan();
      if (r?.kode) onDibuat(r.kode);
    } catch (e) {
      toast.show((e as Error)?.message || 'Gagal menyimpan induk', 'error');
    } finally {
      setKirim(false);
    }
  };
  return (
    <FormSheet visible={visible} onClose={onClose} title="Induk baru" subtitle="Kelompok variasi, mis. Kaos Polos" submitLabel="Simpan" busy={kirim} onSubmit={() => void simpan()} testID="sheet-induk-baru">
      <Field testID="induk-nama" label="Nama induk" required placeholder="mis. Kaos Polos" maxLength={80} value={nama} onChangeText={setNama} />
      <Field testID="induk-kategori" label="Kategori" placeholder="opsional" value={kategori} onChangeText={setKategori} />
      <Field
        testID="induk-atribut"
        label="Atribut variasi"
        required
        placeholder="Ukuran, Warna"
        hint="Pisahkan dengan koma, 1–3 atribut. Tidak bisa diubah setelah ada variasi."
        value={atribut}
        onChangeText={setAtribut}
      />
    </FormSheet>
  );
}

// Mounted only while open: its success message is raised by the variants sheet, which outlives it.
function SheetKombinasi({ visible, onClose, onDibuat, induk, atribut }: { visible: boolean; onClose: () => void; onDibuat: (pesan: string) => void; induk: string; atribut: string[] }) {
  const toast = useToast();
  const segarkan = useSegarkan();
  const [teks, setTeks] = useState<string[]>(() => atribut.map(() => ''));
  const [beli, setBeli] = useState(0);
  const [jual, setJual] = useState(0);
  const [kirim, setKirim] = useState(false);
  const nilai = atribut.map((_, i) => parseNilai(teks[i] ?? ''));
  const simpan = async () => {
    if (kirim) return;
    const salah = galatKombinasi(atribut, teks, jual);
    if (salah) return toast.show(salah, 'error');
    setKirim(true);
    try {
      const r = (await variasiApi.kombinasi({ induk, nilai, hargabeli: beli, hargajual: jual })) as { message?: string };
      setTeks(atribut.map(() => ''));
      onDibuat(r?.message || 'Variasi dibuat');
      onClose();
      segarkan();
    } catch (e) {
      toast.show((e as Error)?.message || 'Gagal membuat variasi', 'error');
    } finally {
      setKirim(false);
    }
  };
  return (
    <FormSheet visible={visible} onClose={onClose} title="Tambah variasi" subtitle="Semua kombinasi dibuat sekaligus" maxHeight="90%" submitLabel="Buat variasi" busy={kirim} onSubmit={() => void simpan()} testID="sheet-kombinasi">
      {atribut.map((a, i) => (
        <Field
          key={a}
          testID={`nilai-${i}`}
          label={a}
          required
          placeholder="pisahkan dengan koma, mis. S, M, L"
          value={teks[i] ?? ''}
          onChangeText={(t) => setTeks((l) => l.map((x, j) => (j === i ? t : x)))}
        />
      ))}
      <Txt v="badanTegas" testID="jumlah-kombinasi">{`${jumlahKombinasi(nilai)} variasi akan dibuat (yang sudah ada dilewati)`}</Txt>
      <FieldGroup label="Harga beli">
        <AmountInput testID="harga-beli" value={beli} onChangeValue={setBeli} accessibilityLabel="Harga beli" />
      </FieldGroup>
      <FieldGroup label="Harga jual" required>
        <AmountInput testID="harga-jual" value={jual} onChangeValue={setJual} accessibilityLabel="Harga jual" />
      </FieldGroup>
    </FormSheet>
  );
}

function SheetDetail({ kode, onClose, onBeli }: { kode: string | null; onClose: () => void; onBeli: (kode: string) => void }) {
  const toast = useToast();
  const segarkan = useSegarkan();
  const akses = useAksesPenuh();
  const boleh = (k: string) => canDoAdminAction(akses, k);
  const [kombinasi, setKombinasi] = useState(false);
  const [sibuk, setSibuk] = useState<string | null>(null);
  const q = useQueryLayar({
    queryKey: ['variasi', kode],
    queryFn: async () => (await variasiApi.detail(kode as string)) as DetailVariasi,
    enabled: kode !== null,
    staleTime: 5_000,
  });
  const d = kode && q.data?.induk?.kode === kode ? q.data : undefined;
  const lepas = async (v: string) => {
    setSibuk(v);
    try {
      const r = (await variasiApi.lepas(v)) as { message?: string };
      toast.show(r?.message || 'Dilepas', 'success');
      segarkan();
    } catch (e) {
      toast.show((e as Error)?.message || 'Gagal melepas variasi', 'error');
    } finally {
      setSibuk(null);
    }
  };
  const hapus = async () => {
    if (!kode) return;
    setSibuk('induk');
    try {
      const r = (await variasiApi.hapus(kode)) as { message?: string };
      toast.show(r?.message || 'Dihapus', 'success');
      onClose();
      segarkan();
    } catch (e) {
      toast.show((e as Error)?.message || 'Gagal menghapus induk', 'error');
    } finally {
      setSibuk(null);
    }
  };
  return (
    <AppSheet visible={kode !== null} onClose={onClose} title={d?.induk.nama || 'Variasi'} subtitle={d ? d.induk.atribut.join(' · ') : undefined} maxHeight="88%" testID="sheet-detail-variasi">
      {!d ? (
        <Txt v="sekunder">Memuat…</Txt>
      ) : (
        <View style={{ gap: 8 }}>
          {d.variasi.length === 0 ? <Txt v="sekunder">Belum ada variasi. Buat dari kombinasi di bawah.</Txt> : null}
          {d.variasi.map((v) => (
            <Card key={v.kode} testID={`variasi-${v.kode}`} style={{ flexDirection: 'row', alignItems: 'center', gap: 8, padding: 12 }}>
              <View style={{ flex: 1, minWidth: 0 }}>
                <Txt v="badanTegas">{v.label}</Txt>
                <Txt v="mungil">{`${v.kode} · ${formatCurrency(v.hargajual)}${typeof v.hargabeli === 'number' ? ` · modal ${formatCurrency(v.hargabeli)}` : ''}`}</Txt>
              </View>
              <View style={{ alignItems: 'flex-end' }}>
                <Txt v="badanTegas">{String(v.sisa ?? 0).replace('.', ',')}</Txt>
                <Txt v="mungil">stok</Txt>
              </View>
              {boleh('products.list:edit') ? (
                <Button label="Lepas" size="sm" variant="outline" fullWidth={false} loading={sibuk === v.kode} accessibilityLabel={`Lepas ${v.label}`} onPress={() => void lepas(v.kode)} />
              ) : null}
            </Card>
          ))}
          {boleh('products.list:create') ? <Button testID="tambah-kombinasi" label="Tambah variasi (kombinasi)" icon={IkonTambah} onPress={() => setKombinasi(true)} /> : null}
          {boleh('purchases.create:submit') && d.variasi.length > 0 ? (
            <Button testID="beli-semua-variasi" label="Beli semua variasi" variant="outline" onPress={() => onBeli(d.induk.kode)} />
          ) : null}
          {boleh('products.list:delete') ? (
            <Button testID="hapus-induk" label="Hapus induk (variasi menjadi barang biasa)" variant="danger" loading={sibuk === 'induk'} onPress={() => void hapus()} />
          ) : null}
          {kombinasi ? <SheetKombinasi visible onClose={() => setKombinasi(false)} onDibuat={(m) => toast.show(m, 'success')} induk={d.induk.kode} atribut={d.induk.atribut} /> : null}
        </View>
      )}
    </AppSheet>
  );
}

export function LayarVariasi() {
  const router = useRouter();
  const akses = useAksesPenuh();
  const bolehBuat = canDoAdminAction(akses, 'products.list:create');
  const bolehBeli = canDoAdminAction(akses, 'purchases.create:submit');
  const [baru, setBaru] = useState(false);
  const [lihat, setLihat] = useState<string | null>(null);
  const list = useListScreen<BarisInduk>({
    queryKey: 'variasi',
    fetchPage: async (): Promise<HalamanDaftar<BarisInduk>> => {
      const j = (await variasiApi.daftar()) as { induk?: BarisInduk[] };
      const rows = Array.isArray(j?.induk) ? j.induk : [];
      return { rows, total: rows.length, hasMore: false };
    },
    keyExtractor: (r) => r.kode,
    staleTime: 15_000,
    errorMessage: 'Gagal memuat variasi',
  });
  const beli = (kode: string) => {
    setLihat(null);
    router.push({ pathname: '/(app)/purchase-form', params: { induk: kode, t: String(Date.now()) } } as never);
  };
  return (
    <ListScreen
      testID="layar-variasi"
      title="Variasi Barang"
      subtitle={list.firstPage ? `${list.rows.length} induk` : 'Ukuran, warna, rasa'}
      titleIcon={IkonKotak}
      modul="variasi"
      action={bolehBuat ? { icon: IkonTambah, label: 'Tambah induk', onPress: () => setBaru(true) } : undefined}
    >
      <DataList
        testID="daftar-variasi"
        data={list.rows}
        keyExtractor={(r) => r.kode}
        loading={list.loading}
        total={list.total}
        hasMore={false}
        satuan="induk"
        columns={[
          { header: 'Induk', accessorKey: 'nama' },
          { header: 'Ringkas', cell: (r) => ringkasInduk(r), role: 'subtitle' },
          {
            header: 'Stok',
            role: 'trailing',
            cell: (r) => (
              <View style={{ alignItems: 'flex-end' }}>
                <Txt v="badanTegas">{String(r.totalStok).replace('.', ',')}</Txt>
                <Txt v="mungil">stok total</Txt>
              </View>
            ),
          },
        ]}
        renderSubRow={(r) => (
          <RowActions
            row={r}
            actions={[
              { key: 'lihat', label: 'Lihat variasi', onPress: () => setLihat(r.kode) },
              ...(bolehBeli && r.jumlahVariasi > 0 ? [{ key: 'beli', label: 'Beli variasi', onPress: () => beli(r.kode) }] : []),
            ]}
          />
        )}
        emptyState={
          <EmptyState
            title="Belum ada variasi"
            description={bolehBuat ? 'Ketuk + untuk membuat induk, mis. "Kaos Polos" dengan Ukuran dan Warna, lalu buat semua variasinya sekaligus.' : undefined}
          />
        }
      />
      <SheetIndukBaru visible={baru} onClose={() => setBaru(false)} onDibuat={(k) => setLihat(k)} />
      <SheetDetail kode={lihat} onClose={() => setLihat(null)} onBeli={beli} />
    </ListScreen>
  );
}
