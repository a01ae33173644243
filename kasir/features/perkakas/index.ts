// The back office's toolkit for report screens: period filter, wide tables, paged rows, A4 documents with
// their share and print buttons, and the export and download path.
export * from './periode';
export * from './tabel';
export * from './dokumenHtml';
export * from './unduhan';
export * from './ekspor';
export { ReportControls, useFilterLaporan, FIELD_PERIODE, type KeadaanFilterLaporan } from './ReportControls';
export { DataTableScroll, LEBAR_KOLOM, LEBAR_KOLOM_TETAP, TINGGI_BARIS, type KolomTabel } from './DataTableScroll';
export { DocumentActions, type DokumenSiap } from './DocumentActions';
export { TombolEkspor } from './TombolEkspor';
