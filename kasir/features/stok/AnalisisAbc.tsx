// Products graded by their share of the revenue (A, B, C) and the dead stock that did not sell (MATI).
import { useEffect, useState } from 'react';
import { Pressable, ScrollView, View } from 'react-native';
import { keepPreviousData } from '@tanstack/react-query';
import { DataList, EmptyState, IkonKotak, ListScreen, StatsCard, StatsRow, StatusBadge, Txt, useBatasTampil, type NadaStatus } from '@/components/kit';
import { useColors } from '@/components/theme';
import { analysisApi } from '@/lib/api';
import { useQueryLayar } from '@/lib/cache/kait';
import { formatCurrency } from '@/lib/format';
import { tampilStok } from '@/lib/qty';
import { komaDesimal } from './pantau';

const BARIS_PER_TAMPIL = 100;

export const GRADE_ABC = ['A', 'B', 'C', 'MATI'] as const;
type Grade = (typeof GRADE_ABC)[number];
const NADA_GRADE: Record<Grade, NadaStatus> = { A: 'success', B: 'primary', C: 'warning', MATI: 'error' };

interface BarisAbc {
  kode: string;
  nama: string;
  sisa: number | string;
  skalaQty?: number;
  omzet: number;
  porsiOmzet: number;
  grade: Grade;
  qtyTerjual: number;
  ads: number;
  modalTerikat: number;
}
interface JawabanAbc {
  windowDays?: number;
  ringkasan?: Partial<Record<Grade, { jumlahSku: number; omzet: number; modalTerikat: number }>>;
  rows?: BarisAbc[];
  total?: number;
}

// Stock comes at the product's scale; without one it is a real quantity whose decimal point reads as a comma.
const stokAbc = (b: BarisAbc) => (b.skalaQty && b.skalaQty > 1 ? tampilStok(Number(b.sisa), b.skalaQty) : komaDesimal(b.sisa));

export function LayarAbc() {
  const w = useColors();
  const [grade, setGrade] = useState<Grade | null>(null);
  const [ketik, setKetik] = useState('');
  const [cari, setCari] = useState('');
  useEffect(() => {
    const t = setTimeout(() => setCari(ketik.trim()), 300);
    return () => clearTimeout(t);
  }, [ketik]);
  const q = useQueryLayar({
    queryKey: ['abc', grade, cari],
    queryFn: async () => (await analysisApi.abc({ grade: grade ?? undefined, search: cari || undefined })) as JawabanAbc,
    staleTime: 300_000,
    placeholderData: keepPreviousData,
  });
  const d = q.data;
  const rows = Array.isArray(d?.rows) ? d.rows : [];
  // A year of a large catalogue holds thousands of rows: drawn 100 at a time as the list is scrolled.
  const batas = useBatasTampil(rows, BARIS_PER_TAMPIL);
  const r = grade ? d?.ringkasan?.[grade] : undefined;
  const menyaring = grade !== null || cari !== '';
  const chip = (g: Grade | null) => {
    const aktif = grade === g;
    const n = g && d?.ringkasan?.[g] ? ` · ${d.ringkasan[g]!.jumlahSku}` : '';
    return (
      <Pressable
        key={g ?? 'semua'}
        testID={`chip-abc-${g ?? 'semua'}`}
        role="button"
        aria-selected={aktif}
        onPress={() => setGrade(g)}
        style={{ paddingHorizontal: 14, paddingVertical: 8, borderRadius: 999, borderWidth: 1, borderColor: aktif ? w.brand : w.border, backgroundColor: aktif ? w.brand : 'transparent' }}
      >
        <Txt v="badanTegas" style={{ color: aktif ? w.onBrand : w.text }}>{`${g ?? 'Semua'}${n}`}</Txt>
      </Pressable>
    );
  };
  return (
    <ListScreen
      testID="layar-abc"
      title="Analisis ABC"
      subtitle={typeof d?.windowDays === 'number' ? `Omzet ${d.windowDays} hari terakhir` : undefined}
      titleIcon={IkonKotak}
      modul="abc"
      search={{ value: ketik, onChangeText: setKetik, placeholder: 'Cari barang…' }}
      atas={
        <View style={{ paddingHorizontal: 16, paddingTop: 8, gap: 10 }}>
          <ScrollView horizontal showsHorizontalScrollIndicator={false} contentContainerStyle={{ gap: 8 }}>
            {[null, ...GRADE_ABC].map((g) => chip(g as Grade | null))}
          </ScrollView>
          {grade && r ? (
            <StatsRow>
              <StatsCard title="SKU" value={String(r.jumlahSku)} />
              <StatsCard title="Omzet" value={formatCurrency(r.omzet)} variant="primary" />
              <StatsCard title="Modal terikat" value={formatCurrency(r.modalTerikat)} variant={grade === 'MATI' ? 'error' : 'neutral'} />
            </StatsRow>
          ) : null}
        </View>
      }
    >
      {q.isError && !d ? (
        <EmptyState title={(q.error as Error)?.message || 'Gagal memuat data'} action={{ label: 'Coba lagi', onPress: () => void q.refetch() }} />
      ) : (
        <DataList
          testID="daftar-abc"
          data={batas.tampil}
          keyExtractor={(b) => b.kode}
          loading={q.isLoading}
          total={rows.length}
          hasMore={batas.terpotong}
          onEndReached={batas.tampilkanLagi}
          satuan="barang"
          columns={[
            { header: 'Barang', accessorKey: 'nama' },
            { header: 'Kode', cell: (b) => `${b.kode} · stok ${stokAbc(b)}`, role: 'subtitle' },
            { header: 'Omzet', cell: (b) => `${formatCurrency(b.omzet)} · ${komaDesimal(Number(b.porsiOmzet).toFixed(1))}%` },
            { header: 'Kelas', cell: (b) => <StatusBadge label={b.grade} tone={NADA_GRADE[b.grade] ?? 'neutral'} />, role: 'trailing' },
          ]}
          renderSubRow={(b) => (
            <Txt v="sekunder">{`Terjual ${komaDesimal(b.qtyTerjual)} · rata-rata ${komaDesimal(Number(b.ads).toFixed(2))}/hari · modal terikat ${formatCurrency(b.modalTerikat)}`}</Txt>
          )}
          emptyState={
            <EmptyState
              title="Tidak ada barang"
              description="Belum ada penjualan pada jendela analisis."
              descriptionMenyaring="Tidak ada hasil untuk saringan ini."
              resetLabel="Hapus saringan"
              menyaring={menyaring}
              onReset={() => {
                setGrade(null);
                setKetik('');
                setCari('');
              }}
            />
          }
        />
      )}
    </ListScreen>
  );
}
