import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { StyleSheet, Text, View, type ViewStyle } from 'react-native';
import { useSafeAreaInsets } from 'react-native-safe-area-context';
import { IkonGalat, IkonInfo, IkonSukses } from '@/components/ikon';
import { useLayarFokus } from '@/lib/cache/kait';

export type VarianToast = 'success' | 'error' | 'info';
export interface Toast {
  id: number;
  message: string;
  variant: VarianToast;
}

export const LAMA_TOAST_MS = 2_800;
const MASUK_MS = 220;
const KELUAR_MS = 200;

export const WARNA_TOAST: Record<VarianToast, { latar: string; tepi: string }> = {
  success: { latar: '#064E3B', tepi: '#10B981' },
  error: { latar: '#7F1D1D', tepi: '#EF4444' },
  info: { latar: '#1E3A5F', tepi: '#3B82F6' },
};
const IKON_TOAST = { success: IkonSukses, error: IkonGalat, info: IkonInfo };

export interface OpsiToast {
  /** The message is about where the user is going (shown as the screen is left): it stays on the next screen. */
  lintasLayar?: boolean;
}
interface KonteksToast {
  show: (message: string, variant?: VarianToast, opsi?: OpsiToast) => void;
}
interface KonteksPenyedia {
  show: (message: string, variant: VarianToast, pemilik: number) => void;
  /** Takes the current message away when `pemilik` raised it. */
  lepas: (pemilik: number) => void;
}
const Konteks = createContext<KonteksPenyedia | null>(null);
let nomorPemilik = 0;

/**
 * A toast belongs to the screen that raised it: when that screen loses the focus (the cashier goes on to the
 * cart, the payment, the next screen), its message goes with it instead of covering the next screen's header.
 * Outside any screen (the frame) nothing takes the focus away, and the message runs its time.
 */
export function useToast(): KonteksToast {
  const k = useContext(Konteks);
  if (!k) throw new Error('useToast must be used within a ToastProvider');
  const fokus = useLayarFokus();
  const pemilik = useRef(0);
  if (!pemilik.current) pemilik.current = ++nomorPemilik;
  useEffect(() => {
    if (!fokus) k.lepas(pemilik.current);
  }, [fokus, k]);
  useEffect(() => () => k.lepas(pemilik.current), [k]);
  return useMemo(
    () => ({ show: (message: string, variant: VarianToast = 'info', opsi: OpsiToast = {}) => k.show(message, variant, opsi.lintasLayar ? 0 : pemilik.current) }),
    [k],
  );
}

// The message comes in and goes out by the browser's own animations (opacity and a short slide, which the
// compositor draws): an animated value set from script every frame held the main thread for the whole fade,
// and at a till the next scan's key events and render waited behind those frames.
// Compiled once into class names: a message per scan adds no style work of its own.
const GERAK = StyleSheet.create({
  masuk: {
    animationKeyframes: [{ '0%': { opacity: 0, transform: 'translateY(-24px)' }, '100%': { opacity: 1, transform: 'translateY(0px)' } }],
    animationDuration: `${MASUK_MS}ms`,
    animationTimingFunction: 'ease-in-out',
    animationFillMode: 'both',
  } as unknown as ViewStyle,
  keluar: {
    animationKeyframes: [{ '0%': { opacity: 1 }, '100%': { opacity: 0 } }],
    animationDuration: `${KELUAR_MS}ms`,
    animationTimingFunction: 'ease-in-out',
    animationFillMode: 'both',
  } as unknown as ViewStyle,
});

/** The page's one transient message: a new one replaces the current one and stays its own 2,800 ms. */
export function ToastProvider({ children }: { children: ReactNode }) {
  const [toast, setToast] = useState<(Toast & { keluar: boolean }) | null>(null);
  const nomor = useRef(0);
  const tunda = useRef<ReturnType<typeof setTimeout> | null>(null);

  const pemilikKini = useRef(0);
  const lepas = useCallback((pemilik: number) => {
    if (!pemilik || pemilikKini.current !== pemilik) return;
    pemilikKini.current = 0;
    if (tunda.current) clearTimeout(tunda.current);
    tunda.current = null;
    setToast(null);
  }, []);
  const show = useCallback((message: string, variant: VarianToast = 'info', pemilik = 0) => {
    pemilikKini.current = pemilik;
    if (tunda.current) clearTimeout(tunda.current);
    const id = ++nomor.current;
    setToast({ id, message, variant, keluar: false });
    tunda.current = setTimeout(() => {
      setToast((t) => (t && t.id === id ? { ...t, keluar: true } : t));
      tunda.current = setTimeout(() => {
        tunda.current = null;
        setToast((t) => (t && t.id === id ? null : t));
      }, KELUAR_MS);
    }, LAMA_TOAST_MS);
  }, []);
  useEffect(() => () => void (tunda.current && clearTimeout(tunda.current)), []);
  const nilai = useMemo(() => ({ show, lepas }), [show, lepas]);
  return (
    <Konteks.Provider value={nilai}>
      {children}
      {/* Keyed by the message: a new one is a new box, so its entrance plays from the start. */}
      {toast ? <KotakToast key={toast.id} toast={toast} keluar={toast.keluar} /> : null}
    </Konteks.Provider>
  );
}

function KotakToast({ toast, keluar }: { toast: Toast; keluar: boolean }) {
  const atas = useSafeAreaInsets().top;
  const w = WARNA_TOAST[toast.variant];
  const Ikon = IKON_TOAST[toast.variant];
  return (
    <View
      pointerEvents="none"
      // Above the screens, below the modal sheets and dialogs (react-native-web's modals stand at 9999): a dialog's
      // dim covers a message that was shown before it.
      style={{ position: 'fixed' as 'absolute', top: atas + 8, left: 16, right: 16, alignItems: 'center', zIndex: 1_000 }}
    >
      <View
        testID="toast"
        role="status"
        aria-live="polite"
        style={[
          {
            maxWidth: '92%',
            flexDirection: 'row',
            alignItems: 'center',
            gap: 10,
            paddingVertical: 10,
            paddingHorizontal: 14,
            borderRadius: 12,
            borderWidth: 1,
            borderColor: w.tepi,
            backgroundColor: w.latar,
            boxShadow: '0px 8px 24px rgba(0, 0, 0, 0.22)',
          },
          keluar ? GERAK.keluar : GERAK.masuk,
        ]}
      >
        <Ikon size={18} color={w.tepi} />
        <Text
          testID="toast-pesan"
          numberOfLines={3}
          style={{ color: '#F1F5F9', fontSize: 13, lineHeight: 18, fontWeight: '600', fontFamily: 'Rubik_600SemiBold', flexShrink: 1 }}
        >
          {toast.message}
        </Text>
      </View>
    </View>
  );
}
