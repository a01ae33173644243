import { FormStokKeluar } from '@/features/stok/FormStok';

export default FormStokKeluar;
