// A pressable with classes and a pressed (and hovered) look. The class bridge of the pages drops a style
// given as a function next to classes, so the state is kept here and the style passed as a plain object.
import { forwardRef, useCallback, useRef, useState } from 'react';
import { Pressable, View, type GestureResponderEvent, type MouseEvent, type PressableProps, type StyleProp, type ViewStyle } from 'react-native';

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
  // The handlers stay the same functions from render to render and call the caller's newest ones: new ones each
  // render made the pressable set up its press handling again and take its hover listeners off the element and
  // put them back, on every render of every tile of a grid.
  const h = useRef({ onPressIn, onPressOut, onHoverIn, onHoverOut });
  h.current = { onPressIn, onPressOut, onHoverIn, onHoverOut };
  const masuk = useCallback((e: GestureResponderEvent) => {
    setDitekan(true);
    h.current.onPressIn?.(e);
  }, []);
  const keluar = useCallback((e: GestureResponderEvent) => {
    setDitekan(false);
    h.current.onPressOut?.(e);
  }, []);
  const layangMasuk = useCallback((e: MouseEvent) => {
    setDilayang(true);
    h.current.onHoverIn?.(e);
  }, []);
  const layangKeluar = useCallback((e: MouseEvent) => {
    setDilayang(false);
    h.current.onHoverOut?.(e);
  }, []);
  return (
    <Pressable
      ref={ref}
      role="button"
      {...rest}
      disabled={disabled}
      onPressIn={masuk}
      onPressOut={keluar}
      onHoverIn={layangMasuk}
      onHoverOut={layangKeluar}
      style={[style, dilayang && !disabled ? gayaLayang : null, ditekan && !disabled ? { opacity: redupTekan, ...gayaTekan } : null]}
    />
  );
});
