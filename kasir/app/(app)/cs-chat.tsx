import { LayarChatCs } from '@/features/cs/LayarInboxCs';

export default LayarChatCs;
