import { UjiGalat } from '@/components/frame/UjiGalat';

// Test harness: a screen outside the frames that fails to render (only with the test flag).
export default UjiGalat;
