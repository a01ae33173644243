// "Backup Data": every table of the store as one ZIP archive, or one table as CSV, after the owner's password.
import { useState } from 'react';
import { View } from 'react-native';
import { Button, Card, Field, LayarPeta, MuatGalat, MuatHalaman, Screen, SelectField, Txt, useToast } from '@/components/kit';
import { ownerSettingsApi } from '@/lib/api';
import { useAuthStore, pesanGalat } from '@/lib/auth';
import { useQueryLayar } from '@/lib/cache/kait';
import { tanggalLokal } from '@/lib/format';
import { jalankanBackupPenuh, type TabelBackup } from './backup';
import { bagikanBinerSebagaiBerkas, bagikanTeksSebagaiBerkas } from '@/features/perkakas/unduhan';
import { namaBerkasPdf } from '@/features/perkakas/dokumenHtml';

type Ekspor = { kode: string; csv: string; rowCount: number };

export function LayarBackup() {
  const toast = useToast();
  const namaToko = useAuthStore((s) => s.storeName);
  const q = useQueryLayar({
    queryKey: ['settings-backup'],
    queryFn: () => ownerSettingsApi.backupTables() as Promise<{ tables?: TabelBackup[] }>,
    staleTime: 300_000,
  });
  const tabel = q.data?.tables ?? [];
  const [password, setPassword] = useState('');
  const [progres, setProgres] = useState<string | null>(null);
  const [semua, setSemua] = useState(false);
  const [satu, setSatu] = useState(false);
  const [pilihan, setPilihan] = useState<string | null>(null);
  const sibuk = semua || satu;

  const backupSemua = async () => {
    setSemua(true);
    setProgres('Menyiapkan…');
    try {
      const akhir = await jalankanBackupPenuh({
        tabel,
        toko: namaToko,
        progres: setProgres,
        ekspor: (kode) => ownerSettingsApi.backupExport(kode, password) as Promise<Ekspor>,
        simpan: async (isi, nama) => {
          const h = await bagikanBinerSebagaiBerkas({ data: isi, namaBerkas: nama, mimeType: 'application/zip', dialogTitle: 'Simpan backup' });
          return h.ok ? { ok: true } : { ok: false, message: h.message ?? 'Gagal menyimpan berkas' };
        },
      });
      if (akhir.ok) {
        toast.show(akhir.pesan, akhir.jenis);
        setPassword('');
      } else toast.show(akhir.pesan || 'Gagal membuat backup', 'error');
    } catch (e) {
      toast.show(pesanGalat(e, 'Gagal membuat backup'), 'error');
    } finally {
      setProgres(null);
      setSemua(false);
    }
  };

  const eksporSatu = async () => {
    if (!pilihan) return;
    setSatu(true);
    try {
      const a = (await ownerSettingsApi.backupExport(pilihan, password)) as Ekspor;
      const nama = namaBerkasPdf(a.kode, tanggalLokal(new Date())).replace(/\.pdf$/, '.csv');
      const s = await bagikanTeksSebagaiBerkas({ teks: a.csv, namaBerkas: nama, mimeType: 'text/csv', dialogTitle: `Ekspor ${a.kode}` });
      if (!s.ok) throw new Error(s.message);
      toast.show(`${a.rowCount} baris diekspor`, 'success');
      setPassword('');
    } catch (e) {
      toast.show(pesanGalat(e, 'Gagal mengekspor'), 'error');
    } finally {
      setSatu(false);
    }
  };

  return (
    <LayarPeta nama="Backup Data">
      <Screen testID="layar-backup" readable header={{ title: 'Backup Data', subtitle: 'Simpan salinan data toko', showBack: true }} contentStyle={{ padding: 16, gap: 16 }}>
        {q.isError && !q.data ? (
          <MuatGalat error={q.error} onRetry={() => void q.refetch()} retrying={q.isFetching} />
        ) : q.isPending ? (
          <MuatHalaman rows={3} />
        ) : (
          <>
            <Card>
              <Txt v="judulKartu" role="heading" aria-level={2} style={{ marginBottom: 6 }}>
                Seluruh tabel
              </Txt>
              <Txt v="redup" style={{ marginBottom: 14 }}>
                {`${tabel.length} tabel menjadi satu berkas .zip (satu CSV per tabel + ringkasan). Inilah cadangan yang disimpan rutin — salin ke flashdisk atau cloud Anda sendiri.`}
              </Txt>
              <Field
                label="Password akun Anda"
                required
                secureTextEntry
                autoCapitalize="none"
                autoCorrect={false}
                value={password}
                onChangeText={setPassword}
                editable={!sibuk}
                hint="Ekspor data butuh konfirmasi password (sama dengan dashboard)."
                testID="backup-password"
              />
              <Button
                label="Backup semua tabel (.zip)"
                onPress={() => void backupSemua()}
                loading={semua}
                loadingLabel={progres ?? 'Menyiapkan…'}
                disabled={sibuk || !password}
                testID="backup-semua"
              />
            </Card>
            <Card>
              <Txt v="judulKartu" role="heading" aria-level={2} style={{ marginBottom: 6 }}>
                Satu tabel
              </Txt>
              <Txt v="redup" style={{ marginBottom: 14 }}>
                Untuk memeriksa atau memperbaiki satu daftar saja.
              </Txt>
              <SelectField
                label="Tabel"
                placeholder="Pilih tabel"
                value={pilihan}
                options={tabel.map((t) => ({ value: t.kode, label: t.label }))}
                onChange={(v) => setPilihan(v)}
                editable={!sibuk}
                testID="backup-tabel"
              />
              <Button
                label="Ekspor CSV"
                variant="secondary"
                accessibilityLabel="Ekspor satu tabel sebagai CSV"
                onPress={() => void eksporSatu()}
                loading={satu}
                disabled={sibuk || !password || !pilihan}
                testID="backup-satu"
              />
            </Card>
            <View style={{ paddingHorizontal: 4 }}>
              <Txt v="redup">
                Pemulihan (restore) dan reset data dilakukan dari dashboard web. Keduanya menulis ke data toko dan berjalan dua tahap: pratinjau dulu, lalu diterapkan.
              </Txt>
            </View>
          </>
        )}
      </Screen>
    </LayarPeta>
  );
}
