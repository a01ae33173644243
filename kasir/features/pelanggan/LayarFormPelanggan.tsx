// One customer: created with the server's next code, or changed.
import { useMemo } from 'react';
import { useLocalSearchParams } from 'expo-router';
import { Field, FormScreen, LayarPeta, SelectField, ToggleField, useFormScreen } from '@/components/kit';
import { customerApi } from '@/lib/api';
import { useQueryLayar } from '@/lib/cache/kait';
import { bodyPelanggan, isianDariPelanggan, TIPE_STANDAR, validasiPelanggan, type BarisPelanggan, type IsianPelanggan } from './logika';

type Jawaban = { customer?: BarisPelanggan | null; nextKode?: string | null; priceTypes?: { kode: string; nama?: string | null }[] };

export function LayarFormPelanggan() {
  const { kode } = useLocalSearchParams<{ kode?: string }>();
  const membuat = !kode;
  const q = useQueryLayar({
    queryKey: ['customer-form', kode ?? null],
    queryFn: async (): Promise<Jawaban> => (await customerApi.detail(kode ?? null)) as Jawaban,
    staleTime: 30_000,
  });
  const awal = useMemo(() => isianDariPelanggan(q.data?.customer), [q.data?.customer]);
  const f = useFormScreen<IsianPelanggan>({
    initial: awal,
    validate: validasiPelanggan,
    save: (v) => (membuat ? customerApi.create({ ...bodyPelanggan(v), kode: q.data?.nextKode ?? undefined }) : customerApi.update(kode!, bodyPelanggan(v))),
    invalidates: ['customers', 'customer-form'],
    successMessage: membuat ? 'Pelanggan ditambahkan' : 'Pelanggan diperbarui',
    errorMessage: 'Gagal menyimpan pelanggan',
  });
  const tipe = Array.isArray(q.data?.priceTypes) ? q.data!.priceTypes! : [];
  const opsi = [{ value: TIPE_STANDAR, label: 'Standar' }, ...tipe.map((t) => ({ value: t.kode, label: t.nama || t.kode }))];

  return (
    <LayarPeta nama={membuat ? 'Pelanggan Baru' : 'Ubah Pelanggan'}>
      <FormScreen
        testID="layar-form-pelanggan"
        title={membuat ? 'Pelanggan Baru' : 'Ubah Pelanggan'}
        subtitle={kode || q.data?.nextKode || 'Kode dari server'}
        loading={q.isPending}
        error={q.isError && !q.data ? q.error : undefined}
        onRetry={() => void q.refetch()}
        submit={{ label: membuat ? 'Tambah Pelanggan' : 'Simpan Perubahan', onPress: () => void f.submit(), loading: f.saving, disabled: f.saving || (!membuat && !f.dirty) }}
      >
        <Field label="Nama" required placeholder="Nama pelanggan" value={f.values.nama} onChangeText={(t) => f.set('nama', t)} error={f.galat.nama} testID="pelanggan-nama" />
        <Field label="Telepon / WhatsApp" placeholder="08xx" keyboardType="phone-pad" value={f.values.nohp} onChangeText={(t) => f.set('nohp', t)} testID="pelanggan-hp" />
        <Field label="Alamat" placeholder="opsional" multiline value={f.values.alamat} onChangeText={(t) => f.set('alamat', t)} testID="pelanggan-alamat" />
        <Field
          label="Email"
          placeholder="opsional"
          keyboardType="email-address"
          autoCapitalize="none"
          autoCorrect={false}
          value={f.values.email}
          onChangeText={(t) => f.set('email', t)}
          error={f.galat.email}
          testID="pelanggan-email"
        />
        <SelectField
          label="Tipe harga"
          hint="Kosongkan untuk harga standar"
          value={f.values.kodeTipeHarga ?? TIPE_STANDAR}
          options={opsi}
          onChange={(v) => f.set('kodeTipeHarga', v === TIPE_STANDAR ? null : v)}
          testID="pelanggan-tipe"
        />
        <ToggleField label="Aktif" hint="Pelanggan nonaktif tidak muncul di pemilih kasir" value={f.values.aktif} onChange={(v) => f.set('aktif', v)} />
      </FormScreen>
    </LayarPeta>
  );
}
