import { LayarImpor } from '@/features/impor/LayarImpor';

export default LayarImpor;
