import { LayarPisah } from '@/features/meja/LayarPisah';

export default LayarPisah;
