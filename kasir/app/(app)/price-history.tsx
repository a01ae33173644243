import { LayarRiwayatHarga } from '@/features/barang/LayarRiwayatHarga';

export default LayarRiwayatHarga;
