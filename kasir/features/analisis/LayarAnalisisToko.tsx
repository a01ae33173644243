// "Analisis Toko": the health score per dimension and the last run's findings, which can be rated, saved as
// tasks (a step or the whole finding) or taken to the assistant.
import { useState } from 'react';
import { Pressable, View } from 'react-native';
import { useQueryClient } from '@tanstack/react-query';
import { Button, Card, DetailScreen, LayarPeta, StatsCard, StatsRow, StatusBadge, Txt, useToast } from '@/components/kit';
import { useColors } from '@/components/theme';
import { analysisApi } from '@/lib/api';
import { pesanGalat } from '@/lib/auth';
import { useQueryLayar } from '@/lib/cache/kait';
import { rentangSingkat } from '@/lib/format';
import { useAsistenStore } from '@/features/asisten/useAsistenStore';
import { NADA_SEVERITY, labelDimensi, urutDimensi, lebarBatang, nadaSkor, pertanyaanTemuan, teksSkor, type TemuanAnalisis } from './logika';

interface JawabanAnalisis {
  state?: string;
  periode?: { mulai: string; akhir: string; hari: number };
  skorTotal?: number;
  hariBertransaksi?: number;
  cukupData?: boolean;
  minHari?: number;
  dimensi?: Record<string, number | null>;
  runTerakhir?: { selesaiPada?: string | null; temuan?: TemuanAnalisis[] } | null;
  sedangBerjalan?: boolean;
  errorTerakhir?: string | null;
  canWrite?: boolean;
}

const KUNCI = ['store-analysis'];
const sebagaiTemuan = (t: TemuanAnalisis) => ({ sourceRef: t.sourceRef, judul: t.judul, teks: t.uraian, rekomendasi: t.rekomendasi ?? [] });

function Batang({ skor }: { skor: number | null }) {
  const w = useColors();
  const lebar = lebarBatang(skor);
  const warna = { success: w.success, warning: w.warning, error: w.error }[nadaSkor(Number(skor) || 0)];
  return (
    <View style={{ flex: 1, height: 8, borderRadius: 4, backgroundColor: w.surfaceAlt, overflow: 'hidden' }}>
      {lebar !== null ? <View testID="batang-isi" style={{ width: `${lebar}%`, height: 8, backgroundColor: warna }} /> : null}
    </View>
  );
}

