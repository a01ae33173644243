// The home header's bell: the unread count of the store's feed, opening the notifications screen.
import { Pressable, View } from 'react-native';
import { useRouter, type Href } from 'expo-router';
import { Txt } from '@/components/kit';
import { IkonLonceng } from '@/components/ikon';
import { ISI_BAHAYA } from '@/components/ui/Button';
import { useQueryLayar } from '@/lib/cache/kait';
import { notificationApi } from '@/lib/api';
import { teksLencanaBel, type FeedNotifikasi } from './logika';

export const KUNCI_FEED = ['notifications', 'feed'] as const;

export function NotificationBell({ color = '#fff' }: { color?: string }) {
  const router = useRouter();
  const feed = useQueryLayar({
    queryKey: [...KUNCI_FEED],
    queryFn: () => notificationApi.feed(30) as Promise<FeedNotifikasi>,
    staleTime: 60_000,
    refetchInterval: 120_000,
    retry: false,
  });
  // No badge while the feed cannot be read.
  const n = feed.isError ? 0 : (feed.data?.unread ?? 0);
  const teks = teksLencanaBel(n);
  return (
    <Pressable
      testID="tombol-notifikasi"
      role="button"
      accessibilityLabel={teks ? `Notifikasi, ${n} belum dibaca` : 'Notifikasi'}
      onPress={() => router.push('/(app)/notifications' as Href)}
      style={({ pressed }) => ({
        width: 36,
        height: 36,
        borderRadius: 18,
        alignItems: 'center',
        justifyContent: 'center',
        backgroundColor: `rgba(255, 255, 255, ${pressed ? 0.3 : 0.18})`,
      })}
    >
      <IkonLonceng size={19} color={color} />
      {teks ? (
        <View
          testID="lencana-notifikasi"
          className={ISI_BAHAYA}
          style={{ position: 'absolute', top: -4, right: -6, minWidth: 18, height: 18, paddingHorizontal: 4, borderRadius: 9, borderWidth: 1.5, borderColor: '#FFFFFF', alignItems: 'center', justifyContent: 'center' }}
        >
          <Txt v="lencana">{teks}</Txt>
        </View>
      ) : null}
    </Pressable>
  );
}
