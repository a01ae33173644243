// "Layanan Meja": the table-service mode, the table bill's charges, kitchen stations, and the store's areas and
// tables. The screen re-reads every few seconds while shown; a field being typed in keeps its text.
import { useEffect, useRef, useState } from 'react';
import { View } from 'react-native';
import { useQueryClient } from '@tanstack/react-query';
import {
  Button, Chip, ChipRow, ConfirmSheet, Field, LayarPeta, MuatGalat, MuatHalaman, PressableCard, Screen, Section, StatusBadge, ToggleField, Txt, useToast,
} from '@/components/kit';
import { ownerSettingsApi } from '@/lib/api';
import { pesanGalat } from '@/lib/auth';
import { useQueryLayar } from '@/lib/cache/kait';
import { syncCatalogFromServer } from '@/lib/sync';
import { bacaPersenMeja } from './laci';
import { INTERVAL_SEGAR_MS, barisMeja, pesanTambahMassal, teksPersenMeja, type JawabanMeja, type MejaAtur, type StasiunAtur } from './meja';

const KUNCI = ['settings-layanan-meja'] as const;

const MODE = [
  { mode: 'OFF', judul: 'Tidak dipakai', teks: 'Kasir seperti biasa.' },
  { mode: 'COUNTER', judul: 'Pesan di kasir, diantar ke meja', teks: 'Jenis order, meja/nama, catatan item, tiket dapur.' },
  { mode: 'MEJA', judul: 'Pelayan mencatat di meja', teks: 'Bill terbuka per meja, dikirim ke dapur per ronde, ditagih kasir.' },
] as const;

const PEMBULATAN = [
  { nilai: 0, label: 'Tanpa' },
  { nilai: 100, label: '100' },
  { nilai: 500, label: '500' },
  { nilai: 1000, label: '1.000' },
] as const;

type Tanya = { judul: string; pesan: string; jalan: () => void } | null;

