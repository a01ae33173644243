import { useEffect, useRef, useState, type ReactNode, type RefObject } from 'react';
import { Modal, Pressable, ScrollView, View, useWindowDimensions, type DimensionValue } from 'react-native';
import { useSafeAreaInsets } from 'react-native-safe-area-context';
import { Gesture, GestureDetector, GestureHandlerRootView } from 'react-native-gesture-handler';
import Animated, { Easing, runOnJS, useAnimatedStyle, useSharedValue, withSpring, withTiming } from 'react-native-reanimated';
import { useColors } from '@/components/theme';
import { MEDIUM_MIN_WIDTH } from '@/components/layout/tata';
import { LapisanPeta, useElemenPeta } from '@/components/peta/kait';
import { IkonTutup } from '@/components/ikon';
import { dilayangi, seretMenutup } from './aturan';
import { Button, ISI_BAHAYA, ISI_BRAND } from './Button';
import { useTekanKini } from './tekan';
import { Txt } from './Txt';

export const FRAME_TUNDA_LEPAS = 2;
/** The latest a closed sheet leaves the page, frames or not. */
export const BATAS_TUNDA_LEPAS_MS = 50;
const MASUK_MS = 220;

/** Stays true for two more animation frames (at most 50 ms) after `visible` turns false, so a closing sheet finishes its frame. */
export function useTundaLepas(visible: boolean, frame = FRAME_TUNDA_LEPAS): boolean {
  const [terpasang, setTerpasang] = useState(visible);
  useEffect(() => {
    if (visible) {
      setTerpasang(true);
      return;
    }
    let n = 0;
    let id = requestAnimationFrame(function langkah() {
      if (++n >= frame) setTerpasang(false);
      else id = requestAnimationFrame(langkah);
    });
    // WebKitGTK can go a second or more without a frame: the closed sheet's modal then stayed in the page,
    // and its focus trap took the keys of the next screen (and gave them back to the field it started from).
    const batas = setTimeout(() => setTerpasang(false), BATAS_TUNDA_LEPAS_MS);
    return () => {
      cancelAnimationFrame(id);
      clearTimeout(batas);
    };
  }, [visible, frame]);
  return visible || terpasang;
}

export interface AppSheetProps {
  visible: boolean;
  onClose: () => void;
  title: string;
  subtitle?: string;
  headerRight?: ReactNode;
  scroll?: boolean;
  maxHeight?: DimensionValue;
  children?: ReactNode;
  testID?: string;
}

function TombolTutup({ title, onClose }: { title: string; onClose: () => void }) {
  const w = useColors();
  useElemenPeta({ peran: 'tutup', label: `Tutup ${title}`, aktif: true, kelas: 'aman' }, onClose);
  return (
    <Pressable
      role="button"
      accessibilityLabel={`Tutup ${title}`}
      onPress={onClose}
      style={(s) => ({
        width: 36,
        height: 36,
        borderRadius: 18,
        alignItems: 'center',
        justifyContent: 'center',
        backgroundColor: dilayangi(s) ? w.surfaceAlt : w.surface,
      })}
    >
      <IkonTutup size={18} color={w.textMuted} />
    </Pressable>
  );
}

function KepalaSheet({ title, subtitle, headerRight, onClose }: Pick<AppSheetProps, 'title' | 'subtitle' | 'headerRight' | 'onClose'>) {
  return (
    <View style={{ flexDirection: 'row', alignItems: 'center', gap: 12, paddingHorizontal: 20, paddingTop: 8, paddingBottom: 12 }}>
      <View style={{ flex: 1 }}>
        <Txt v="judulLayarRingkas" className="text-typography-900" numberOfLines={1} role="heading">
          {title}
        </Txt>
        {subtitle ? <Txt v="redup">{subtitle}</Txt> : null}
      </View>
      {headerRight ?? <TombolTutup title={title} onClose={onClose} />}
    </View>
  );
}

/**
 * React Native Web's modal hands the focus back, as it leaves the page, to the element that had it when the modal
 * opened. A sheet leaves a moment after it closes; when something else takes the focus in that moment (the payment
 * screen's amount field after F4), the hand-back would steal it for the opener (the hidden cashier search field),
 * and the modal's focus trap, still active, pulls it into the sheet first. So the focus goes back to the opener
 * only while nothing else has taken it (it is still in the sheet, or on the page's body); otherwise it goes back
 * to what took it.
 */
