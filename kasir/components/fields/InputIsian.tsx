import { forwardRef, useState, type ReactNode } from 'react';
import { Text, TextInput, View, type TextInputProps } from 'react-native';
import { useColors } from '@/components/theme';
import { FONTS, gayaTeks } from '@/components/theme/teks';
import { formatAmountInput } from '@/lib/format';
import { useElemenPeta } from '@/components/peta/kait';
import { fokusBerikutnya, PAPAN_KETIK_FISIK, TANPA_OUTLINE } from '@/components/pintasan/fokus';
import { Txt } from '@/components/ui/Txt';
import { bolehDikte, jenisTarget, kelasKotakIsian } from './aturan';
import { useTargetDikte } from './dikte';

/** Selects a field's content as it takes focus, before any key reaches it, so typing replaces it. */
export function pilihIsi(e: { target?: unknown }) {
  const el = e.target as HTMLInputElement | undefined;
  if (el && typeof el.select === 'function') el.select();
}

export type InputIsianProps = TextInputProps & {
  error?: string | boolean | null;
  ringkas?: boolean;
  ribuan?: boolean;
  leading?: ReactNode;
  trailing?: ReactNode;
  className?: string;
};

/** The bare input in its box: Enter moves to the next field, the focused field offers itself to dictation. */
export const InputIsian = forwardRef<TextInput, InputIsianProps>(function InputIsian(
  { error, editable = true, ringkas, ribuan, leading, trailing, multiline, onFocus, onBlur, value, onChangeText, keyboardType, onSubmitEditing, onKeyPress, style, className, accessibilityLabel, placeholder, secureTextEntry, ...rest },
  ref,
) {
  const w = useColors();
  const [fokus, setFokus] = useState(false);
  const tampil = ribuan ? formatAmountInput(value ?? '') : value;
  const ubah = onChangeText ? (ribuan ? (t: string) => onChangeText(t.replace(/\D/g, '')) : onChangeText) : undefined;
  const label = accessibilityLabel ?? placeholder ?? '';
  const dikte = bolehDikte({ editable, secureTextEntry, onChangeText });
  const tawarDikte = useTargetDikte({ awalan: 'isian', nilai: value, onChangeText: ubah, label, editable, secureTextEntry, keyboardType });
  useElemenPeta({ peran: 'isian', label, aktif: dikte, kelas: 'aman', jenis: jenisTarget(keyboardType), terisi: Boolean(value) }, (v) => ubah?.(v ?? ''));
  return (
    <View
      className={`${kelasKotakIsian({ galat: Boolean(error), fokus, nonaktif: !editable })} ${className ?? ''}`}
      style={multiline ? { alignItems: 'flex-start' } : undefined}
    >
      {leading}
      <TextInput
        ref={ref}
        {...rest}
        value={tampil}
        onChangeText={ubah}
        editable={editable}
        multiline={multiline}
        secureTextEntry={secureTextEntry}
        keyboardType={keyboardType}
        placeholder={placeholder}
        placeholderTextColor={w.textFaint}
        accessibilityLabel={label || undefined}
        aria-invalid={Boolean(error)}
        onSubmitEditing={onSubmitEditing}
        onFocus={(e) => {
          setFokus(true);
          if (PAPAN_KETIK_FISIK && keyboardType && keyboardType !== 'default') pilihIsi(e as never);
          tawarDikte();
          onFocus?.(e);
        }}
        onBlur={(e) => {
          setFokus(false);
          onBlur?.(e);
        }}
        onKeyPress={(e) => {
          onKeyPress?.(e);
          if (PAPAN_KETIK_FISIK && !multiline && !onSubmitEditing && e.nativeEvent.key === 'Enter') {
            (e as unknown as Event).preventDefault?.();
            fokusBerikutnya((e as unknown as { currentTarget: Element }).currentTarget);
          }
        }}
        style={[
          { fontSize: 14, fontFamily: FONTS.body, color: w.text, flex: 1, minWidth: 0, paddingVertical: 11 },
          ringkas ? { textAlign: 'center', paddingVertical: 7 } : null,
          multiline ? { minHeight: 80, textAlignVertical: 'top', lineHeight: 20 } : null,
          TANPA_OUTLINE,
          style,
        ]}
      />
      {trailing}
    </View>
  );
});

export function LabelIsian({ label, required, hint }: { label?: string; required?: boolean; hint?: string }) {
  const w = useColors();
  if (!label && !hint) return null;
  return (
    <View style={{ marginBottom: 6, gap: 2 }}>
      {label ? (
        <Text style={{ fontSize: 12, lineHeight: 16, fontFamily: FONTS.bodySemiBold, color: w.textMuted }}>
          {label}
          {required ? <Text style={{ color: w.error }}> *</Text> : null}
        </Text>
      ) : null}
      {hint ? <Txt v="mungil">{hint}</Txt> : null}
    </View>
  );
}

export function TeksGalat({ error }: { error?: string | boolean | null }) {
  if (!error || typeof error !== 'string') return null;
  return (
    <Txt v="redup" className="text-error-600" style={{ marginTop: 4 }} role="alert">
      {error}
    </Txt>
  );
}

export type FieldProps = InputIsianProps & { label?: string; hint?: string; required?: boolean };

export const Field = forwardRef<TextInput, FieldProps>(function Field({ label, error, hint, required, accessibilityLabel, ...rest }, ref) {
  return (
    <View style={{ marginBottom: 16 }}>
      <LabelIsian label={label} required={required} hint={hint} />
      <InputIsian ref={ref} {...rest} error={error} accessibilityLabel={accessibilityLabel ?? label} />
      <TeksGalat error={error} />
    </View>
  );
});

export function FieldGroup({ label, hint, error, required, children, className = 'mb-3.5' }: { label?: string; hint?: string; error?: string | null; required?: boolean; children: ReactNode; className?: string }) {
  const w = useColors();
  return (
    <View className={className}>
      {label ? (
        <Text style={[gayaTeks('labelIsian'), { color: w.textMuted, textTransform: 'uppercase', marginBottom: 6 }]}>
          {label}
          {required ? <Text style={{ color: w.error }}> *</Text> : null}
        </Text>
      ) : null}
      {hint ? <Txt v="mungil" style={{ marginBottom: 6 }}>{hint}</Txt> : null}
      {children}
      <TeksGalat error={error} />
    </View>
  );
}
