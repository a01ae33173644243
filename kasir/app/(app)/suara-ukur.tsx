import { LayarUkurSuara } from '@/features/suara/LayarUkurSuara';

export default LayarUkurSuara;
