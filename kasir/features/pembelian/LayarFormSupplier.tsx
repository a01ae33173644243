// A new supplier (its code proposed by the server) or an existing one's name, phone and address.
import { useMemo } from 'react';
import { useLocalSearchParams } from 'expo-router';
import { Card, Field, FormScreen, LayarPeta, useFormScreen } from '@/components/kit';
import { supplierApi } from '@/lib/api';
import { useQueryLayar } from '@/lib/cache/kait';
import { isianSupplier, type FormSupplier } from './supplier';
import type { DataSupplier } from './tipe';

export function LayarFormSupplier() {
  const { kode: param } = useLocalSearchParams<{ kode?: string }>();
  const kode = typeof param === 'string' && param !== '' ? param : null;
  const q = useQueryLayar({
    queryKey: ['supplier-form', kode],
    queryFn: () => supplierApi.detail(kode) as Promise<{ supplier: DataSupplier | null; nextKode: string }>,
    staleTime: 30_000,
  });
  const s = q.data?.supplier;
  const awal = useMemo<FormSupplier>(() => ({ nama: s?.nama ?? '', nohp: s?.nohp ?? '', alamat: s?.alamat ?? '' }), [s]);
  const f = useFormScreen<FormSupplier>({
    initial: awal,
    save: (v) => (kode ? supplierApi.update(kode, isianSupplier(v)) : supplierApi.create({ kode: q.data?.nextKode, ...isianSupplier(v) })),
    invalidates: ['suppliers', 'supplier-form', 'stock-suppliers'],
    successMessage: kode ? 'Supplier diperbarui' : 'Supplier ditambahkan',
    errorMessage: 'Gagal menyimpan supplier',
  });
  const berubah = f.values.nama !== awal.nama || f.values.nohp !== awal.nohp || f.values.alamat !== awal.alamat;
  const judul = kode ? 'Ubah Supplier' : 'Supplier Baru';

  return (
    <LayarPeta nama={judul}>
      <FormScreen
        testID="layar-form-supplier"
        title={judul}
        subtitle={kode ?? q.data?.nextKode ?? 'Kode dari server'}
        loading={q.isPending}
        error={q.isError && !q.data ? q.error : undefined}
        onRetry={() => void q.refetch()}
        submit={{
          label: kode ? 'Simpan Perubahan' : 'Tambah Supplier',
          onPress: () => void f.submit(),
          loading: f.saving,
          disabled: f.saving || f.values.nama.trim() === '' || (kode !== null && !berubah),
        }}
      >
        <Card>
          <Field testID="supplier-nama" label="Nama" required placeholder="Nama supplier" value={f.values.nama} onChangeText={(t) => f.set('nama', t)} />
          <Field testID="supplier-nohp" label="Telepon / WhatsApp" placeholder="08xx" keyboardType="phone-pad" value={f.values.nohp} onChangeText={(t) => f.set('nohp', t)} />
          <Field testID="supplier-alamat" label="Alamat" placeholder="opsional" multiline numberOfLines={3} value={f.values.alamat} onChangeText={(t) => f.set('alamat', t)} />
        </Card>
      </FormScreen>
    </LayarPeta>
  );
}