function useFokusKembali(terbuka: boolean, isi: RefObject<View | null>) {
  const masihTerbuka = useRef(terbuka);
  masihTerbuka.current = terbuka;
  useEffect(() => {
    if (typeof document === 'undefined') return;
    // Read in the same commit as the modal's own record of its opener (its effects run just before these).
    const pembuka = document.activeElement;
    let diambil: HTMLElement | null = null;
    const dengar = (e: FocusEvent) => {
      const kotak = isi.current as unknown as HTMLElement | null;
      const el = e.target;
      if (!masihTerbuka.current && el instanceof HTMLElement && el !== pembuka && !kotak?.contains(el)) diambil = el;
    };
    document.addEventListener('focus', dengar, true);
    return () => {
      document.removeEventListener('focus', dengar, true);
      const tujuan = diambil;
      if (!tujuan || !(pembuka instanceof HTMLElement) || !document.contains(tujuan)) return;
      // The modal's hand-back runs right after this cleanup (a parent's effects are cleaned up before its
      // children's): the opener ignores that one call, then the focus returns to what had taken it.
      Object.defineProperty(pembuka, 'focus', { value: () => undefined, configurable: true, writable: true });
      queueMicrotask(() => {
        delete (pembuka as { focus?: unknown }).focus;
        if (document.activeElement !== tujuan && document.contains(tujuan)) tujuan.focus();
      });
    };
  }, [isi]);
}

function ModalSheet(p: AppSheetProps) {
  const { width } = useWindowDimensions();
  const isi = useRef<View>(null);
  useFokusKembali(p.visible, isi);
  return (
    <Modal visible transparent animationType="none" onRequestClose={p.onClose}>
      <GestureHandlerRootView style={{ flex: 1 }}>
        <View ref={isi} style={{ flex: 1 }}>
          <LapisanPeta terbuka={p.visible}>{width >= MEDIUM_MIN_WIDTH ? <Dialog {...p} /> : <LembarBawah {...p} />}</LapisanPeta>
        </View>
      </GestureHandlerRootView>
    </Modal>
  );
}

/** A bottom sheet below 600 px (drag the handle or header down to close), a centred dialog from 600 px. */
export function AppSheet(p: AppSheetProps) {
  const terpasang = useTundaLepas(p.visible);
  if (!terpasang) return null;
  return <ModalSheet {...p} />;
}

function Isi({ scroll = true, children }: { scroll?: boolean; children?: ReactNode }) {
  if (!scroll) return <View style={{ paddingHorizontal: 20, flexShrink: 1 }}>{children}</View>;
  return (
    <ScrollView style={{ flexShrink: 1 }} contentContainerStyle={{ paddingHorizontal: 20, paddingBottom: 4 }} keyboardShouldPersistTaps="handled">
      {children}
    </ScrollView>
  );
}

function Latar({ opasitas, onClose, title }: { opasitas: { value: number }; onClose: () => void; title: string }) {
  const gaya = useAnimatedStyle(() => ({ opacity: opasitas.value }));
  return (
    <Animated.View style={[{ position: 'absolute', top: 0, left: 0, right: 0, bottom: 0, backgroundColor: 'rgba(0, 0, 0, 0.4)' }, gaya]}>
      <Pressable testID="sheet-latar" accessibilityLabel={`Tutup ${title}`} aria-hidden focusable={false} onPress={onClose} style={{ flex: 1 }} />
    </Animated.View>
  );
}

