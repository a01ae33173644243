import { LayarPilihItem } from '@/features/meja/LayarPilihItem';

export default LayarPilihItem;
