// "Surat Jalan" of one invoice: written once, then only shown, shared and printed. Saving is one request at a
// time, so a double click cannot try to write it twice.
import { useEffect, useRef, useState } from 'react';
import { Pressable, View } from 'react-native';
import { useLocalSearchParams } from 'expo-router';
import { useQueryClient } from '@tanstack/react-query';
import { Button, Card, DatePickerModal, Field, IkonKalender, KeyValueRow, LayarPeta, MuatGalat, MuatHalaman, Screen, Section, Txt, useToast } from '@/components/kit';
import { useColors } from '@/components/theme';
import { suratJalanApi } from '@/lib/api';
import { useQueryLayar } from '@/lib/cache/kait';
import { tanggalLokal, tanggalSingkat } from '@/lib/format';
import { tampilStok } from '@/lib/qty';
import { buildSuratJalanHtml, DocumentActions, namaBerkasPdf } from '@/features/perkakas';
import { bodySuratJalan, isiDokumenSuratJalan, totalSuratJalan, type DataSuratJalan } from './logika';

type Isian = { nosurat: string; tanggal: string; tujuan: string; alamat: string; nohp: string; driver: string; nopol: string };

const isianAwal = (d?: DataSuratJalan): Isian => ({
  nosurat: '',
  tanggal: tanggalLokal(),
  tujuan: d?.prefill?.tujuan ?? '',
  alamat: d?.prefill?.alamat ?? '',
  nohp: d?.prefill?.nohp ?? '',
  driver: '',
  nopol: '',
});