function Dialog({ visible, onClose, title, subtitle, headerRight, scroll, children, testID }: AppSheetProps) {
  // Animated views take no utility classes: their colours come from the palette.
  const w = useColors();
  const { height } = useWindowDimensions();
  const opasitas = useSharedValue(0);
  useEffect(() => {
    opasitas.value = withTiming(visible ? 1 : 0, { duration: visible ? MASUK_MS : 120 });
  }, [visible, opasitas]);
  const gaya = useAnimatedStyle(() => ({ opacity: opasitas.value, transform: [{ scale: 0.97 + 0.03 * opasitas.value }] }));
  return (
    <View style={{ flex: 1, alignItems: 'center', justifyContent: 'center', padding: 24 }}>
      <Latar opasitas={opasitas} onClose={onClose} title={title} />
      <Animated.View
        testID={testID ?? 'app-sheet'}
        role="dialog"
        aria-modal
        aria-label={title}
        style={[
          { backgroundColor: w.bg, borderWidth: 1, borderColor: w.border, width: '100%', maxWidth: 520, maxHeight: height * 0.85 - 48, borderRadius: 20, paddingTop: 12, paddingBottom: 20, overflow: 'hidden', boxShadow: '0px 24px 48px rgba(15, 23, 42, 0.24)' },
          gaya,
        ]}
      >
        <KepalaSheet title={title} subtitle={subtitle} headerRight={headerRight} onClose={onClose} />
        <Isi scroll={scroll}>{children}</Isi>
      </Animated.View>
    </View>
  );
}

