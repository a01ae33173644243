import { Stack } from 'expo-router';
import { BRAND_DEEP } from '@/components/theme/warna';

// The sign-in screens: no headers, on the deep brand colour, fading into one another.
export default function AuthLayout() {
  return <Stack screenOptions={{ headerShown: false, animation: 'fade', contentStyle: { backgroundColor: BRAND_DEEP } }} />;
}
