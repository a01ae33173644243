import { LayarBuatToko } from '@/features/buat-toko/LayarBuatToko';

export default LayarBuatToko;
