// The round home button of the frame (middle of the bar, top of the rail). The voice input that a long press
// starts belongs to the voice pipeline; until it is mounted a long press does what a tap does.
import { memo } from 'react';
import { View } from 'react-native';
import { PressScale, BrandMark } from '@/components/kit';
import { BRAND } from '@/components/theme';

export const LingkaranKovra = memo(function LingkaranKovra({
  size,
  raised,
  onPress,
  onLongPress,
}: {
  size: number;
  raised?: boolean;
  onPress: () => void;
  onLongPress?: () => void;
}) {
  return (
    <PressScale
      accessibilityLabel="Beranda"
      accessibilityHint="Ketuk untuk ke beranda"
      onPress={onPress}
      onLongPress={onLongPress ?? onPress}
      style={{
        width: size,
        height: size,
        borderRadius: size / 2,
        backgroundColor: BRAND,
        alignItems: 'center',
        justifyContent: 'center',
        borderWidth: raised ? 4 : 0,
        borderColor: 'rgba(255,255,255,0.9)',
        boxShadow: raised ? '0px 6px 14px rgba(5, 150, 105, 0.35)' : undefined,
      }}
    >
      <View>
        <BrandMark size={Math.round(size * (raised ? 0.62 : 0.7))} tone="white" />
      </View>
    </PressScale>
  );
});
