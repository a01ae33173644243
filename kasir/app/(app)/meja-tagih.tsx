import { LayarTagih } from '@/features/meja/LayarTagih';

export default LayarTagih;
