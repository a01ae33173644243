import { layar } from '@/features/aplikasi/muat';

export default layar('__uji-db');
