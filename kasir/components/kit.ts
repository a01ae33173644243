// The UI kit: import every screen component, field, template and their rules from here.
export * from './ui';
export * from './fields';
export * from './templates';
export * from './ikon';
export { petaLayar, kelasTombol, type RekamElemen, type PeranPeta, type KelasPeta } from './peta/peta';
export { LayarPeta, LapisanPeta, useElemenPeta, ElemenPeta, useKeadaanPeta } from './peta/kait';
export * from './pintasan';
