// Kategori/Brand without a physical keyboard: a button naming the choice, a sheet of the store's names.
import { useState } from 'react';
import { Pressable, View } from 'react-native';
import { AppSheet, IkonCentang, IkonPanahBawah, Txt } from '@/components/kit';
import { useColors } from '@/components/theme';
import { barisPilihRef, labelTombolPilihRef } from './pilihRef';

export function PilihRef({
  nilai,
  opsi,
  onChange,
  placeholder,
  judulSheet,
  labelKosong,
  editable = true,
  testID,
}: {
  nilai: string;
  opsi: string[];
  onChange: (v: string) => void;
  placeholder: string;
  judulSheet: string;
  labelKosong: string;
  editable?: boolean;
  testID?: string;
}) {
  const w = useColors();
  const [buka, setBuka] = useState(false);
  return (
    <>
      <Pressable
        testID={testID}
        role="button"
        accessibilityLabel={labelTombolPilihRef(placeholder, nilai)}
        disabled={!editable}
        onPress={() => setBuka(true)}
        style={{
          minHeight: 48,
          borderRadius: 12,
          borderWidth: 1,
          borderColor: w.border,
          backgroundColor: editable ? w.surface : w.surfaceAlt,
          paddingHorizontal: 14,
          flexDirection: 'row',
          alignItems: 'center',
          gap: 8,
        }}
      >
        <Txt v={nilai ? 'badan' : 'sekunder'} style={{ flex: 1 }} numberOfLines={1}>
          {nilai || placeholder}
        </Txt>
        <IkonPanahBawah size={18} color={w.textMuted} />
      </Pressable>
      <AppSheet visible={buka} onClose={() => setBuka(false)} title={judulSheet} maxHeight="70%" testID={testID ? `${testID}-sheet` : undefined}>
        <View style={{ paddingBottom: 8 }}>
          {barisPilihRef(opsi, nilai, labelKosong).map((b) => (
            <Pressable
              key={b.nilai || '\u0000'}
              role="button"
              accessibilityState={{ selected: b.terpilih }}
              onPress={() => {
                onChange(b.nilai);
                setBuka(false);
              }}
              style={({ pressed }) => ({
                minHeight: 48,
                flexDirection: 'row',
                alignItems: 'center',
                gap: 12,
                paddingHorizontal: 4,
                borderBottomWidth: 1,
                borderBottomColor: w.border,
                backgroundColor: pressed ? w.surfaceAlt : 'transparent',
              })}
            >
              <Txt v={b.terpilih ? 'badanTegas' : 'badan'} style={{ flex: 1 }}>{b.label}</Txt>
              {b.terpilih ? <IkonCentang size={20} color={w.brand} /> : null}
            </Pressable>
          ))}
        </View>
      </AppSheet>
    </>
  );
}
