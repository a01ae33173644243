import { DaftarPenyesuaian } from '@/features/stok/Penyesuaian';

export default DaftarPenyesuaian;
