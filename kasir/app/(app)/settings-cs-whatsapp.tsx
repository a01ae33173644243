import { LayarGatewayCs } from '@/features/cs/LayarGatewayCs';

export default LayarGatewayCs;
