// Small pieces the sign-in screens share: a text link, the device buttons, the fold of the e-mail form.
import { forwardRef } from 'react';
import { Pressable, View, type TextInput } from 'react-native';
import { useColors } from '@/components/theme';
import { Button, Txt } from '@/components/ui';
import type { IkonKomponen } from '@/components/ikon';
import { useElemenPeta } from '@/components/peta/kait';
import { AuthInput, type AuthInputProps } from './AuthInput';
import { GoogleButton } from './GoogleButton';
import { IkonSurat } from './ikon';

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

/**
 * Google first, where the shell offers it: its button, a line under it, and the button that unfolds (and folds
 * again) the e-mail form below.
 */
export function BlokGoogle(p: {
  label: string;
  catatan: string;
  labelEmail: string;
  formBuka: boolean;
  onToggleForm: () => void;
  formTampil: boolean;
  disabled: boolean;
  onPress: () => void;
}) {
  return (
    <View style={{ marginBottom: p.formTampil ? 16 : 0 }}>
      <GoogleButton label={p.label} utama disabled={p.disabled} onPress={p.onPress} />
      <Txt v="redup" style={{ textAlign: 'center', marginTop: 8 }}>
        {p.catatan}
      </Txt>
      <View style={{ marginTop: 12 }}>
        <Button label={p.formBuka ? 'Sembunyikan form email' : p.labelEmail} variant="ghost" size="sm" onPress={p.onToggleForm} suara="aman" />
      </View>
    </View>
  );
}

/** The e-mail field of the sign-in and registration forms. */
export const KolomEmail = forwardRef<TextInput, Omit<AuthInputProps, 'label' | 'icon'>>(function KolomEmail(props, ref) {
  return (
    <AuthInput
      ref={ref}
      label="Email"
      icon={IkonSurat}
      keyboardType="email-address"
      autoCapitalize="none"
      autoCorrect={false}
      autoComplete="email"
      placeholder="nama@email.com"
      {...props}
    />
  );
});
