import { LayarInboxCs } from '@/features/cs/LayarInboxCs';

export default LayarInboxCs;
