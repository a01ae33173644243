// Every screen's page help by help key (a registry key or a route name), joined from its topic groups.
import { INFO_BARANG } from './barang';
import { INFO_JUAL } from './jual';
import { INFO_LAPORAN } from './laporan';
import { INFO_PENGATURAN } from './pengaturan';
import { INFO_UTAMA } from './utama';
import type { InfoHalaman } from './jenis';

export { BATAS_INFO, type InfoHalaman, type IstilahInfo } from './jenis';

export const INFO_HALAMAN: Readonly<Record<string, InfoHalaman>> = { ...INFO_JUAL, ...INFO_BARANG, ...INFO_LAPORAN, ...INFO_PENGATURAN, ...INFO_UTAMA };
