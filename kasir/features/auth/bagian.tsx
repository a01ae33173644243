// Small pieces the sign-in screens share: a text link, the device buttons, the fold of the e-mail form.
import { Pressable, View } from 'react-native';
import { useColors } from '@/components/theme';
import { Txt } from '@/components/ui';
import type { IkonKomponen } from '@/components/ikon';
import { useElemenPeta } from '@/components/peta/kait';

export function TautanTeks({ label, onPress, testID }: { label: string; onPress: () => void; testID?: string }) {
  useElemenPeta({ peran: 'tombol', label, aktif: true, kelas: 'aman' }, onPress);
  return (
    <Pressable testID={testID} role="link" accessibilityLabel={label} onPress={onPress} hitSlop={6}>
      {({ pressed }) => (
        <Txt v="badanTegas" className="text-primary-600" style={{ opacity: pressed ? 0.6 : 1 }}>
          {label}
        </Txt>
      )}
    </Pressable>
  );
}

export function BarisTautan({ teks, tautan, onPress, testID }: { teks: string; tautan: string; onPress: () => void; testID?: string }) {
  return (
    <View style={{ flexDirection: 'row', justifyContent: 'center', alignItems: 'center', flexWrap: 'wrap' }}>
      <Txt v="sekunder">{teks}</Txt>
      <TautanTeks label={tautan} onPress={onPress} testID={testID} />
    </View>
  );
}

export function TombolPerangkat({ icon: Ikon, caption, label, onPress }: { icon: IkonKomponen; caption: string; label: string; onPress: () => void }) {
  const w = useColors();
  useElemenPeta({ peran: 'tombol', label, aktif: true, kelas: 'aman' }, onPress);
  return (
    <Pressable role="button" accessibilityLabel={label} onPress={onPress} style={{ alignItems: 'center', gap: 6, minWidth: 88 }}>
      {({ pressed }) => (
        <>
          <View
            className="rounded-full border border-outline-200 bg-background-50"
            style={{ width: 56, height: 56, alignItems: 'center', justifyContent: 'center', opacity: pressed ? 0.7 : 1 }}
          >
            <Ikon size={24} color={w.ikon} />
          </View>
          <Txt v="redup" className="text-typography-600">
            {caption}
          </Txt>
        </>
      )}
    </Pressable>
  );
}

export function Pemisah({ label }: { label?: string }) {
  return (
    <View style={{ flexDirection: 'row', alignItems: 'center', gap: 10, marginVertical: 16 }}>
      <View className="bg-outline-200" style={{ flex: 1, height: 1 }} />
      {label ? <Txt v="labelMungil">{label}</Txt> : null}
      <View className="bg-outline-200" style={{ flex: 1, height: 1 }} />
    </View>
  );
}
