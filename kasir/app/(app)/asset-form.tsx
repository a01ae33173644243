import { LayarFormAset } from '@/features/aset/LayarFormAset';

export default LayarFormAset;