export function LayarAnalisisToko() {
  const w = useColors();
  const toast = useToast();
  const qc = useQueryClient();
  const q = useQueryLayar({ queryKey: KUNCI, queryFn: () => analysisApi.get() as Promise<JawabanAnalisis>, staleTime: 60_000 });
  const [menilai, setMenilai] = useState<string | null>(null);
  const [menyimpan, setMenyimpan] = useState<string | null>(null);
  const d = q.data;
  const siap = d?.state === 'siap';
  const skor = Number(d?.skorTotal) || 0;
  const run = d?.runTerakhir ?? null;

  const nilai = async (t: TemuanAnalisis, relevan: boolean) => {
    setMenilai(t.sourceRef);
    try {
      await analysisApi.umpanBalik(sebagaiTemuan(t), relevan);
      toast.show(relevan ? 'Temuan ditandai relevan' : 'Dicatat — analisis berikutnya tidak mengulang temuan ini tanpa data baru', 'success');
      await qc.invalidateQueries({ queryKey: KUNCI });
    } catch {
      toast.show('Gagal menyimpan penilaian', 'error');
    } finally {
      setMenilai(null);
    }
  };
  const simpan = async (t: TemuanAnalisis, nomor: number | null) => {
    const kunci = `${t.sourceRef}.${nomor ?? 'semua'}`;
    setMenyimpan(kunci);
    try {
      const r = (await analysisApi.simpanTugas(sebagaiTemuan(t), nomor)) as { sudahAda?: boolean };
      toast.show(r?.sudahAda ? 'Tugas untuk temuan ini sudah ada' : 'Disimpan sebagai tugas', 'success');
    } catch (e) {
      toast.show(pesanGalat(e, 'Gagal menyimpan tugas'), 'error');
    } finally {
      setMenyimpan(null);
    }
  };

  return (
    <LayarPeta nama="Analisis Toko">
      <DetailScreen
        testID="layar-analisis"
        title="Analisis Toko"
        subtitle={siap && d?.periode ? rentangSingkat(d.periode.mulai, d.periode.akhir) : 'Kesehatan toko 30 hari'}
        modul="store-analysis"
        loading={q.isPending}
        error={q.isError && !d ? new Error(pesanGalat(q.error, 'Gagal memuat analisis')) : undefined}
        onRetry={() => void q.refetch()}
        refreshing={q.isRefetching}
        onRefresh={() => q.refetch()}
      >
        {d ? (
          <>
            <StatsRow>
              <StatsCard title="Skor kesehatan" value={`${Math.round(skor)} / 100`} variant={nadaSkor(skor)} />
              <StatsCard title="Hari bertransaksi" value={`${d.hariBertransaksi ?? 0} / ${d.periode?.hari ?? 30}`} variant={d.cukupData ? 'neutral' : 'warning'} />
            </StatsRow>
            {d.cukupData ? null : (
              <Txt v="sekunder" style={{ color: w.warning }}>{`Data belum cukup (minimal ${d.minHari ?? 0} hari bertransaksi) — skor masih kasar.`}</Txt>
            )}
            <Txt v="judulBagian">Per dimensi</Txt>
            <Card style={{ gap: 10 }}>
              {urutDimensi(d.dimensi).map(([k, v]) => (
                <View key={k} testID={`dimensi-${k}`} style={{ flexDirection: 'row', alignItems: 'center', gap: 12 }}>
                  <Txt v="sekunder" style={{ width: 90 }}>{labelDimensi(k)}</Txt>
                  <Batang skor={v} />
                  <Txt v="badanTegas" style={{ width: 36, textAlign: 'right' }}>{teksSkor(v)}</Txt>
                </View>
              ))}
            </Card>
            <Txt v="judulBagian">{`Temuan AI terakhir${run?.selesaiPada ? ` · ${run.selesaiPada.slice(0, 10)}` : ''}`}</Txt>
            {d.sedangBerjalan ? (
              <Txt v="sekunder">Analisis sedang berjalan di server…</Txt>
            ) : d.errorTerakhir ? (
              <Txt v="sekunder" style={{ color: w.error }}>{`Run terakhir gagal: ${d.errorTerakhir}`}</Txt>
            ) : !run ? (
              <Txt v="sekunder">Belum ada analisis AI. Jalankan dari dashboard, atau tunggu jadwal mingguan.</Txt>
            ) : !run.temuan?.length ? (
              <Txt v="sekunder">Tidak ada temuan.</Txt>
            ) : (
              run.temuan.map((t) => (
                <Card key={t.sourceRef} testID={`temuan-${t.severity}`} style={{ gap: 8 }}>
                  <View style={{ flexDirection: 'row', alignItems: 'center', gap: 8 }}>
                    <StatusBadge label={t.severity} tone={NADA_SEVERITY[t.severity] ?? 'neutral'} />
                    <Txt v="mungil" style={{ flex: 1 }}>{labelDimensi(t.dimensi)}</Txt>
                    {([true, false] as const).map((rel) => (
                      <Pressable
                        key={String(rel)}
                        role="button"
                        accessibilityLabel={rel ? 'Temuan relevan' : 'Temuan tidak relevan'}
                        aria-pressed={t.relevan === rel}
                        disabled={menilai !== null}
                        onPress={() => void nilai(t, rel)}
                        className={`rounded-lg border px-2.5 py-1 ${t.relevan === rel ? 'border-primary-500 bg-primary-50' : 'border-outline-200'}`}
                        style={{ opacity: menilai !== null ? 0.5 : 1 }}
                      >
                        <Txt v="labelMungil">{rel ? '👍' : '👎'}</Txt>
                      </Pressable>
                    ))}
                  </View>
                  <Txt v="judulKartu">{t.judul}</Txt>
                  <Txt v="sekunder">{t.uraian}</Txt>
                  {(t.rekomendasi ?? []).map((r, i) => (
                    <View key={i} style={{ gap: 4 }}>
                      <Txt v="badan">{`${i + 1}. ${r}`}</Txt>
                      {d.canWrite ? (
                        <Button label="Simpan langkah ini sebagai tugas" size="sm" variant="ghost" fullWidth={false} disabled={menyimpan !== null} onPress={() => void simpan(t, i + 1)} />
                      ) : null}
                    </View>
                  ))}
                  <View style={{ flexDirection: 'row', flexWrap: 'wrap', gap: 8 }}>
                    {d.canWrite && t.severity !== 'BAIK' ? (
                      <Button label="Simpan semua sebagai tugas" size="sm" variant="secondary" fullWidth={false} disabled={menyimpan !== null} onPress={() => void simpan(t, null)} />
                    ) : null}
                    <Button
                      label="Tanya asisten"
                      accessibilityLabel="Tanya asisten tentang temuan ini"
                      size="sm"
                      variant="outline"
                      fullWidth={false}
                      onPress={() => useAsistenStore.getState().buka({ pertanyaan: pertanyaanTemuan(t) })}
                    />
                  </View>
                </Card>
              ))
            )}
          </>
        ) : null}
      </DetailScreen>
    </LayarPeta>
  );
}
