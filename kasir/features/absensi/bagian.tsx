// Small pieces the attendance settings screens share: a titled section with an add button, and a card row with
// a delete action.
import type { ReactNode } from 'react';
import { Pressable, View } from 'react-native';
import { Card, Txt } from '@/components/kit';
import { IkonHapus, IkonTambah } from '@/components/ikon';
import { useColors } from '@/components/theme';

export function Bagian({ judul, tambah, labelTambah, children, testID }: { judul: string; tambah?: () => void; labelTambah?: string; children: ReactNode; testID?: string }) {
  const w = useColors();
  return (
    <View style={{ gap: 10 }} testID={testID}>
      <View style={{ flexDirection: 'row', alignItems: 'center' }}>
        <Txt v="judulBagian" style={{ flex: 1 }}>
          {judul}
        </Txt>
        {tambah ? (
          <Pressable role="button" accessibilityLabel={labelTambah} onPress={tambah} style={{ padding: 6 }} testID={testID ? `${testID}-tambah` : undefined}>
            <IkonTambah size={24} color={w.brand} />
          </Pressable>
        ) : null}
      </View>
      {children}
    </View>
  );
}

export function BarisKartu({ judul, sub, onHapus, labelHapus, kanan, testID }: { judul: string; sub?: string; onHapus?: () => void; labelHapus?: string; kanan?: ReactNode; testID?: string }) {
  const w = useColors();
  return (
    <Card testID={testID} style={{ flexDirection: 'row', alignItems: 'center', gap: 12, paddingVertical: 12 }}>
      <View style={{ flex: 1, minWidth: 0 }}>
        <Txt v="judulKartu" numberOfLines={1}>
          {judul}
        </Txt>
        {sub ? <Txt v="sekunder">{sub}</Txt> : null}
      </View>
      {kanan}
      {onHapus ? (
        <Pressable role="button" accessibilityLabel={labelHapus} onPress={onHapus} style={{ padding: 6 }}>
          <IkonHapus size={20} color={w.error} />
        </Pressable>
      ) : null}
    </Card>
  );
}
