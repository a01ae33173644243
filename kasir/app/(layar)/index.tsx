import { LayarToko } from '@/features/layar/LayarToko';

export default LayarToko;
