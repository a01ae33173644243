import { UjiBeku } from '@/components/frame/UjiBeku';

// Test harness: a screen of the cashier frame that counts its renders (only with the test flag).
export default UjiBeku;
