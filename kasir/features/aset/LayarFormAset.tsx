// Adding or editing an asset; money fields hold digits with grouping, read from the decimal texts.
import { useMemo, useState } from 'react';
import { Pressable, View } from 'react-native';
import { useLocalSearchParams, useRouter, type Href } from 'expo-router';
import { Card, DatePickerModal, Field, FormScreen, IkonKalender, LabelIsian, LayarPeta, SelectField, Txt, useFormScreen } from '@/components/kit';
import { useColors } from '@/components/theme';
import { asetApi } from '@/lib/api';
import { useQueryLayar } from '@/lib/cache/kait';
import { tanggalSingkat } from '@/lib/format';
import { bolehSimpanAset, formDariAset, isianAset, type AsetUsaha, type FormAset, type HalamanAset } from './aturan';

function TombolTanggal({ label, nilai, onPress, required, testID }: { label: string; nilai: string; onPress: () => void; required?: boolean; testID?: string }) {
  const w = useColors();
  return (
    <View style={{ marginBottom: 16 }}>
      <LabelIsian label={label} required={required} />
      <Pressable
        role="button"
        testID={testID}
        accessibilityLabel={`${label}, ${nilai ? tanggalSingkat(nilai) : 'belum diisi'}`}
        onPress={onPress}
        className="flex-row items-center rounded-xl border border-outline-200 bg-background-0 px-3 active:opacity-80"
        style={{ gap: 10, paddingVertical: 11 }}
      >
        <IkonKalender size={18} color={w.textMuted} />
        <Txt v="badan" className={nilai ? 'text-typography-900' : 'text-typography-400'}>
          {nilai ? tanggalSingkat(nilai) : 'Belum diisi'}
        </Txt>
      </Pressable>
    </View>
  );
}

export function LayarFormAset() {
  const { id } = useLocalSearchParams<{ id?: string }>();
  const router = useRouter();
  const q = useQueryLayar({ queryKey: ['aset', 'detail', id ?? null], queryFn: () => asetApi.detail(id!) as Promise<AsetUsaha>, enabled: Boolean(id) });
  const kat = useQueryLayar({ queryKey: ['aset', 'list', '', null, 1], queryFn: () => asetApi.list({}) as Promise<HalamanAset>, staleTime: 30_000 });
  const awal = useMemo(() => formDariAset(id ? q.data : null), [id, q.data]);
  const [tanggal, setTanggal] = useState<null | 'perolehan' | 'garansi'>(null);
  const f = useFormScreen<FormAset, { id?: string }>({
    initial: awal,
    save: async (v) => (await asetApi.intent(id ? 'update' : 'create', { ...(id ? { id } : {}), ...isianAset(v) })) as { id?: string },
    invalidates: ['aset', 'aset-list'],
    successMessage: id ? 'Aset diperbarui' : 'Aset ditambahkan',
    errorMessage: 'Gagal menyimpan aset',
    backOnSuccess: Boolean(id),
    onSuccess: (r) => {
      if (id) return;
      if (r?.id) router.replace({ pathname: '/(app)/asset-detail', params: { id: r.id } } as unknown as Href);
      else router.replace('/(app)/assets' as Href);
    },
  });
  const opsiKategori = [
    { value: '', label: 'Tanpa kategori' },
    ...(kat.data?.kategori ?? []).map((k) => ({ value: k.kode, label: `${k.nama} — umur default ${k.umurManfaatBulan} bln` })),
  ];

  return (
    <LayarPeta nama={id ? 'Ubah Aset' : 'Tambah Aset'}>
      <FormScreen
        testID="layar-form-aset"
        title={id ? 'Ubah Aset' : 'Tambah Aset'}
        subtitle={id ? q.data?.kode : 'Peralatan, kendaraan, perlengkapan'}
        loading={Boolean(id) && q.isPending}
        error={q.isError && !q.data ? q.error : undefined}
        onRetry={() => void q.refetch()}
        submit={{ label: id ? 'Simpan Perubahan' : 'Tambah Aset', onPress: () => void f.submit(), loading: f.saving, disabled: !bolehSimpanAset(f.values) }}
      >
        <Card style={{ marginBottom: 16 }}>
          <Field label="Nama aset" required placeholder="mis. Etalase kaca 2 m" value={f.values.nama} onChangeText={(t) => f.set('nama', t)} testID="aset-nama" />
          <SelectField label="Kategori" placeholder="Pilih kategori" value={f.values.kategoriKode ?? ''} options={opsiKategori} onChange={(v) => f.set('kategoriKode', v || null)} testID="aset-kategori" />
          <TombolTanggal label="Tanggal perolehan" required nilai={f.values.tanggalPerolehan} onPress={() => setTanggal('perolehan')} testID="aset-tanggal" />
          <Field label="Nilai perolehan (Rp)" required ribuan keyboardType="number-pad" value={f.values.nilaiPerolehan} onChangeText={(t) => f.set('nilaiPerolehan', t)} testID="aset-nilai" />
          <Field label="Nilai residu (Rp)" ribuan keyboardType="number-pad" value={f.values.nilaiResidu} onChangeText={(t) => f.set('nilaiResidu', t)} testID="aset-residu" />
          <Field label="Umur manfaat (bln)" keyboardType="number-pad" hint="Kosong = ikut kategori" value={f.values.umurManfaatBulan} onChangeText={(t) => f.set('umurManfaatBulan', t.replace(/\D/g, ''))} testID="aset-umur" />
        </Card>
        <Card>
          <Field label="Lokasi" placeholder="mis. Gudang belakang" value={f.values.lokasi} onChangeText={(t) => f.set('lokasi', t)} testID="aset-lokasi" />
          <Field label="Penanggung jawab" value={f.values.penanggungJawab} onChangeText={(t) => f.set('penanggungJawab', t)} testID="aset-pj" />
          <Field label="No. seri" autoCapitalize="characters" value={f.values.noSeri} onChangeText={(t) => f.set('noSeri', t.toUpperCase())} testID="aset-seri" />
          <TombolTanggal label="Garansi berakhir" nilai={f.values.garansiBerakhir} onPress={() => setTanggal('garansi')} testID="aset-garansi" />
          <Field label="Keterangan" multiline value={f.values.keterangan} onChangeText={(t) => f.set('keterangan', t)} testID="aset-keterangan" />
        </Card>
      </FormScreen>
      <DatePickerModal
        visible={tanggal !== null}
        currentDate={tanggal === 'garansi' ? f.values.garansiBerakhir || null : f.values.tanggalPerolehan || null}
        onSelect={(t) => {
          f.set(tanggal === 'garansi' ? 'garansiBerakhir' : 'tanggalPerolehan', t);
          setTanggal(null);
        }}
        onClose={() => setTanggal(null)}
      />
    </LayarPeta>
  );
}