function LembarBawah({ visible, onClose, title, subtitle, headerRight, scroll, maxHeight = '80%', children, testID }: AppSheetProps) {
  const w = useColors();
  const bawah = useSafeAreaInsets().bottom;
  const { height } = useWindowDimensions();
  const opasitas = useSharedValue(0);
  const masuk = useSharedValue(height);
  const seret = useSharedValue(0);
  useEffect(() => {
    if (visible) {
      // Each opening starts from the sheet's place, whatever the last drag left behind.
      seret.value = 0;
      masuk.value = height;
      masuk.value = withTiming(0, { duration: 260, easing: Easing.out(Easing.cubic) });
      opasitas.value = withTiming(1, { duration: MASUK_MS });
    } else {
      opasitas.value = withTiming(0, { duration: 120 });
    }
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [visible]);
  // The drag is the finger's way from where it went down, so the pan's activation slop is not lost, to where it
  // was let go. The pan's own position skips the moves on which the pointer crosses the handle's edge, so the
  // finger is followed by its touch events, which carry every move and the release.
  const mulai = useSharedValue(0);
  const jari = useSharedValue(0);
  // Grabbed while it springs back, the sheet goes on from where it is rather than jumping by the spring's swing;
  // the drag itself never lifts it above its place (or above where it was caught, when that is higher). Sheet and
  // finger are both taken at the pan's start, not at the press: the spring still moves the sheet in between.
  const dasar = useSharedValue(0);
  const dasarJari = useSharedValue(0);
  const geser = Gesture.Pan()
    .onBegin((e) => {
      mulai.value = e.absoluteY;
      jari.value = e.absoluteY;
    })
    .onTouchesMove((e) => {
      if (e.changedTouches.length > 0) jari.value = e.changedTouches[0].absoluteY;
    })
    .onTouchesUp((e) => {
      if (e.changedTouches.length > 0) jari.value = e.changedTouches[0].absoluteY;
    })
    .onStart((e) => {
      dasar.value = seret.value;
      dasarJari.value = e.absoluteY;
    })
    .onUpdate((e) => {
      seret.value = Math.max(Math.min(0, dasar.value), dasar.value + e.absoluteY - dasarJari.value);
    })
    .onEnd((e) => {
      if (seretMenutup(jari.value - mulai.value, e.velocityY)) {
        seret.value = withTiming(600, { duration: 160 }, (selesai) => {
          if (selesai) runOnJS(onClose)();
        });
      } else {
        seret.value = withSpring(0, { damping: 18, stiffness: 220 });
      }
    });
  const gaya = useAnimatedStyle(() => ({ transform: [{ translateY: masuk.value + seret.value }] }));
  return (
    <View style={{ flex: 1, justifyContent: 'flex-end' }}>
      <Latar opasitas={opasitas} onClose={onClose} title={title} />
      <Animated.View
        testID={testID ?? 'app-sheet'}
        role="dialog"
        aria-modal
        aria-label={title}
        style={[{ backgroundColor: w.bg, maxHeight, borderTopLeftRadius: 24, borderTopRightRadius: 24, paddingBottom: bawah + 12, boxShadow: '0px -8px 32px rgba(15, 23, 42, 0.18)' }, gaya]}
      >
        <GestureDetector gesture={geser}>
          <View testID="sheet-pegangan" style={{ paddingTop: 8, cursor: 'grab' } as object}>
            <View style={{ alignSelf: 'center', width: 40, height: 4, borderRadius: 2, backgroundColor: w.iconFaint, marginBottom: 8 }} />
            <KepalaSheet title={title} subtitle={subtitle} headerRight={headerRight} onClose={onClose} />
          </View>
        </GestureDetector>
        <Isi scroll={scroll}>{children}</Isi>
      </Animated.View>
    </View>
  );
}

export function FormSheet({
  submitLabel = 'Simpan',
  loadingLabel = 'Menyimpan…',
  onSubmit,
  submitDisabled,
  busy,
  destructive,
  tanpaSimpan,
  cancelLabel = 'Batal',
  children,
  ...sheet
}: AppSheetProps & {
  submitLabel?: string;
  loadingLabel?: string;
  onSubmit?: () => void;
  submitDisabled?: boolean;
  busy?: boolean;
  destructive?: boolean;
  tanpaSimpan?: boolean;
  cancelLabel?: string;
}) {
  return (
    <AppSheet {...sheet}>
      {children}
      <View style={{ flexDirection: 'row', gap: 8, marginTop: 16 }}>
        <View style={{ flex: 1 }}>
          <Button label={tanpaSimpan ? 'Tutup' : cancelLabel} variant="outline" disabled={busy} onPress={sheet.onClose} suara="aman" />
        </View>
        {tanpaSimpan ? null : (
          <View style={{ flex: 1 }}>
            <Button
              label={submitLabel}
              loadingLabel={loadingLabel}
              variant={destructive ? 'danger' : 'primary'}
              loading={busy}
              disabled={submitDisabled}
              onPress={onSubmit}
            />
          </View>
        )}
      </View>
    </AppSheet>
  );
}

function TombolPenuh({ label, onPress, busy, merah, abu, kelas }: { label: string; onPress: () => void; busy?: boolean; merah?: boolean; abu?: boolean; kelas: 'aman' | 'tulis' | 'bahaya' }) {
  useElemenPeta({ peran: 'tombol', label, aktif: !busy, kelas }, onPress);
  const tekan = useTekanKini(Boolean(busy), onPress);
  return (
    <Pressable
      role="button"
      accessibilityLabel={label}
      {...({ accessibilityDisabled: tekan.accessibilityDisabled } as object)}
      tabIndex={tekan.tabIndex}
      onPress={tekan.onPress}
      style={tekan.style}
      className={`w-full items-center rounded-xl py-3.5 ${abu ? 'bg-background-100' : merah ? ISI_BAHAYA : ISI_BRAND} ${busy ? 'opacity-60' : 'active:opacity-80'}`}
    >
      <Txt v="tombol" className={abu ? 'text-typography-700' : 'text-white'}>
        {label}
      </Txt>
    </Pressable>
  );
}

export function ConfirmSheet({
  visible,
  onClose,
  onConfirm,
  title,
  message,
  confirmLabel = 'Lanjutkan',
  cancelLabel = 'Batal',
  destructive,
  busy,
}: {
  visible: boolean;
  onClose: () => void;
  onConfirm: () => void;
  title: string;
  message?: ReactNode;
  confirmLabel?: string;
  cancelLabel?: string;
  destructive?: boolean;
  busy?: boolean;
}) {
  return (
    <AppSheet visible={visible} onClose={onClose} title={title} scroll={false}>
      {typeof message === 'string' ? <Txt v="sekunder">{message}</Txt> : message}
      <View style={{ gap: 8, marginTop: 20 }}>
        <TombolPenuh label={confirmLabel} onPress={onConfirm} busy={busy} merah={destructive} kelas={destructive ? 'bahaya' : 'tulis'} />
        <TombolPenuh label={cancelLabel} onPress={onClose} busy={busy} abu kelas="aman" />
      </View>
    </AppSheet>
  );
}

export function PesanSheet({ visible, onClose, title, message, label = 'Mengerti' }: { visible: boolean; onClose: () => void; title: string; message?: ReactNode; label?: string }) {
  return (
    <AppSheet visible={visible} onClose={onClose} title={title} scroll={false}>
      {typeof message === 'string' ? <Txt v="sekunder">{message}</Txt> : message}
      <View style={{ marginTop: 20 }}>
        <Button label={label} onPress={onClose} suara="aman" />
      </View>
    </AppSheet>
  );
}