export function LayarSuratJalan() {
  const { nota = '' } = useLocalSearchParams<{ nota?: string }>();
  const toast = useToast();
  const qc = useQueryClient();
  const w = useColors();
  const q = useQueryLayar({
    queryKey: ['invoice-surat', nota],
    queryFn: async () => (await suratJalanApi.detail(nota)) as DataSuratJalan,
    staleTime: 30_000,
    enabled: nota !== '',
  });
  const d = q.data;
  const [v, setV] = useState<Isian>(isianAwal());
  const [pilih, setPilih] = useState(false);
  const [sibuk, setSibuk] = useState(false);
  const jalan = useRef(false);
  const dimuat = useRef<string | null>(null);
  useEffect(() => {
    if (!d || dimuat.current === d.nota) return;
    dimuat.current = d.nota;
    setV(isianAwal(d));
  }, [d]);
  const set = (k: keyof Isian) => (t: string) => setV((x) => ({ ...x, [k]: t }));
  const items = d?.items ?? [];
  const bisa = v.nosurat.trim() !== '' && v.tanggal !== '' && items.length > 0;

  const simpan = async () => {
    if (!bisa || jalan.current) return;
    jalan.current = true;
    setSibuk(true);
    try {
      await suratJalanApi.create(nota, bodySuratJalan(v));
      toast.show('Surat Jalan disimpan', 'success');
      await qc.invalidateQueries({ queryKey: ['invoice-surat', nota] });
      void qc.invalidateQueries({ queryKey: ['invoices'] });
    } catch (e) {
      toast.show((e as Error)?.message || 'Gagal menyimpan Surat Jalan', 'error');
    } finally {
      jalan.current = false;
      setSibuk(false);
    }
  };

  const surat = d?.surat ?? null;
  const dokumen = () => {
    const s = surat!;
    return { html: buildSuratJalanHtml(isiDokumenSuratJalan(d!, s, tanggalSingkat)), fileName: namaBerkasPdf('surat-jalan', s.nosurat), title: `Surat Jalan ${s.nosurat}` };
  };

  return (
    <LayarPeta nama="Surat Jalan">
      <Screen
        testID="layar-surat-jalan"
        readable
        header={{ title: 'Surat Jalan', subtitle: `Invoice ${nota}`, showBack: true, right: surat ? <DocumentActions compact buildHtml={dokumen} /> : undefined }}
        contentStyle={{ padding: 16, gap: 16 }}
      >
        {q.isError && !d ? (
          <MuatGalat error={q.error} onRetry={() => void q.refetch()} retrying={q.isFetching} />
        ) : q.isPending || !d ? (
          <MuatHalaman />
        ) : (
          <>
            {surat ? (
              <Card testID="kartu-surat-jalan" style={{ gap: 4 }}>
                <Txt v="judulKartu">{`No. ${surat.nosurat}`}</Txt>
                <Txt v="sekunder">{`${tanggalSingkat(surat.tanggal)} · dibuat ${surat.oleh || '—'}`}</Txt>
                <Txt v="badan">{`Kepada ${surat.tujuan || '—'}`}</Txt>
                {surat.alamat ? <Txt v="sekunder">{surat.alamat}</Txt> : null}
                <Txt v="sekunder">{`Sopir ${surat.driver || '—'} · No. polisi ${surat.nopol || '—'}`}</Txt>
                <Txt v="redup">Bagikan atau cetak PDF lewat tombol di kanan atas.</Txt>
              </Card>
            ) : d.can?.create ? (
              <Section label="Surat Jalan baru" card={false}>
                <Txt v="sekunder">Stok tidak dikurangi lagi — invoice sudah memotongnya.</Txt>
                <Field testID="surat-nomor" label="No. Surat Jalan" required placeholder="SJ/…" value={v.nosurat} onChangeText={set('nosurat')} />
                <Pressable
                  testID="surat-tanggal"
                  role="button"
                  accessibilityLabel={`Tanggal kirim ${tanggalSingkat(v.tanggal)}`}
                  onPress={() => setPilih(true)}
                  className="flex-row items-center gap-2 rounded-xl border border-outline-200 bg-background-0 px-3 py-3 mb-3.5 active:opacity-80"
                >
                  <IkonKalender size={16} color={w.textMuted} />
                  <Txt v="badanTegas">{`Tanggal kirim ${tanggalSingkat(v.tanggal)}`}</Txt>
                </Pressable>
                <Field testID="surat-penerima" label="Penerima" value={v.tujuan} onChangeText={set('tujuan')} />
                <Field testID="surat-alamat" label="Alamat" multiline value={v.alamat} onChangeText={set('alamat')} />
                <Field testID="surat-hp" label="No. HP penerima" keyboardType="phone-pad" value={v.nohp} onChangeText={set('nohp')} />
                <Field testID="surat-sopir" label="Nama sopir" value={v.driver} onChangeText={set('driver')} />
                <Field testID="surat-nopol" label="No. polisi" autoCapitalize="characters" value={v.nopol} onChangeText={(t) => set('nopol')(t.toUpperCase())} />
                <Button testID="simpan-surat-jalan" size="lg" label="Simpan Surat Jalan" loading={sibuk} disabled={!bisa || sibuk} onPress={() => void simpan()} />
                <DatePickerModal
                  visible={pilih}
                  currentDate={v.tanggal}
                  maximumDate={null}
                  onSelect={(t) => {
                    set('tanggal')(t);
                    setPilih(false);
                  }}
                  onClose={() => setPilih(false)}
                />
              </Section>
            ) : (
              <Txt v="sekunder">Invoice ini belum punya Surat Jalan. Membuatnya butuh hak tambah pada menu Stok.</Txt>
            )}
            <Section label={`Barang dari invoice (${items.length})`}>
              {items.map((it) => (
                <KeyValueRow key={it.kode} label={it.nama} value={`${tampilStok(it.jumlah, it.skalaQty || 1)} ${it.satuan ?? ''}`.trim()} />
              ))}
              <View style={{ marginTop: 6 }}>
                <Txt v="badanTegas">{totalSuratJalan(items)}</Txt>
              </View>
            </Section>
          </>
        )}
      </Screen>
    </LayarPeta>
  );
}
