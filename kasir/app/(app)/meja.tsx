import { LayarPapan } from '@/features/meja/LayarPapan';

export default LayarPapan;
