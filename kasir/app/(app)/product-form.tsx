import { FormBarang } from '@/features/barang/FormBarang';

export default FormBarang;
