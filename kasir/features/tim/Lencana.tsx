import { View } from 'react-native';
import { Txt } from '@/components/kit';

/** A small pill; "aktif" highlights it. */
export function Lencana({ teks, aktif, testID }: { teks: string; aktif?: boolean; testID?: string }) {
  return (
    <View
      testID={testID}
      className={aktif ? 'bg-primary-50 border border-primary-200' : 'bg-background-50 border border-outline-200'}
      style={{ borderRadius: 999, paddingHorizontal: 8, paddingVertical: 2, alignSelf: 'flex-start' }}
    >
      <Txt v="labelMungil" className={aktif ? 'text-primary-700' : 'text-typography-600'} style={{ textTransform: 'none', letterSpacing: 0 }}>
        {teks}
      </Txt>
    </View>
  );
}
