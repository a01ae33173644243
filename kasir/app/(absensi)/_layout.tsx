import { Stack } from 'expo-router';

// The attendance kiosk: no headers, fading between its screens.
export default function AbsensiLayout() {
  return <Stack screenOptions={{ headerShown: false, animation: 'fade' }} />;
}
