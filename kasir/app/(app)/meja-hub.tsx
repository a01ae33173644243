import { LayarHub } from '@/features/meja/LayarHub';

export default LayarHub;
