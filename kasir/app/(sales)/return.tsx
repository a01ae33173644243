import { layar } from '@/features/aplikasi/muat';

export default layar('(sales)/return');
