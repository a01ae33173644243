import { LayarPilihToko } from '@/features/akun/LayarPilihToko';

export default LayarPilihToko;
