// One team account: created with a username and a password, or changed (an empty password keeps the old one).
import { useMemo } from 'react';
import { useLocalSearchParams } from 'expo-router';
import { Field, FormScreen, LayarPeta, SelectField, useFormScreen } from '@/components/kit';
import { userAdminApi } from '@/lib/api';
import { useQueryLayar } from '@/lib/cache/kait';
import { isianAkun, validasiAkun, type IsianAkun, type Posisi } from './aturan';

type Jawaban = { user?: { username: string; nama: string; jabatan: string | null; nohp: string | null; alamat: string | null }; positions?: Posisi[] };

const KOSONG: IsianAkun = { username: '', nama: '', jabatan: null, password: '', nohp: '', alamat: '' };

export function LayarFormPengguna() {
  const { username } = useLocalSearchParams<{ username?: string }>();
  const membuat = !username;
  const q = useQueryLayar({
    queryKey: ['user-form', username ?? null],
    queryFn: async (): Promise<Jawaban> => (membuat ? ((await userAdminApi.list({ page: 1 })) as Jawaban) : ((await userAdminApi.detail(username!)) as Jawaban)),
  });
  const u = q.data?.user;
  const awal = useMemo<IsianAkun>(
    () => (u ? { username: u.username, nama: u.nama ?? '', jabatan: u.jabatan ?? null, password: '', nohp: u.nohp ?? '', alamat: u.alamat ?? '' } : KOSONG),
    [u],
  );
  const validasi = useMemo(() => validasiAkun(membuat), [membuat]);
  const f = useFormScreen<IsianAkun>({
    initial: awal,
    validate: validasi,
    save: (v) => (membuat ? userAdminApi.create(isianAkun(v, true)) : userAdminApi.update(username!, isianAkun(v, false))),
    invalidates: ['users-admin', 'user-form'],
    successMessage: membuat ? 'Pengguna ditambahkan' : 'Pengguna diperbarui',
    errorMessage: 'Gagal menyimpan pengguna',
  });
  // The owner's own role is not among the roles that may be given; it is shown, not offered.
  const posisi = q.data?.positions ?? [];
  const opsi = [...posisi, ...(u?.jabatan && !posisi.some((p) => p.kode === u.jabatan) ? [{ kode: u.jabatan, nama: u.jabatan }] : [])].map((p) => ({
    value: p.kode,
    label: p.nama || p.kode,
  }));

  return (
    <LayarPeta nama={membuat ? 'Pengguna Baru' : 'Ubah Pengguna'}>
      <FormScreen
        testID="layar-form-pengguna"
        title={membuat ? 'Pengguna Baru' : 'Ubah Pengguna'}
        subtitle={membuat ? 'Akun untuk anggota tim' : username}
        loading={q.isPending}
        error={q.isError && !q.data ? q.error : undefined}
        onRetry={() => void q.refetch()}
        submit={{ label: membuat ? 'Buat Akun' : 'Simpan Perubahan', onPress: () => void f.submit(), loading: f.saving, disabled: !membuat && !f.dirty }}
      >
        {membuat ? (
          <Field
            label="Username"
            required
            placeholder="mis. kasir2 — huruf kecil, tanpa spasi"
            autoCapitalize="none"
            autoCorrect={false}
            hint="Dipakai untuk login; server memastikan belum dipakai siapa pun."
            value={f.values.username}
            onChangeText={(t) => f.set('username', t)}
            error={f.galat.username}
            testID="pengguna-username"
          />
        ) : null}
        <Field label="Nama" required placeholder="Nama lengkap" value={f.values.nama} onChangeText={(t) => f.set('nama', t)} error={f.galat.nama} testID="pengguna-nama" />
        <SelectField
          label="Jabatan"
          required
          placeholder="Pilih jabatan"
          hint="Hak akses mengikuti jabatan; kode OWNER/ADMIN menentukan tier keanggotaan."
          value={f.values.jabatan}
          options={opsi}
          onChange={(v) => f.set('jabatan', v)}
          error={f.galat.jabatan}
          testID="pengguna-jabatan"
        />
        <Field
          label={membuat ? 'Password' : 'Password baru'}
          required={membuat}
          placeholder={membuat ? 'minimal 6 karakter' : 'kosongkan bila tidak diganti'}
          secureTextEntry
          autoCapitalize="none"
          value={f.values.password}
          onChangeText={(t) => f.set('password', t)}
          error={f.galat.password}
          testID="pengguna-password"
        />
        <Field label="Telepon / WhatsApp" placeholder="08xx" keyboardType="phone-pad" value={f.values.nohp} onChangeText={(t) => f.set('nohp', t)} testID="pengguna-hp" />
        <Field label="Alamat" multiline value={f.values.alamat} onChangeText={(t) => f.set('alamat', t)} testID="pengguna-alamat" />
      </FormScreen>
    </LayarPeta>
  );
}
