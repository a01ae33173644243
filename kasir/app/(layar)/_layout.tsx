import { Stack } from 'expo-router';

// The store display: no headers, fading between its screens.
export default function LayarLayout() {
  return <Stack screenOptions={{ headerShown: false, animation: 'fade' }} />;
}
