import { LayarAset } from '@/features/aset/LayarAset';

export default LayarAset;
