// "Layanan Jasa": whether the store sells services, the check-in location policy, and the talents' fee schemes.
import { useEffect, useState } from 'react';
import { View } from 'react-native';
import { useRouter, type Href } from 'expo-router';
import { useQueryClient } from '@tanstack/react-query';
import { Button, Card, Chip, ChipRow, Field, LayarPeta, MuatGalat, MuatHalaman, NavRow, PressableCard, Screen, Section, StatusBadge, ToggleField, Txt, useToast } from '@/components/kit';
import { canKelolaPresetLayanan } from '@/lib/akses/cek';
import { useAksesSesi } from '@/lib/akses/konteks';
import { ownerSettingsApi, settingsApi } from '@/lib/api';
import { pesanGalat } from '@/lib/auth';
import { useQueryLayar } from '@/lib/cache/kait';
import { formatAmountInput } from '@/lib/format';
import { ketikPpn } from './aturan';
import { FORM_SKEMA_AWAL, bolehSimpanRadius, hintJualJasa, isianSkema, ringkasSkema, type FormSkema, type JawabanJasa } from './jasa';
import { KUNCI_LAYANAN, useSimpanCaraBerjualan } from './LayarLayanan';
import type { CaraBerjualan } from './pembayaran';

const KUNCI = ['settings-layanan-jasa'] as const;

const KEBIJAKAN = [
  { mode: 'OFF', judul: 'Nonaktif', teks: 'Lokasi tidak diminta saat check-in.' },
  { mode: 'RECORD', judul: 'Rekam saja', teks: 'Lokasi dicatat & jarak dihitung; check-in tidak pernah ditolak.' },
  { mode: 'ENFORCE', judul: 'Tegakkan radius', teks: 'Di luar radius ditolak — hanya untuk order yang punya koordinat acuan.' },
] as const;

