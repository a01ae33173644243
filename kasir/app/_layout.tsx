import '../global.css';
import { useEffect } from 'react';
import { Slot, useRouter, useSegments } from 'expo-router';
import { QueryClientProvider } from '@tanstack/react-query';
import { SafeAreaProvider } from 'react-native-safe-area-context';
import { queryClient } from '@/lib/queryClient';
import { PenyediaKit } from '@/components/ui/PenyediaKit';

// Until the session store exists every visitor is signed out: keep them inside (auth).
function PenjagaRute() {
  const segments = useSegments();
  const router = useRouter();
  const grup = segments[0] as string | undefined;
  useEffect(() => {
    if (grup === '(auth)' || grup === '__uji' || grup === '__uji-db' || grup === '__kit' || grup === '__uji-cetak') return;
    router.replace('/(auth)/login');
  }, [grup, router]);
  return null;
}

export default function RootLayout() {
  return (
    <SafeAreaProvider>
      <QueryClientProvider client={queryClient}>
        <PenyediaKit>
          <Slot />
          <PenjagaRute />
        </PenyediaKit>
      </QueryClientProvider>
    </SafeAreaProvider>
  );
}
