// A pressable with classes and a pressed (and hovered) look. The class bridge of the pages drops a style
// given as a function next to classes, so the state is kept here and the style passed as a plain object.
import { forwardRef, useState } from 'react';
import { Pressable, View, type PressableProps, type StyleProp, type ViewStyle } from 'react-native';

export type TekanProps = Omit<PressableProps, 'style'> & {
  className?: string;
  style?: StyleProp<ViewStyle>;
  /** Opacity while pressed (default 0.7). */
  redupTekan?: number;
  gayaTekan?: ViewStyle;
  gayaLayang?: ViewStyle;
};

export const Tekan = forwardRef<View, TekanProps>(function Tekan(
  { style, redupTekan = 0.7, gayaTekan, gayaLayang, disabled, onPressIn, onPressOut, onHoverIn, onHoverOut, ...rest },
  ref,
) {
  const [ditekan, setDitekan] = useState(false);
  const [dilayang, setDilayang] = useState(false);
  return (
    <Pressable
      ref={ref}
      role="button"
      {...rest}
      disabled={disabled}
      onPressIn={(e) => {
        setDitekan(true);
        onPressIn?.(e);
      }}
      onPressOut={(e) => {
        setDitekan(false);
        onPressOut?.(e);
      }}
      onHoverIn={(e) => {
        setDilayang(true);
        onHoverIn?.(e);
      }}
      onHoverOut={(e) => {
        setDilayang(false);
        onHoverOut?.(e);
      }}
      style={[style, dilayang && !disabled ? gayaLayang : null, ditekan && !disabled ? { opacity: redupTekan, ...gayaTekan } : null]}
    />
  );
});
