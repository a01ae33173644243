import { layar } from '@/features/aplikasi/muat';

export default layar('(app)/__uji-pagar');
