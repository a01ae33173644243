import { LayarAsistenToko } from '@/features/asisten/LayarAsistenToko';

export default LayarAsistenToko;
