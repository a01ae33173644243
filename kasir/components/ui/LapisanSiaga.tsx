// A modal layer that can be built long before it is shown. While hidden it is out of the way (not drawn,
// not in the accessibility tree, inert: no focus, no keys, no pointer, no focus trap), so the screen beneath
// keeps its keys; showing it is a style change and its focus trap, not the first render of everything inside
// nor its first layout. Shown, it behaves as
// react-native-web's modal does: fixed over the window above the page, the focus kept inside, Escape asks
// to close, and the focus goes back where it was once it is hidden or removed.
import { useEffect, useLayoutEffect, useRef, useState, type CSSProperties, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { View } from 'react-native';

export interface LapisanSiagaProps {
  tampil: boolean;
  /** Escape while shown (the modal's system back action on the web). */
  onRequestClose?: () => void;
  children: ReactNode;
}

const GAYA_TAMPIL: CSSProperties = { position: 'fixed', top: 0, right: 0, bottom: 0, left: 0, zIndex: 9999 };
// Laid out while hidden, in the same place, but not drawn and not hit by the pointer: showing it then costs a
// style change and a paint. Out of `display: none` its first layout (with the focus move that forces it) took
// most of the showing's task, after the sale's write, in the frame that was to draw it.
const GAYA_SEMBUNYI: CSSProperties = { ...GAYA_TAMPIL, visibility: 'hidden', pointerEvents: 'none' };
const GAYA_PENAHAN: CSSProperties = { outlineStyle: 'none' };
const GAYA_ISI = { position: 'fixed' as 'absolute', top: 0, right: 0, bottom: 0, left: 0, backgroundColor: 'transparent' };
const GAYA_WADAH = { top: 0, flex: 1 } as const;

function cobaFokus(el: Node): boolean {
  try {
    (el as HTMLElement).focus?.();
  } catch {
    /* not focusable */
  }
  return document.activeElement === el;
}
function fokusPertama(el: Node): boolean {
  for (const anak of Array.from(el.childNodes)) if (cobaFokus(anak) || fokusPertama(anak)) return true;
  return false;
}
function fokusTerakhir(el: Node): boolean {
  const anak = Array.from(el.childNodes);
  for (let i = anak.length - 1; i >= 0; i--) if (cobaFokus(anak[i]!) || fokusTerakhir(anak[i]!)) return true;
  return false;
}

export function LapisanSiaga({ tampil, onRequestClose, children }: LapisanSiagaProps) {
  // Appended when built, as the modal's own box is: a layer built later lies above this one.
  const [wadah] = useState(() => document.createElement('div'));
  useLayoutEffect(() => {
    document.body.appendChild(wadah);
    return () => wadah.remove();
  }, [wadah]);

  const jebakan = useRef<View>(null);
  const tutup = useRef(onRequestClose);
  tutup.current = onRequestClose;

  // Where the focus was when it showed, given back when it hides. Runs before the content's own layout
  // effects of the same commit move the focus in.
  useLayoutEffect(() => {
    if (!tampil) return;
    const sebelum = document.activeElement;
    return () => {
      if (sebelum instanceof HTMLElement && document.contains(sebelum)) sebelum.focus();
    };
  }, [tampil]);

  // The focus stays inside while shown: a focus that lands outside (Tab past either end, a click beneath)
  // goes to the first control, or to the last when it came from the first.
  useEffect(() => {
    if (!tampil) return;
    const el = jebakan.current as unknown as HTMLElement | null;
    if (!el) return;
    let sedang = false;
    let terakhir: Element | null = null;
    const jaga = () => {
      if (sedang) return;
      try {
        sedang = true;
        if (document.activeElement instanceof Node && !el.contains(document.activeElement)) {
          let kena = fokusPertama(el);
          if (terakhir === document.activeElement) kena = fokusTerakhir(el);
          if (!kena && document.activeElement) el.focus();
        }
      } finally {
        sedang = false;
      }
      terakhir = document.activeElement;
    };
    jaga();
    document.addEventListener('focus', jaga, true);
    return () => document.removeEventListener('focus', jaga, true);
  }, [tampil]);

  useEffect(() => {
    if (!tampil) return;
    const esc = (e: KeyboardEvent) => {
      if (e.key !== 'Escape') return;
      e.stopPropagation();
      tutup.current?.();
    };
    document.addEventListener('keyup', esc, false);
    return () => document.removeEventListener('keyup', esc, false);
  }, [tampil]);

  return createPortal(
    <div style={tampil ? GAYA_TAMPIL : GAYA_SEMBUNYI} aria-hidden={tampil ? undefined : true} inert={!tampil}>
      <div role="none" tabIndex={0} style={GAYA_PENAHAN} />
      <View ref={jebakan}>
        <View aria-modal role={tampil ? 'dialog' : undefined} style={GAYA_ISI}>
          <View style={GAYA_WADAH}>{children}</View>
        </View>
      </View>
      <div role="none" tabIndex={0} style={GAYA_PENAHAN} />
    </div>,
    wadah,
  );
}
