// "Masuk dengan Google": a full-width button with Google's four-colour mark; the main one is filled.
import { Pressable, View } from 'react-native';
import Svg, { Path } from 'react-native-svg';
import { Txt } from '@/components/ui';
import { ISI_BRAND } from '@/components/ui/Button';
import { useElemenPeta } from '@/components/peta/kait';

export function TandaGoogle({ size = 18 }: { size?: number }) {
  return (
    <Svg width={size} height={size} viewBox="0 0 48 48" accessibilityElementsHidden importantForAccessibility="no">
      <Path fill="#EA4335" d="M24 9.5c3.54 0 6.71 1.22 9.21 3.6l6.85-6.85C35.9 2.38 30.47 0 24 0 14.62 0 6.51 5.38 2.56 13.22l7.98 6.19C12.43 13.72 17.74 9.5 24 9.5z" />
      <Path fill="#4285F4" d="M46.98 24.55c0-1.57-.15-3.09-.38-4.55H24v9.02h12.94c-.58 2.96-2.26 5.48-4.78 7.18l7.73 6c4.51-4.18 7.09-10.36 7.09-17.65z" />
      <Path fill="#FBBC05" d="M10.53 28.59c-.48-1.45-.76-2.99-.76-4.59s.27-3.14.76-4.59l-7.98-6.19C.92 16.46 0 20.12 0 24c0 3.88.92 7.54 2.56 10.78l7.97-6.19z" />
      <Path fill="#34A853" d="M24 48c6.48 0 11.93-2.13 15.89-5.81l-7.73-6c-2.15 1.45-4.92 2.3-8.16 2.3-6.26 0-11.57-4.22-13.47-9.91l-7.98 6.19C6.51 42.62 14.62 48 24 48z" />
    </Svg>
  );
}

export function GoogleButton({ label, onPress, disabled, utama }: { label: string; onPress: () => void; disabled?: boolean; utama?: boolean }) {
  useElemenPeta({ peran: 'tombol', label, aktif: !disabled, kelas: 'aman' }, onPress);
  return (
    <Pressable
      role="button"
      accessibilityLabel={label}
      aria-disabled={Boolean(disabled)}
      disabled={disabled}
      onPress={onPress}
      className={`w-full flex-row items-center justify-center rounded-xl py-3.5 px-4 ${utama ? ISI_BRAND : 'bg-background-0 border border-outline-200'} ${disabled ? 'opacity-50' : 'active:opacity-80'}`}
      style={[{ gap: 10 }, utama && !disabled ? { boxShadow: '0px 4px 8px rgba(5, 150, 105, 0.3)' } : null]}
    >
      {utama ? (
        <View style={{ width: 26, height: 26, borderRadius: 13, backgroundColor: '#FFFFFF', alignItems: 'center', justifyContent: 'center' }}>
          <TandaGoogle size={16} />
        </View>
      ) : (
        <TandaGoogle />
      )}
      <Txt v="tombol" className={utama ? 'text-white' : 'text-typography-900'} numberOfLines={1}>
        {label}
      </Txt>
    </Pressable>
  );
}
