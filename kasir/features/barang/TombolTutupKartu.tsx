import { Pressable } from 'react-native';
import { IkonGalat } from '@/components/kit';
import { useColors } from '@/components/theme';

export function TombolTutupKartu({ onPress, label = 'Tutup', colour }: { onPress: () => void; label?: string; colour?: string }) {
  const w = useColors();
  return (
    <Pressable role="button" accessibilityLabel={label} onPress={onPress} hitSlop={8}>
      <IkonGalat size={20} color={colour ?? w.textMuted} />
    </Pressable>
  );
}
