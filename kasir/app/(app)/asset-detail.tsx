import { LayarDetailAset } from '@/features/aset/LayarDetailAset';

export default LayarDetailAset;
