import { LayarPilihResep } from '@/features/pembayaran/LayarPilihResep';

export default LayarPilihResep;
