// A labelled field with a leading icon that takes the brand colour while focused; a secret field has an eye
// button that shows or hides what was typed.
import { forwardRef, useState } from 'react';
import { Pressable, TextInput, View } from 'react-native';
import { useColors } from '@/components/theme';
import { InputIsian, LabelIsian, type InputIsianProps } from '@/components/fields';
import type { IkonKomponen } from '@/components/ikon';
import { useElemenPeta } from '@/components/peta/kait';
import { IkonMata, IkonMataTutup } from './ikon';

function TombolMata({ tampil, onPress }: { tampil: boolean; onPress: () => void }) {
  const w = useColors();
  const label = tampil ? 'Sembunyikan password' : 'Tampilkan password';
  useElemenPeta({ peran: 'tombol', label, aktif: true, kelas: 'aman' }, onPress);
  const Ikon = tampil ? IkonMataTutup : IkonMata;
  return (
    <Pressable role="button" accessibilityLabel={label} onPress={onPress} hitSlop={8} style={({ pressed }) => ({ padding: 6, opacity: pressed ? 0.6 : 1 })}>
      <Ikon size={20} color={w.textMuted} />
    </Pressable>
  );
}

export type AuthInputProps = InputIsianProps & { label: string; icon: IkonKomponen; secure?: boolean };

export const AuthInput = forwardRef<TextInput, AuthInputProps>(function AuthInput({ label, icon: Ikon, secure, onFocus, onBlur, ...rest }, ref) {
  const w = useColors();
  const [fokus, setFokus] = useState(false);
  const [tampil, setTampil] = useState(false);
  return (
    <View style={{ marginBottom: 14 }}>
      <LabelIsian label={label} />
      <InputIsian
        ref={ref}
        {...rest}
        accessibilityLabel={label}
        secureTextEntry={secure && !tampil}
        onFocus={(e) => {
          setFokus(true);
          onFocus?.(e);
        }}
        onBlur={(e) => {
          setFokus(false);
          onBlur?.(e);
        }}
        leading={
          <View style={{ marginRight: 8 }}>
            <Ikon size={19} color={fokus ? w.brand : w.textFaint} />
          </View>
        }
        trailing={secure ? <TombolMata tampil={tampil} onPress={() => setTampil((t) => !t)} /> : undefined}
      />
    </View>
  );
});
