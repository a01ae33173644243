// "Asisten Toko": what the store's assistant does on the server without being asked (daily report, reminders,
// stock optimisation) and the per-price-range optimisation configurations.
import { useEffect, useState } from 'react';
import { View } from 'react-native';
import { useQueryClient } from '@tanstack/react-query';
import {
  Button,
  Card,
  DeleteConfirmation,
  Field,
  FormSheet,
  HeaderAction,
  LayarPeta,
  MuatGalat,
  MuatHalaman,
  RowActions,
  Screen,
  SelectField,
  ToggleField,
  Txt,
  useToast,
} from '@/components/kit';
import { AddCircleIcon } from '@solar-icons/react-native/bold-duotone/add-circle';
import type { IkonKomponen } from '@/components/ikon';
import { settingsApi } from '@/lib/api';
import { pesanGalat } from '@/lib/auth';
import { useQueryLayar } from '@/lib/cache/kait';
import {
  JARAK_OPTIMASI,
  formKonfigAwal,
  isianKonfig,
  isianSimpan,
  ketikAngka,
  ketikBuffer,
  petunjukOptimasi,
  petunjukStaf,
  ringkasKonfig,
  tampilHarga,
  type DrafAi,
  type FormKonfig,
  type KonfigOptimasi,
  type PengaturanAi,
} from './pengaturanAsisten';

const KUNCI = ['settings-ai'] as const;
const IKON_TAMBAH = AddCircleIcon as unknown as IkonKomponen;

function Judul({ children }: { children: string }) {
  return (
    <Txt v="judulKartu" role="heading" aria-level={2} style={{ marginBottom: 8 }}>
      {children}
    </Txt>
  );
}

