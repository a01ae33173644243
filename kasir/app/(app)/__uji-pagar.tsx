import { UjiGalat } from '@/components/frame/UjiGalat';

// Test harness: a screen inside the cashier frame that fails to render (only with the test flag).
export default UjiGalat;