export function LayarLayananJasa() {
  const router = useRouter();
  const toast = useToast();
  const qc = useQueryClient();
  const akses = useAksesSesi();
  const cara = useQueryLayar({ queryKey: KUNCI_LAYANAN, queryFn: () => settingsApi.caraBerjualan() as Promise<CaraBerjualan>, staleTime: 15_000, refetchOnMount: 'always' });
  const q = useQueryLayar({ queryKey: KUNCI, queryFn: () => ownerSettingsApi.layananJasa() as Promise<JawabanJasa>, staleTime: 15_000, refetchOnMount: 'always' });
  const simpanCara = useSimpanCaraBerjualan();
  const c = cara.data;
  const data = q.data;
  const [sibuk, setSibuk] = useState(false);
  const [radius, setRadius] = useState('');
  const [form, setForm] = useState<FormSkema>(FORM_SKEMA_AWAL);
  const tersimpanRadius = data?.kebijakan?.defaultRadiusM ?? null;
  useEffect(() => {
    if (tersimpanRadius != null) setRadius(String(tersimpanRadius));
  }, [tersimpanRadius]);

  const jualJasa = Boolean(c?.jualJasa);
  const ditawarkan = !c || jualJasa || Boolean(c.punyaLayanan);
  const ubahForm = <K extends keyof FormSkema>(k: K) => (v: FormSkema[K]) => setForm((f) => ({ ...f, [k]: v }));

  const kirim = async (body: Record<string, unknown>, pesan = 'Tersimpan') => {
    setSibuk(true);
    try {
      const baru = (await ownerSettingsApi.layananJasaIntent(body)) as JawabanJasa;
      qc.setQueryData(KUNCI, baru);
      toast.show(pesan, 'success');
      return true;
    } catch (e) {
      toast.show(pesanGalat(e, 'Gagal menyimpan'), 'error');
      return false;
    } finally {
      setSibuk(false);
    }
  };

  const mode = data?.kebijakan?.mode ?? 'RECORD';
  const tanpaKoordinat = data?.order?.tanpaKoordinat ?? 0;
  return (
    <LayarPeta nama="Layanan Jasa">
      <Screen testID="layar-pengaturan-layanan-jasa" readable header={{ title: 'Layanan Jasa', subtitle: 'Jual jasa, talent, preset & fee', showBack: true }} contentStyle={{ padding: 16, gap: 16 }}>
        <Section label="Layanan jasa">
          {cara.isError && !c ? <Txt v="sekunder">Pengaturan jual jasa gagal dimuat. Tarik untuk mencoba lagi.</Txt> : null}
          {c ? (
            <>
              <ToggleField label="Jual jasa" value={jualJasa} editable={Boolean(c.bolehUbah)} hint={hintJualJasa(jualJasa, Boolean(c.punyaLayanan))} onChange={(v) => void simpanCara({ jualJasa: v })} />
              {jualJasa ? (
                <ToggleField
                  label="Layanan butuh jadwal (talent)"
                  value={Boolean(c.layananTerjadwal)}
                  editable={Boolean(c.bolehUbah)}
                  hint="Pesanan dijadwalkan dan ditugaskan ke talent. Menyalakan Kelola Order, Order Saya, dan laporan talent."
                  onChange={(v) => void simpanCara({ layananTerjadwal: v })}
                />
              ) : null}
              {!c.bolehUbah ? <Txt v="redup">Anda tidak punya izin mengubah pengaturan umum toko.</Txt> : null}
            </>
          ) : null}
          {ditawarkan && canKelolaPresetLayanan(akses) ? (
            <NavRow title="Preset Layanan" description="Tambah atau ubah item katalog Layanan" onPress={() => router.push('/(app)/layanan-preset' as Href)} />
          ) : null}
        </Section>

        {!ditawarkan ? (
          <Card>
            <Txt v="sekunder">Nyalakan Jual jasa untuk mengatur kebijakan lokasi check-in dan skema fee talent.</Txt>
          </Card>
        ) : q.isError && !data ? (
          <MuatGalat error={q.error} onRetry={() => void q.refetch()} retrying={q.isFetching} />
        ) : !data ? (
          <MuatHalaman rows={3} />
        ) : (
          <>
            <Section label="Verifikasi lokasi check-in" card={false}>
              <View style={{ gap: 8 }}>
                {KEBIJAKAN.map((k) => {
                  const dipakai = mode === k.mode;
                  return (
                    <PressableCard
                      key={k.mode}
                      testID={`kebijakan-${k.mode}`}
                      accessibilityLabel={k.judul}
                      aria-selected={dipakai}
                      disabled={dipakai || sibuk}
                      onPress={() => void kirim({ intent: 'set-kebijakan', mode: k.mode, defaultRadiusM: tersimpanRadius ?? 500 })}
                      className={dipakai ? 'border-primary-500' : undefined}
                    >
                      <View style={{ flexDirection: 'row', alignItems: 'center', gap: 8 }}>
                        <Txt v="judulKartu" style={{ flex: 1 }}>
                          {k.judul}
                        </Txt>
                        {dipakai ? <StatusBadge label="Dipakai" tone="success" /> : null}
                      </View>
                      <Txt v="redup">{k.teks}</Txt>
                    </PressableCard>
                  );
                })}
              </View>
              {mode === 'ENFORCE' && tanpaKoordinat > 0 ? (
                <Card className="border-warning-300 bg-warning-50">
                  <Txt v="sekunder">
                    {`${tanpaKoordinat} dari ${data.order?.aktif ?? 0} order aktif belum punya koordinat acuan — untuk order itu radius tidak ditegakkan. Isi koordinatnya dari Manajemen Order di web bila memang ingin dijaga.`}
                  </Txt>
                </Card>
              ) : null}
            </Section>

            <Section label="Radius bawaan (meter)">
              <Field label="Radius bawaan (meter)" keyboardType="number-pad" value={radius} onChangeText={(t: string) => setRadius(t.replace(/\D/g, '').slice(0, 6))} hint="Dipakai bila order tidak menetapkan radius sendiri." />
              <Button
                label="Simpan radius"
                variant="secondary"
                disabled={sibuk || !bolehSimpanRadius(radius, tersimpanRadius)}
                onPress={() => void kirim({ intent: 'set-kebijakan', mode, defaultRadiusM: Number(radius) })}
              />
            </Section>

            <Section label="Skema kompensasi">
              <Txt v="redup" style={{ marginBottom: 12 }}>
                Baris &quot;Bawaan toko&quot; berlaku untuk setiap talent yang tidak punya skema sendiri. Menyimpan skema baru tidak mengubah fee yang sudah lahir.
              </Txt>
              <ChipRow wrap label="Berlaku untuk">
                <Chip label="Bawaan toko (semua talent)" active={form.talentId === null} onPress={() => ubahForm('talentId')(null)} />
                {(data.talent ?? []).map((t) => (
                  <Chip key={t.id} label={t.nama} active={form.talentId === t.id} onPress={() => ubahForm('talentId')(t.id)} />
                ))}
              </ChipRow>
              <View style={{ height: 12 }} />
              <ChipRow wrap label="Skema">
                <Chip label="Bagi hasil (persen per order)" active={form.skema === 'BAGI_HASIL'} onPress={() => ubahForm('skema')('BAGI_HASIL')} />
                <Chip label="Gaji per periode" active={form.skema === 'GAJI'} onPress={() => ubahForm('skema')('GAJI')} />
              </ChipRow>
              <View style={{ height: 12 }} />
              {form.skema === 'BAGI_HASIL' ? (
                <>
                  <Field label="Persen talent (%)" keyboardType="number-pad" value={form.persenTalent} onChangeText={(t: string) => ubahForm('persenTalent')(ketikPpn(t))} />
                  <ChipRow wrap label="Basis">
                    <Chip label="Bruto — yang dibayar pelanggan" active={form.basis === 'BRUTO'} onPress={() => ubahForm('basis')('BRUTO')} />
                    <Chip label="Neto — setelah modal bahan" active={form.basis === 'NETO'} onPress={() => ubahForm('basis')('NETO')} />
                  </ChipRow>
                  <View style={{ height: 12 }} />
                  <ToggleField label="Item pulsa/token/transfer/tarik ikut basis" hint="Jasa kas hanya fee-nya yang dihitung." value={form.ikutItemNonjasa} onChange={ubahForm('ikutItemNonjasa')} />
                </>
              ) : (
                <>
                  <Field label="Gaji per periode" keyboardType="number-pad" value={formatAmountInput(form.gajiPerPeriode)} onChangeText={(t: string) => ubahForm('gajiPerPeriode')(t.replace(/\D/g, '').slice(0, 13))} />
                  <ChipRow wrap label="Periode">
                    {(['BULANAN', 'MINGGUAN', 'HARIAN'] as const).map((p) => (
                      <Chip key={p} label={p === 'BULANAN' ? 'Bulanan' : p === 'MINGGUAN' ? 'Mingguan' : 'Harian'} active={form.periode === p} onPress={() => ubahForm('periode')(p)} />
                    ))}
                  </ChipRow>
                  <View style={{ height: 12 }} />
                  <Field label="Insentif per order" keyboardType="number-pad" value={formatAmountInput(form.insentifPerOrder)} onChangeText={(t: string) => ubahForm('insentifPerOrder')(t.replace(/\D/g, '').slice(0, 13))} />
                </>
              )}
              <Field label="Catatan" value={form.catatan} onChangeText={ubahForm('catatan')} />
              <Txt v="redup" style={{ marginBottom: 12 }}>
                Berlaku mulai hari ini. Untuk tanggal mulai di masa depan, pakai halaman web.
              </Txt>
              <Button label="Simpan skema" loading={sibuk} disabled={sibuk} onPress={() => void kirim({ intent: 'set-skema', ...isianSkema(form) })} testID="simpan-skema" />
            </Section>

            <Section label="Riwayat skema">
              {(data.skema ?? []).length === 0 ? <Txt v="redup">Belum ada skema — fee tidak lahir sampai skema diatur.</Txt> : null}
              {(data.skema ?? []).map((s) => (
                <View key={s.id} testID={`skema-${s.id}`} style={{ paddingVertical: 8, gap: 2 }}>
                  <Txt v="badanTegas">{s.talentNama ?? 'Bawaan toko'}</Txt>
                  <Txt v="sekunder">{ringkasSkema(s)}</Txt>
                  <Txt v="redup">{`Berlaku dari ${s.berlakuDari}`}</Txt>
                  {s.catatan ? <Txt v="redup">{s.catatan}</Txt> : null}
                  <View style={{ flexDirection: 'row' }}>
                    <Button
                      label="Hapus"
                      size="sm"
                      variant="danger"
                      fullWidth={false}
                      accessibilityLabel={`Hapus skema ${s.talentNama ?? 'Bawaan toko'}`}
                      disabled={sibuk}
                      onPress={() => void kirim({ intent: 'hapus-skema', id: s.id }, 'Baris skema dihapus. Fee yang sudah lahir tidak berubah.')}
                    />
                  </View>
                </View>
              ))}
            </Section>
          </>
        )}
      </Screen>
    </LayarPeta>
  );
}
