import { FormPenyesuaian } from '@/features/stok/Penyesuaian';

export default FormPenyesuaian;