export function LayarAsistenToko() {
  const toast = useToast();
  const qc = useQueryClient();
  const q = useQueryLayar({ queryKey: KUNCI, queryFn: () => settingsApi.ai() as Promise<PengaturanAi>, staleTime: 30_000 });
  const data = q.data;
  const [draf, setDraf] = useState<DrafAi | null>(null);
  const [menyimpan, setMenyimpan] = useState(false);
  const [form, setForm] = useState<{ id?: KonfigOptimasi['id']; isi: FormKonfig } | null>(null);
  const [ketikHapus, setKetikHapus] = useState<KonfigOptimasi | null>(null);
  const [sibukKonfig, setSibukKonfig] = useState(false);

  useEffect(() => {
    if (data) setDraf(isianSimpan(data));
  }, [data]);

  const boleh = Boolean(data?.can?.edit);
  const ubah = <K extends keyof DrafAi>(k: K) => (v: DrafAi[K]) => setDraf((d) => (d ? { ...d, [k]: v } : d));

  const simpan = async () => {
    if (!draf) return;
    setMenyimpan(true);
    try {
      await settingsApi.updateAi(isianSimpan(draf) as unknown as Record<string, unknown>);
      toast.show('Pengaturan asisten disimpan', 'success');
      await qc.invalidateQueries({ queryKey: KUNCI });
    } catch (e) {
      toast.show(pesanGalat(e, 'Gagal menyimpan'), 'error');
    } finally {
      setMenyimpan(false);
    }
  };

  const konfig = async (aksi: 'add' | 'edit' | 'delete', isi: Record<string, unknown>, selesai: () => void) => {
    setSibukKonfig(true);
    try {
      await settingsApi.stockOpt(aksi, isi);
      toast.show('Konfigurasi optimasi disimpan', 'success');
      selesai();
      await qc.invalidateQueries({ queryKey: KUNCI });
    } catch (e) {
      toast.show(pesanGalat(e, 'Gagal memproses konfigurasi'), 'error');
    } finally {
      setSibukKonfig(false);
    }
  };

  const opsiHari = (ns: readonly number[]) => ns.map((n) => ({ value: String(n), label: `${n} hari` }));
  const isi = form?.isi;
  const ubahForm = (k: keyof FormKonfig) => (v: string) => setForm((f) => (f ? { ...f, isi: { ...f.isi, [k]: v } } : f));

  return (
    <LayarPeta nama="Asisten Toko">
      <Screen
        testID="layar-asisten-toko"
        readable
        header={{ title: 'Asisten Toko', subtitle: 'Laporan, pengingat & optimasi stok otomatis', showBack: true }}
        contentStyle={{ padding: 16, gap: 16 }}
      >
        {q.isError && !data ? (
          <MuatGalat error={q.error} onRetry={() => void q.refetch()} retrying={q.isFetching} />
        ) : !data || !draf ? (
          <MuatHalaman rows={4} />
        ) : (
          <>
            <Card>
              <Judul>Laporan harian</Judul>
              <ToggleField label="Kirim laporan harian" hint="Ke WhatsApp pemilik setiap hari" value={draf.reportEnabled} onChange={ubah('reportEnabled')} editable={boleh} />
              <Field label="Jam kirim (HH:mm)" placeholder="21:00" value={draf.reportTime} onChangeText={ubah('reportTime')} editable={boleh} testID="ai-jam" />
              <Field
                label="Penerima tambahan (username, pisahkan koma)"
                placeholder="mis. kasir1, admin"
                hint={petunjukStaf(data.staff)}
                value={draf.reportRecipients}
                onChangeText={ubah('reportRecipients')}
                editable={boleh}
                testID="ai-penerima"
              />
              <ToggleField label="Tetap kirim saat tidak ada penjualan" value={draf.reportOnZeroSales} onChange={ubah('reportOnZeroSales')} editable={boleh} />
            </Card>
            <Card>
              <Judul>Pengingat</Judul>
              <ToggleField label="Stok menipis" value={draf.lowStockAlert} onChange={ubah('lowStockAlert')} editable={boleh} />
              <ToggleField label="Hutang jatuh tempo" value={draf.debtReminder} onChange={ubah('debtReminder')} editable={boleh} />
              <ToggleField label="Analisis toko mingguan" value={draf.weeklyAnalysis} onChange={ubah('weeklyAnalysis')} editable={boleh} />
              <ToggleField
                label="Panduan toko baru via WhatsApp"
                hint="14 hari pertama, sekali per langkah yang belum dikerjakan"
                value={draf.onboardingWa}
                onChange={ubah('onboardingWa')}
                editable={boleh}
              />
              <ToggleField label="Stok kadaluarsa" value={draf.expiryAlert} onChange={ubah('expiryAlert')} editable={boleh} />
              <SelectField
                label="Horizon kadaluarsa (hari)"
                value={String(draf.expiryAlertDays)}
                options={opsiHari(data.expiryAlertDayOptions ?? [])}
                onChange={(v) => ubah('expiryAlertDays')(Number(v))}
                editable={boleh}
                testID="ai-horizon"
              />
            </Card>
            <Card>
              <Judul>Optimasi stok otomatis</Judul>
              <ToggleField
                label="Aktifkan optimasi stok minimum"
                hint={petunjukOptimasi(data.stockOptimizeLastRunDate)}
                value={draf.stockOptimizeEnabled}
                onChange={ubah('stockOptimizeEnabled')}
                editable={boleh}
              />
              <SelectField
                label="Jarak antar-optimasi"
                value={String(draf.stockOptimizeIntervalDays)}
                options={opsiHari(JARAK_OPTIMASI)}
                onChange={(v) => ubah('stockOptimizeIntervalDays')(Number(v))}
                editable={boleh}
                testID="ai-jarak"
              />
            </Card>
            {boleh ? <Button label="Simpan Pengaturan Asisten" fullWidth loading={menyimpan} disabled={menyimpan} onPress={() => void simpan()} testID="ai-simpan" /> : null}
            <Card>
              <View style={{ flexDirection: 'row', alignItems: 'center', justifyContent: 'space-between', marginBottom: 8 }}>
                <Txt v="judulKartu" role="heading" aria-level={2} style={{ flex: 1 }}>
                  Konfigurasi optimasi per rentang harga
                </Txt>
                {boleh ? <HeaderAction icon={IKON_TAMBAH} label="Tambah konfigurasi" onPress={() => setForm({ isi: formKonfigAwal() })} testID="konfig-tambah" /> : null}
              </View>
              {data.stockOptConfigs.length === 0 ? (
                <Txt v="sekunder">Belum ada konfigurasi — optimasi memakai bawaan.</Txt>
              ) : (
                <View style={{ gap: 8 }}>
                  {data.stockOptConfigs.map((c) => (
                    <View key={String(c.id)} testID="konfig-kartu" style={{ flexDirection: 'row', alignItems: 'center', gap: 8, paddingVertical: 6 }}>
                      <View style={{ flex: 1 }}>
                        <Txt v="badanTegas">{c.name}</Txt>
                        <Txt v="sekunder">{ringkasKonfig(c)}</Txt>
                      </View>
                      {boleh ? (
                        <RowActions
                          row={c}
                          actions={[
                            { key: 'ubah', label: 'Ubah', tone: 'primary', onPress: (r) => setForm({ id: r.id, isi: formKonfigAwal(r) }) },
                            {
                              key: 'hapus',
                              label: 'Hapus',
                              tone: 'danger',
                              confirm: { title: 'Hapus konfigurasi?', message: `${c.name}. Anda akan diminta mengetik ulang namanya.`, confirmLabel: 'Lanjut' },
                              onPress: (r) => setKetikHapus(r),
                            },
                          ]}
                        />
                      ) : null}
                    </View>
                  ))}
                </View>
              )}
            </Card>
          </>
        )}
      </Screen>
      <FormSheet
        visible={form !== null}
        onClose={() => setForm(null)}
        title={form?.id === undefined ? 'Konfigurasi baru' : 'Ubah konfigurasi'}
        onSubmit={() => {
          if (!form) return;
          void konfig(form.id === undefined ? 'add' : 'edit', isianKonfig(form.isi, form.id), () => setForm(null));
        }}
        submitDisabled={!isi?.name.trim()}
        busy={sibukKonfig}
        testID="lembar-konfig"
      >
        {isi ? (
          <>
            <Field label="Nama" required value={isi.name} onChangeText={ubahForm('name')} testID="konfig-nama" />
            <Field label="Harga min (Rp)" keyboardType="number-pad" value={tampilHarga(isi.min)} onChangeText={(t: string) => ubahForm('min')(ketikAngka(t))} testID="konfig-min" />
            <Field label="Harga maks (Rp)" keyboardType="number-pad" placeholder="kosong = ∞" value={tampilHarga(isi.max)} onChangeText={(t: string) => ubahForm('max')(ketikAngka(t))} testID="konfig-maks" />
            <Field label="Safety buffer (×)" keyboardType="decimal-pad" value={isi.buffer} onChangeText={(t: string) => ubahForm('buffer')(ketikBuffer(t))} testID="konfig-buffer" />
            <Field label="Prioritas" keyboardType="number-pad" value={isi.priority} onChangeText={(t: string) => ubahForm('priority')(ketikAngka(t))} testID="konfig-prioritas" />
          </>
        ) : null}
      </FormSheet>
      <DeleteConfirmation
        visible={ketikHapus !== null}
        title="Hapus konfigurasi optimasi?"
        message="Produk pada rentang harga ini kembali memakai bawaan. Ketik ulang nama konfigurasi."
        pembanding={ketikHapus?.name ?? ''}
        labelPembanding="Nama konfigurasi"
        busy={sibukKonfig}
        onCancel={() => setKetikHapus(null)}
        onConfirm={(ketik) => {
          if (!ketikHapus) return;
          void konfig('delete', { id: ketikHapus.id, confirm: ketik }, () => setKetikHapus(null));
        }}
      />
    </LayarPeta>
  );
}
