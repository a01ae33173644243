import { LayarKategoriAset } from '@/features/aset/LayarKategoriAset';

export default LayarKategoriAset;
