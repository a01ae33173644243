export * from './daftar';
export * from './validator';
export { muatUlangSaatFokus } from './fokusUlang';
export { useListScreen, type OpsiListScreen, type HasilListScreen } from './useListScreen';
export { useFormScreen, PESAN_PERIKSA_ISIAN, type OpsiFormScreen } from './useFormScreen';
export {
  ListScreen, KontrolDaftar, SortSheet, FilterSheet, ModuleLinks, FormScreen, DetailScreen, Section, MuatGalat, RowActions,
  useBatasTampil, TombolTampilkanLagi, DeleteConfirmation, TombolFilter, ChipFilterAktif, type AksiBaris,
} from './Templat';
export { DataList, type DataListProps } from './DataList';
