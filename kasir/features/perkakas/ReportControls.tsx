// The period filter of report screens: the list-controls bar with its badge, the filter chips and the
// filter sheet, where the period shown is the default one until the user picks another.
import { useCallback, useMemo, useState } from 'react';
import { Pressable, ScrollView, View } from 'react-native';
import { FilterSheet, IkonFilter, IkonTutup, ISI_BRAND, Txt } from '@/components/kit';
import { useColors } from '@/components/theme';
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
  const w = useColors();
  const semua = tanpaPeriode ? fields : [FIELD_PERIODE, ...fields];
  const tampil = tanpaPeriode ? tanpa(state.filter, KUNCI_PERIODE) : filterUntukTampil(state.filter, state.bawaan);
  const lencana = tanpaPeriode ? tanpa(state.filter, KUNCI_PERIODE) : filterUntukLencana(state.filter, state.bawaan);
  const n = jumlahFilterAktif(lencana);
  const chips = semua.map((f) => ({ f, teks: labelFilter(f, tampil[f.key]) })).filter((c) => c.teks);
  return (
    <View style={{ paddingHorizontal: 16, paddingBottom: 4, gap: 8 }}>
      {semua.length ? (
        <View style={{ flexDirection: 'row', gap: 8 }}>
          <Pressable
            role="button"
            accessibilityLabel={`Filter, ${n} filter aktif`}
            onPress={() => state.setTerbuka(true)}
            className={`flex-row items-center gap-1.5 rounded-xl border px-3 py-2 ${n ? 'border-primary-500 bg-primary-50' : 'border-outline-200 bg-background-0'}`}
          >
            <IkonFilter size={16} color={n ? w.brand : w.textMuted} />
            <Txt v="tombolKecil" className={n ? 'text-primary-600' : 'text-typography-700'}>
              Filter
            </Txt>
            {n ? (
              <View className={`rounded-full px-1.5 ${ISI_BRAND}`} style={{ minWidth: 18, alignItems: 'center' }}>
                <Txt v="lencana">{String(n)}</Txt>
              </View>
            ) : null}
          </Pressable>
        </View>
      ) : null}
      {chips.length ? (
        <ScrollView horizontal showsHorizontalScrollIndicator={false} accessibilityLabel="Filter aktif" contentContainerStyle={{ gap: 6 }}>
          {chips.map(({ f, teks }) => (
            <Pressable
              key={f.key}
              role="button"
              accessibilityLabel={`Hapus filter ${teks}`}
              onPress={() => state.setFilter(f.key, null)}
              className="flex-row items-center gap-1 rounded-full bg-primary-50 border border-primary-200 pl-3 pr-2 py-1"
            >
              <Txt v="redup" className="text-primary-700">
                {teks}
              </Txt>
              <IkonTutup size={14} color={w.brand} />
            </Pressable>
          ))}
        </ScrollView>
      ) : null}
      {semua.length ? (
        <FilterSheet visible={state.terbuka} onClose={() => state.setTerbuka(false)} fields={semua} filter={tampil} setFilter={state.setFilter} resetFilter={state.reset} jumlahAktif={n} />
      ) : null}
    </View>
  );
}
