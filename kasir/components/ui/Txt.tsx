import { memo, useLayoutEffect, useRef, useState } from 'react';
import { StyleSheet, Text, type TextProps } from 'react-native';
import { gayaTeks, kelasTeks, TEKS, type NamaPeran } from '@/components/theme/teks';
import { teksUang } from './aturan';

export type TxtProps = TextProps & { v?: NamaPeran; className?: string };

// Each role's type compiled once: on the web it reaches the page as shared classes rather than as each text's own
// inline style, which WebKitGTK parses per element and which keeps it from sharing one computed style between
// like texts (a grid of tiles lays out far slower). A caller's style still comes after and wins.
const GAYA_PERAN = StyleSheet.create(Object.fromEntries(Object.keys(TEKS).map((k) => [k, gayaTeks(k as NamaPeran)])) as Record<NamaPeran, ReturnType<typeof gayaTeks>>);

/** Text in a named role: face, size, line height, spacing, colour class and capitals. */
export function Txt({ v = 'badan', className, style, ref, ...rest }: TxtProps & { ref?: React.Ref<Text> }) {
  return <Text ref={ref} {...rest} className={kelasTeks(v, className)} style={[GAYA_PERAN[v], style]} />;
}

/**
 * One line that shrinks its type, down to `susut` of its size, until it fits its width (the web has no
 * native fit-to-width for text).
 */
export function TxtSusut({ susut, v = 'badan', style, children, ...rest }: TxtProps & { susut: number }) {
  const ref = useRef<Text>(null);
  const dasar = (StyleSheet.flatten(style)?.fontSize as number | undefined) ?? gayaTeks(v).fontSize;
  const [ukuran, setUkuran] = useState(dasar);
  // The size the element carries now (what this effect last set, else the first render's).
  const dipasang = useRef(dasar);
  useLayoutEffect(() => {
    const el = ref.current as unknown as HTMLElement | null;
    // Asked without reading it: reading an element's width in the commit lays the whole screen out.
    if (!el || !('scrollWidth' in el)) return;
    const ukur = () => {
      // Read before writing: text that fits at its full size (nearly every amount) is left untouched, so
      // a grid of amounts mounting in one commit costs one layout rather than one per amount.
      if (dipasang.current === dasar && el.scrollWidth <= el.clientWidth + 0.5) return;
      let u = dasar;
      el.style.fontSize = `${u}px`;
      while (el.scrollWidth > el.clientWidth + 0.5 && u > dasar * susut) {
        u = Math.max(dasar * susut, u - 1);
        el.style.fontSize = `${u}px`;
      }
      dipasang.current = u;
      setUkuran(u);
    };
    if (typeof ResizeObserver === 'undefined') {
      ukur();
      return;
    }
    // The first measure comes from the observer's first report, made after the frame's own layout and before it
    // is painted: measuring here, in the commit, forced a layout of the whole screen (a long bill's every line)
    // that the frame then did again.
    const ro = new ResizeObserver(ukur);
    ro.observe(el);
    return () => ro.disconnect();
  }, [dasar, susut, children]);
  return (
    <Txt ref={ref} {...rest} v={v} numberOfLines={1} style={[style, { fontSize: ukuran }]}>
      {children}
    </Txt>
  );
}

export function SectionLabel(p: Omit<TxtProps, 'v'>) {
  return <Txt {...p} v="labelBagian" />;
}

/** An amount of money in the monospaced face: "-" for a negative one, "+" before a non-negative one with `tanda`. */
export const Uang = memo(function Uang({
  nilai,
  v = 'uang',
  tanda,
  className,
  ...rest
}: Omit<TxtProps, 'children'> & { nilai: number | string; tanda?: boolean }) {
  return (
    <TxtSusut {...rest} v={v} className={className} susut={0.6}>
      {teksUang(nilai, tanda)}
    </TxtSusut>
  );
});
