import { FormStokMasuk } from '@/features/stok/FormStok';

export default FormStokMasuk;
