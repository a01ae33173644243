import { LayarPasangTerminal } from '@/features/auth/LayarPasangTerminal';

export default LayarPasangTerminal;
