// The period filter of report screens: the list-controls bar with its badge, the filter chips and the
// filter sheet, where the period shown is the default one until the user picks another.
import { useCallback, useMemo, useState } from 'react';
import { View } from 'react-native';
import { ChipFilterAktif, FilterSheet, TombolFilter } from '@/components/kit';
import { jumlahFilterAktif, labelFilter, type BidangFilter, type NilaiFilter } from '@/components/templates/daftar';
import { filterUntukLencana, filterUntukTampil, KUNCI_PERIODE, labelPeriodeLaporan, PERIODE_LAPORAN, rentangLaporan, type BawaanPeriode, type FilterLaporan } from './periode';

export const FIELD_PERIODE: BidangFilter = { key: KUNCI_PERIODE, label: 'Periode', type: 'date-range' };

export interface KeadaanFilterLaporan {
  bawaan: BawaanPeriode;
  filter: FilterLaporan;
  rentang: { start: string; end: string };
  labelPeriode: string;
  terbuka: boolean;
  setTerbuka: (v: boolean) => void;
  nilai: (key: string) => NilaiFilter | null;
  setFilter: (key: string, value: NilaiFilter) => void;
  reset: () => void;
}

export function useFilterLaporan(bawaan: BawaanPeriode = PERIODE_LAPORAN): KeadaanFilterLaporan {
  const kunci = typeof bawaan === 'string' ? bawaan : `${bawaan.start}|${bawaan.end}`;
  // eslint-disable-next-line react-hooks/exhaustive-deps
  const tetap = useMemo(() => bawaan, [kunci]);
  const [filter, setFilterState] = useState<FilterLaporan>({});
  const [terbuka, setTerbuka] = useState(false);
  const setFilter = useCallback((key: string, value: NilaiFilter) => setFilterState((f) => ({ ...f, [key]: value ?? null })), []);
  const reset = useCallback(() => setFilterState({}), []);
  const nilai = useCallback((key: string) => filter[key] ?? null, [filter]);
  const rentang = useMemo(() => rentangLaporan(filter, tetap), [filter, tetap]);
  const labelPeriode = useMemo(() => labelPeriodeLaporan(filter, tetap), [filter, tetap]);
  return { bawaan: tetap, filter, rentang, labelPeriode, terbuka, setTerbuka, nilai, setFilter, reset };
}

function tanpa(f: FilterLaporan, key: string): FilterLaporan {
  const { [key]: _buang, ...sisa } = f;
  return sisa;
}

export function ReportControls({ state, fields = [], tanpaPeriode = false }: { state: KeadaanFilterLaporan; fields?: BidangFilter[]; tanpaPeriode?: boolean }) {
  const semua = tanpaPeriode ? fields : [FIELD_PERIODE, ...fields];
  const tampil = tanpaPeriode ? tanpa(state.filter, KUNCI_PERIODE) : filterUntukTampil(state.filter, state.bawaan);
  const lencana = tanpaPeriode ? tanpa(state.filter, KUNCI_PERIODE) : filterUntukLencana(state.filter, state.bawaan);
  const n = jumlahFilterAktif(lencana);
  const chips = semua.map((f) => ({ f, teks: labelFilter(f, tampil[f.key]) })).filter((c) => c.teks);
  return (
    <View style={{ paddingHorizontal: 16, paddingBottom: 4, gap: 8 }}>
      {semua.length ? (
        <View style={{ flexDirection: 'row', gap: 8 }}>
          <TombolFilter n={n} onPress={() => state.setTerbuka(true)} />
        </View>
      ) : null}
      <ChipFilterAktif chips={chips} onHapus={(f) => state.setFilter(f.key, null)} />
      {semua.length ? (
        <FilterSheet visible={state.terbuka} onClose={() => state.setTerbuka(false)} fields={semua} filter={tampil} setFilter={state.setFilter} resetFilter={state.reset} jumlahAktif={n} />
      ) : null}
    </View>
  );
}
