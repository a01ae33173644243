import { Beranda } from '@/features/beranda/Beranda';

export default Beranda;
