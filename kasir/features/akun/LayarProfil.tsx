// The signed-in user's own data and password.
import { useEffect, useState } from 'react';
import { Pressable, View } from 'react-native';
import { useQueryClient } from '@tanstack/react-query';
import { KeyMinimalisticIcon } from '@solar-icons/react-native/linear/key-minimalistic';
import { UserIdIcon } from '@solar-icons/react-native/linear/user-id';
import { useColors } from '@/components/theme';
import { Button, Card, MuatHalaman, Screen, Txt, useToast } from '@/components/ui';
import { DatePickerModal, Field, LabelIsian } from '@/components/fields';
import { IkonKalender } from '@/components/ikon';
import { LayarPeta, useElemenPeta } from '@/components/peta/kait';
import { profileApi } from '@/lib/api';
import { useQueryLayar } from '@/lib/cache/kait';
import { tanggalSingkat } from '@/lib/format';
import { pesanGalat } from '@/lib/auth';
import { MuatGalat } from '@/components/templates';
import { bolehUbahPassword, formDariProfil, galatUlangPassword, isianProfil, subjudulProfil, type FormProfil, type Profil } from './aturan';

const KUNCI_PROFIL = ['me', 'profile'] as const;

function JudulKartu({ ikon: Ikon, teks }: { ikon: typeof UserIdIcon; teks: string }) {
  const w = useColors();
  return (
    <View style={{ flexDirection: 'row', alignItems: 'center', gap: 8, marginBottom: 14 }}>
      <Ikon size={18} color={w.ikon} />
      <Txt v="judulKartu" role="heading" aria-level={2}>
        {teks}
      </Txt>
    </View>
  );
}

function TombolTanggal({ nilai, onPress }: { nilai: string; onPress: () => void }) {
  const w = useColors();
  const teks = nilai ? tanggalSingkat(nilai) : 'Belum diisi';
  useElemenPeta({ peran: 'tombol', label: 'Tanggal lahir', aktif: true, kelas: 'tulis' }, onPress);
  return (
    <View style={{ marginBottom: 16 }}>
      <LabelIsian label="Tanggal lahir" />
      <Pressable
        role="button"
        accessibilityLabel={`Tanggal lahir, ${nilai ? teks : 'belum diisi'}`}
        onPress={onPress}
        className="flex-row items-center rounded-xl border border-outline-200 bg-background-0 px-3 active:opacity-80"
        style={{ gap: 10, paddingVertical: 11 }}
      >
        <IkonKalender size={18} color={w.textMuted} />
        <Txt v="badan" className={nilai ? 'text-typography-900' : 'text-typography-400'}>
          {teks}
        </Txt>
      </Pressable>
    </View>
  );
}

export function LayarProfil() {
  const toast = useToast();
  const qc = useQueryClient();
  const q = useQueryLayar({ queryKey: KUNCI_PROFIL, queryFn: () => profileApi.get() as Promise<Profil>, staleTime: 30_000 });
  const profil = q.data as Profil | undefined;
  const [form, setForm] = useState<FormProfil>(() => formDariProfil(profil));
  const [pilihTanggal, setPilihTanggal] = useState(false);
  const [menyimpan, setMenyimpan] = useState(false);
  const [pw, setPw] = useState({ lama: '', baru: '', ulang: '' });
  const [mengubah, setMengubah] = useState(false);

  useEffect(() => {
    if (profil) setForm(formDariProfil(profil));
  }, [profil]);

  const ubah = (k: keyof FormProfil) => (v: string) => setForm((f) => ({ ...f, [k]: v }));

  const simpan = async () => {
    setMenyimpan(true);
    try {
      const baru = await profileApi.update(isianProfil(form));
      qc.setQueryData(KUNCI_PROFIL, baru);
      toast.show('Profil diperbarui', 'success');
    } catch (e) {
      toast.show(pesanGalat(e, 'Gagal menyimpan profil'), 'error');
    } finally {
      setMenyimpan(false);
    }
  };

  const ubahPassword = async () => {
    setMengubah(true);
    try {
      await profileApi.changePassword(pw.lama, pw.baru);
      setPw({ lama: '', baru: '', ulang: '' });
      toast.show('Password berhasil diubah', 'success');
    } catch (e) {
      toast.show(pesanGalat(e, 'Gagal mengubah password'), 'error');
    } finally {
      setMengubah(false);
    }
  };

  return (
    <LayarPeta nama="Profil Saya">
      <Screen testID="layar-profil" readable header={{ title: 'Profil Saya', subtitle: subjudulProfil(profil), showBack: true }} contentStyle={{ padding: 16, gap: 16 }}>
        {q.isError && !profil ? (
          <MuatGalat error={q.error} onRetry={() => void q.refetch()} retrying={q.isFetching} />
        ) : q.isPending ? (
          <MuatHalaman rows={4} />
        ) : (
          <>
            <Card>
              <JudulKartu ikon={UserIdIcon} teks="Data diri" />
              <Field label="Nama" required value={form.nama} onChangeText={ubah('nama')} autoCapitalize="words" testID="profil-nama" />
              <Field label="No. HP" value={form.nohp} onChangeText={ubah('nohp')} keyboardType="phone-pad" testID="profil-hp" />
              <Field label="Alamat" value={form.alamat} onChangeText={ubah('alamat')} multiline testID="profil-alamat" />
              <TombolTanggal nilai={form.tgllahir} onPress={() => setPilihTanggal(true)} />
              {profil?.email ? (
                <Txt v="redup" style={{ marginBottom: 14 }}>
                  {`Email akun: ${profil.email} (diubah dari dashboard)`}
                </Txt>
              ) : null}
              <Button label="Simpan Profil" onPress={() => void simpan()} loading={menyimpan} disabled={!form.nama.trim()} testID="profil-simpan" />
            </Card>
            <Card>
              <JudulKartu ikon={KeyMinimalisticIcon} teks="Ganti password" />
              <Field label="Password lama" secureTextEntry value={pw.lama} onChangeText={(t) => setPw((p) => ({ ...p, lama: t }))} autoCapitalize="none" testID="profil-pw-lama" />
              <Field
                label="Password baru"
                hint="Minimal 6 karakter"
                secureTextEntry
                value={pw.baru}
                onChangeText={(t) => setPw((p) => ({ ...p, baru: t }))}
                autoCapitalize="none"
                testID="profil-pw-baru"
              />
              <Field
                label="Ulangi password baru"
                secureTextEntry
                value={pw.ulang}
                onChangeText={(t) => setPw((p) => ({ ...p, ulang: t }))}
                autoCapitalize="none"
                error={galatUlangPassword(pw.baru, pw.ulang)}
                testID="profil-pw-ulang"
              />
              <Button
                label="Ubah Password"
                onPress={() => void ubahPassword()}
                loading={mengubah}
                disabled={!bolehUbahPassword(pw.lama, pw.baru, pw.ulang, mengubah)}
                testID="profil-pw-ubah"
              />
            </Card>
          </>
        )}
      </Screen>
      <DatePickerModal
        visible={pilihTanggal}
        currentDate={form.tgllahir || '1990-01-01'}
        onSelect={(t) => setForm((f) => ({ ...f, tgllahir: t }))}
        onClose={() => setPilihTanggal(false)}
      />
    </LayarPeta>
  );
}