export function LayarLayananMeja() {
  const toast = useToast();
  const qc = useQueryClient();
  const q = useQueryLayar({
    queryKey: KUNCI,
    queryFn: () => ownerSettingsApi.layananMeja() as Promise<JawabanMeja>,
    staleTime: 5_000,
    refetchInterval: INTERVAL_SEGAR_MS,
  });
  const data = q.data;
  const [sibuk, setSibuk] = useState(false);
  const [tanya, setTanya] = useState<Tanya>(null);
  // The bill's fields are filled from the first answer only.
  const [tagihan, setTagihan] = useState<{ service: string; pajak: string; aktif: boolean; bulat: number } | null>(null);
  const [galatTagihan, setGalatTagihan] = useState<string | null>(null);
  const [galatStasiun, setGalatStasiun] = useState<string | null>(null);
  // Station names being typed: the re-read must not replace them until editing ends.
  const [draf, setDraf] = useState<Record<string, string>>({});
  const [stasiunBaru, setStasiunBaru] = useState('');
  const [awalan, setAwalan] = useState('Meja');
  const [dari, setDari] = useState('1');
  const [sampai, setSampai] = useState('10');
  const [areaBaru, setAreaBaru] = useState('');
  const terisi = useRef(false);

  const isiTagihan = (r: JawabanMeja['resto']) =>
    r &&
    setTagihan({ service: teksPersenMeja(r.serviceChargePersen), pajak: teksPersenMeja(r.pajakRestoPersen), aktif: Boolean(r.pajakRestoAktif), bulat: r.pembulatanKelipatan ?? 0 });
  useEffect(() => {
    if (data?.resto && !terisi.current) {
      terisi.current = true;
      isiTagihan(data.resto);
    }
  }, [data]);

  const kirim = async <T,>(aksi: () => Promise<T>, o: { pesan?: string; galat?: (m: string) => void; fallback?: string } = {}): Promise<T | null> => {
    setSibuk(true);
    try {
      const r = await aksi();
      toast.show(o.pesan ?? 'Tersimpan', 'success');
      await qc.invalidateQueries({ queryKey: KUNCI });
      return r;
    } catch (e) {
      const m = pesanGalat(e, o.fallback ?? 'Gagal memproses');
      if (o.galat) o.galat(m);
      else toast.show(m, 'error');
      return null;
    } finally {
      setSibuk(false);
    }
  };

  const pilihMode = async (mode: string) => {
    const ok = await kirim(() => ownerSettingsApi.layananMejaIntent('set-mode', { mode }));
    // The cashier's table mode rides on the catalogue.
    if (ok !== null) void syncCatalogFromServer().catch(() => {});
  };

  const simpanTagihan = async () => {
    if (!tagihan) return;
    const service = bacaPersenMeja(tagihan.service);
    const pajak = bacaPersenMeja(tagihan.pajak);
    if (service === null || pajak === null) {
      setGalatTagihan('Persen harus berupa angka.');
      return;
    }
    setGalatTagihan(null);
    const r = await kirim(
      () =>
        ownerSettingsApi.setResto({ serviceChargePersen: service, pajakRestoPersen: pajak, pajakRestoAktif: tagihan.aktif, pembulatanKelipatan: tagihan.bulat }) as Promise<JawabanMeja>,
      { pesan: 'Tagihan meja tersimpan', galat: setGalatTagihan, fallback: 'Gagal menyimpan' },
    );
    if (r?.resto) isiTagihan(r.resto);
  };

  const simpanStasiun = (s: StasiunAtur, ubah: Partial<StasiunAtur>) =>
    kirim(() => ownerSettingsApi.simpanStasiun({ id: s.id, nama: s.nama, urutan: s.urutan, aktif: s.aktif, bawaan: s.bawaan, ...ubah }), {
      galat: (m) => {
        setGalatStasiun(m);
        void qc.invalidateQueries({ queryKey: KUNCI });
      },
    });

  const selesaiNama = (s: StasiunAtur) => {
    const teks = draf[s.id];
    setDraf(({ [s.id]: _lepas, ...sisa }) => sisa);
    if (teks === undefined) return;
    const nama = teks.trim();
    if (nama && nama !== s.nama) void simpanStasiun(s, { nama });
  };

  const tambahMassal = async () => {
    setSibuk(true);
    try {
      const r = (await ownerSettingsApi.layananMejaIntent('tambah-massal', { awalan: awalan.trim(), dari: Number(dari || '0'), sampai: Number(sampai || '0') })) as {
        ditambah?: number;
        dilewati?: number;
      };
      toast.show(pesanTambahMassal(r?.ditambah ?? 0, r?.dilewati ?? 0), 'success');
      await qc.invalidateQueries({ queryKey: KUNCI });
    } catch (e) {
      toast.show(pesanGalat(e, 'Gagal memproses'), 'error');
    } finally {
      setSibuk(false);
    }
  };

  const stasiun = data?.dapur?.stasiun ?? [];
  const bawaan = stasiun.find((s) => s.bawaan);
  const namaArea = (m: MejaAtur) => data?.area.find((a) => a.id === m.areaId)?.nama;
  const simpanMeja = (m: MejaAtur, ubah: Partial<MejaAtur>) => kirim(() => ownerSettingsApi.layananMejaIntent('simpan-meja', { ...m, ...ubah }));

  return (
    <LayarPeta nama="Layanan Meja">
      <Screen testID="layar-pengaturan-layanan-meja" readable header={{ title: 'Layanan Meja', subtitle: 'Mode pesanan, daftar meja & area', showBack: true }} contentStyle={{ padding: 16, gap: 16 }}>
        {q.isError && !data ? (
          <MuatGalat error={q.error} onRetry={() => void q.refetch()} retrying={q.isFetching} />
        ) : !data ? (
          <MuatHalaman rows={5} />
        ) : (
          <>
            <Section label="Mode" card={false}>
              <View style={{ gap: 8 }}>
                {MODE.map((m) => {
                  const dipakai = data.mode === m.mode;
                  const tersedia = (data.modeTersedia ?? []).includes(m.mode);
                  return (
                    <PressableCard
                      key={m.mode}
                      testID={`mode-${m.mode}`}
                      accessibilityLabel={m.judul}
                      aria-selected={dipakai}
                      disabled={dipakai || !tersedia || sibuk}
                      onPress={() => void pilihMode(m.mode)}
                      style={{ opacity: tersedia ? 1 : 0.5 }}
                      className={dipakai ? 'border-primary-500' : undefined}
                    >
                      <View style={{ flexDirection: 'row', alignItems: 'center', gap: 8 }}>
                        <Txt v="judulKartu" style={{ flex: 1 }}>
                          {m.judul}
                        </Txt>
                        {dipakai ? <StatusBadge label="Dipakai" tone="success" /> : !tersedia ? <StatusBadge label="Segera" /> : null}
                      </View>
                      <Txt v="redup">{m.teks}</Txt>
                    </PressableCard>
                  );
                })}
              </View>
            </Section>

            {data.resto && tagihan ? (
              <Section label="Tagihan meja">
                <Txt v="redup" style={{ marginBottom: 12 }}>
                  Dihitung server saat pre-bill dan tagih bill meja: service charge dari subtotal, PBJT dari subtotal + service, lalu pembulatan total.
                </Txt>
                <Field label="Service charge" trailing={<Txt v="redup">%</Txt>} keyboardType="decimal-pad" value={tagihan.service} onChangeText={(t: string) => setTagihan({ ...tagihan, service: t.replace(/[^\d.,]/g, '') })} />
                <Field
                  label="PBJT (pajak restoran)"
                  trailing={<Txt v="redup">%</Txt>}
                  keyboardType="decimal-pad"
                  editable={tagihan.aktif}
                  value={tagihan.pajak}
                  onChangeText={(t: string) => setTagihan({ ...tagihan, pajak: t.replace(/[^\d.,]/g, '') })}
                />
                <ToggleField label="Kenakan PBJT" hint="Tanpa PPN — PBJT menggantikannya untuk makan & minum." value={tagihan.aktif} onChange={(v) => setTagihan({ ...tagihan, aktif: v })} />
                <ChipRow wrap label="Pembulatan total">
                  {PEMBULATAN.map((p) => (
                    <Chip key={p.nilai} label={p.label} active={tagihan.bulat === p.nilai} onPress={() => setTagihan({ ...tagihan, bulat: p.nilai })} />
                  ))}
                </ChipRow>
                <View style={{ height: 12 }} />
                <Button label="Simpan tagihan meja" loading={sibuk} disabled={sibuk} onPress={() => void simpanTagihan()} testID="simpan-tagihan-meja" />
                {galatTagihan ? (
                  <Txt v="sekunder" className="text-error-600" testID="galat-tagihan-meja" style={{ marginTop: 8 }}>
                    {galatTagihan}
                  </Txt>
                ) : null}
              </Section>
            ) : null}

            {data.dapur ? (
              <Section label={`Stasiun dapur · ${stasiun.length}`}>
                <Txt v="redup" style={{ marginBottom: 12 }}>
                  Dengan minimal satu stasiun aktif, tiket ronde dipecah per stasiun dan dicetak perangkat Hub cetak (Layanan Meja → ikon printer). Tanpa stasiun, HP pelayan mencetak tiketnya sendiri.
                </Txt>
                {stasiun.map((s) => (
                  <View key={s.id} testID={`stasiun-${s.id}`} style={{ gap: 4, marginBottom: 12 }}>
                    <Field
                      label={`Nama stasiun ${s.nama}`}
                      maxLength={40}
                      value={draf[s.id] ?? s.nama}
                      onChangeText={(t: string) => setDraf((d) => ({ ...d, [s.id]: t }))}
                      onBlur={() => selesaiNama(s)}
                      onSubmitEditing={() => selesaiNama(s)}
                    />
                    <View style={{ flexDirection: 'row', gap: 8, alignItems: 'center', flexWrap: 'wrap' }}>
                      {s.bawaan ? (
                        <StatusBadge label="Bawaan" tone="primary" />
                      ) : (
                        <Button label="Jadikan bawaan" size="sm" variant="secondary" fullWidth={false} disabled={sibuk} onPress={() => void simpanStasiun(s, { bawaan: true })} />
                      )}
                      <Button
                        label="Hapus"
                        size="sm"
                        variant="danger"
                        fullWidth={false}
                        accessibilityLabel={`Hapus stasiun ${s.nama}`}
                        disabled={sibuk}
                        onPress={() =>
                          setTanya({
                            judul: `Hapus stasiun ${s.nama}?`,
                            pesan: 'Kategori yang dipetakan ke stasiun ini kembali ke stasiun bawaan.',
                            jalan: () => void kirim(() => ownerSettingsApi.hapusStasiun(s.id), { galat: setGalatStasiun }),
                          })
                        }
                      />
                    </View>
                    <ToggleField label="Aktif" hint={s.bawaan ? 'Kategori tanpa peta dicetak di stasiun ini.' : undefined} value={s.aktif} editable={!sibuk} onChange={(v) => void simpanStasiun(s, { aktif: v })} />
                  </View>
                ))}
                <Field label="Stasiun baru (mis. Bar)" maxLength={40} value={stasiunBaru} onChangeText={setStasiunBaru} />
                <Button
                  label="Tambah"
                  variant="secondary"
                  accessibilityLabel="Tambah stasiun"
                  disabled={!stasiunBaru.trim() || sibuk}
                  onPress={async () => {
                    const r = await kirim(() =>
                      ownerSettingsApi.simpanStasiun({ nama: stasiunBaru.trim(), urutan: stasiun.length + 1, aktif: true, bawaan: stasiun.length === 0 }),
                    );
                    if (r !== null) setStasiunBaru('');
                  }}
                />
                {galatStasiun ? (
                  <Txt v="sekunder" className="text-error-600" style={{ marginTop: 8 }}>
                    {galatStasiun}
                  </Txt>
                ) : null}
              </Section>
            ) : null}

            {stasiun.length > 0 && (data.dapur?.kategori ?? []).length > 0 ? (
              <Section label="Kategori → stasiun">
                {(data.dapur?.kategori ?? []).map((k) => {
                  const dipilih = data.dapur?.peta.find((p) => p.kategori === k)?.stasiunId ?? '';
                  return (
                    <View key={k} style={{ marginBottom: 12 }}>
                      <Txt v="labelMungil" style={{ marginBottom: 6 }}>
                        {k}
                      </Txt>
                      <ChipRow wrap label={`Stasiun untuk ${k}`}>
                        <Chip label={bawaan ? `Bawaan (${bawaan.nama})` : 'Bawaan'} active={dipilih === ''} onPress={() => void kirim(() => ownerSettingsApi.setPetaStasiun(k, ''))} />
                        {stasiun.map((s) => (
                          <Chip key={s.id} label={s.aktif ? s.nama : `${s.nama} (nonaktif)`} active={dipilih === s.id} onPress={() => void kirim(() => ownerSettingsApi.setPetaStasiun(k, s.id))} />
                        ))}
                      </ChipRow>
                    </View>
                  );
                })}
              </Section>
            ) : null}

            <Section label="Tambah meja sekaligus">
              <Field label="Awalan" maxLength={14} value={awalan} onChangeText={setAwalan} />
              <View style={{ flexDirection: 'row', gap: 12 }}>
                <View style={{ flex: 1 }}>
                  <Field label="Dari nomor" keyboardType="number-pad" value={dari} onChangeText={(t: string) => setDari(t.replace(/\D/g, '').slice(0, 9))} />
                </View>
                <View style={{ flex: 1 }}>
                  <Field label="Sampai nomor" keyboardType="number-pad" value={sampai} onChangeText={(t: string) => setSampai(t.replace(/\D/g, '').slice(0, 9))} />
                </View>
              </View>
              <Txt v="redup" style={{ marginBottom: 12 }}>
                Nama yang sudah ada dilewati.
              </Txt>
              <Button label="Tambah" accessibilityLabel="Tambah meja sekaligus" disabled={sibuk || !dari || !sampai} onPress={() => void tambahMassal()} />
            </Section>

            <Section label={`Area · ${data.area.length}`}>
              {data.area.map((a) => (
                <View key={a.id} style={{ flexDirection: 'row', alignItems: 'center', gap: 8, paddingVertical: 6 }}>
                  <Txt v="badanTegas" style={{ flex: 1 }}>
                    {a.nama}
                  </Txt>
                  <Button
                    label="Hapus"
                    size="sm"
                    variant="danger"
                    fullWidth={false}
                    accessibilityLabel={`Hapus area ${a.nama}`}
                    onPress={() =>
                      setTanya({
                        judul: `Hapus area ${a.nama}?`,
                        pesan: 'Mejanya tetap ada, hanya dilepas dari area ini.',
                        jalan: () => void kirim(() => ownerSettingsApi.layananMejaIntent('hapus-area', { id: a.id })),
                      })
                    }
                  />
                </View>
              ))}
              <Field label="Area baru (mis. Teras)" maxLength={40} value={areaBaru} onChangeText={setAreaBaru} />
              <Button
                label="Tambah"
                variant="secondary"
                accessibilityLabel="Tambah area"
                disabled={!areaBaru.trim() || sibuk}
                onPress={async () => {
                  const r = await kirim(() => ownerSettingsApi.layananMejaIntent('simpan-area', { nama: areaBaru.trim() }));
                  if (r !== null) setAreaBaru('');
                }}
              />
            </Section>

            <Section label={`Meja · ${data.meja.length}`}>
              {data.meja.length === 0 ? <Txt v="redup">Belum ada meja. Tambahkan sekaligus di atas.</Txt> : null}
              {data.meja.map((m) => (
                <View key={m.id} testID={`meja-${m.kode}`} style={{ paddingVertical: 6, gap: 4 }}>
                  <Txt v="badanTegas" style={m.aktif ? undefined : { textDecorationLine: 'line-through' }}>
                    {m.kode}
                  </Txt>
                  <Txt v="redup">{barisMeja(m, namaArea(m))}</Txt>
                  <View style={{ flexDirection: 'row', alignItems: 'center', gap: 8 }}>
                    <View style={{ flex: 1 }}>
                      <ToggleField label={`Aktif ${m.kode}`} value={m.aktif} editable={!sibuk} onChange={(v) => void simpanMeja(m, { aktif: v })} />
                    </View>
                    <Button
                      label="Hapus"
                      size="sm"
                      variant="danger"
                      fullWidth={false}
                      accessibilityLabel={`Hapus ${m.kode}`}
                      onPress={() => setTanya({ judul: `Hapus ${m.kode}?`, pesan: 'Meja dihapus dari daftar.', jalan: () => void kirim(() => ownerSettingsApi.layananMejaIntent('hapus-meja', { id: m.id })) })}
                    />
                  </View>
                </View>
              ))}
            </Section>
          </>
        )}
      </Screen>
      <ConfirmSheet
        visible={tanya !== null}
        onClose={() => setTanya(null)}
        title={tanya?.judul ?? ''}
        message={tanya?.pesan}
        confirmLabel="Hapus"
        destructive
        onConfirm={() => {
          const t = tanya;
          setTanya(null);
          t?.jalan();
        }}
      />
    </LayarPeta>
  );
}
