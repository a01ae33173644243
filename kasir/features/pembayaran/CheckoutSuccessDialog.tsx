// The dialog that closes every sale: number, total, change, and printing the receipt and kitchen ticket.
import { memo, useEffect, useLayoutEffect, useMemo, useRef, useState, useSyncExternalStore, type RefObject } from 'react';
import { Modal, View } from 'react-native';
import { Button, Txt, Uang, usePintasanGlobal, type PetaPintasan } from '@/components/kit';
import { LapisanPeta } from '@/components/peta/kait';
import { LapisanSiaga } from '@/components/ui/LapisanSiaga';
import { IkonSukses } from '@/components/ikon';
import { useColors } from '@/components/theme';
import { IkonDapur, IkonPrinter } from '@/features/kasir/ikon';
import { setelahDigambar } from '@/lib/bingkai';
import type { TandaTertulis } from './useBayar';

export interface CheckoutSuccessDialogProps {
  visible: boolean;
  /**
   * Given (true or false), the dialog may be built long before it is shown: while true it is hidden and out
   * of the way (no focus trap, no keys, nothing for screen readers), and showing it costs a style change,
   * not the modal's first render. Without it the dialog is a modal from its first frame.
   */
  pending?: boolean;
  nota: string;
  total: number;
  kembalian: number;
  secondaryLabel?: string;
  printing?: boolean;
  onPrint: () => void;
  onPrintKitchen?: () => void;
  printingKitchen?: boolean;
  onClose: () => void;
}

const GAYA_LATAR = { flex: 1, alignItems: 'center', justifyContent: 'center', padding: 24, backgroundColor: 'rgba(0, 0, 0, 0.45)' } as const;

export function CheckoutSuccessDialog({ visible, pending, onClose, nota, total, kembalian, secondaryLabel, printing, onPrint, onPrintKitchen, printingKitchen }: CheckoutSuccessDialogProps) {
  const tampil = visible && !pending;
  // Built ahead, it becomes a layer of the screen map once it has been drawn shown, not with the showing:
  // opening the layer renders every control inside it again, and in the showing's task that held the
  // dialog's frame. Until then the screen beneath keeps the map (its keys are already the dialog's).
  const [dipetakan, setDipetakan] = useState(false);
  useEffect(() => {
    if (!tampil) {
      setDipetakan(false);
      return;
    }
    return setelahDigambar(() => setDipetakan(true));
  }, [tampil]);
  const tutup = useRef(onClose);
  tutup.current = onClose;
  // Enter or Escape closes it (the keys that paid must not print twice by accident). The dialog is an overlay
  // layer while shown, so the screen behind it hears none of its keys.
  const peta = useMemo<PetaPintasan>(() => {
    const tekan = (e: KeyboardEvent) => {
      const t = e.target as HTMLElement | null;
      if (e.key === 'Enter' && t && t.getAttribute?.('role') === 'button' && t.textContent !== 'Selesai') return false;
      e.stopPropagation();
      tutup.current();
    };
    return { enter: tekan, esc: tekan };
  }, []);
  usePintasanGlobal(peta, tampil, { lapisan: true });
  // The keys start on "Selesai", so that Enter closes the dialog: the modal would otherwise hand them to its
  // first button, "Cetak Nota", where Enter prints.
  const kotak = useRef<View>(null);
  useLayoutEffect(() => {
    if (!tampil) return;
    (kotak.current as unknown as HTMLElement | null)?.querySelector<HTMLElement>('[data-testid="sukses-selesai"]')?.focus();
  }, [tampil]);
  // The same element while only the showing changes: showing it then renders the layer alone, not the
  // backdrop and the map's layer around the box.
  const terpeta = pending === undefined || dipetakan;
  const isiDialog = useMemo(
    () => (
      <LapisanPeta terbuka={terpeta}>
        <View style={GAYA_LATAR}>
          <IsiDialog
            kotak={kotak}
            onClose={onClose}
            nota={nota}
            total={total}
            kembalian={kembalian}
            secondaryLabel={secondaryLabel}
            printing={printing}
            onPrint={onPrint}
            onPrintKitchen={onPrintKitchen}
            printingKitchen={printingKitchen}
          />
        </View>
      </LapisanPeta>
    ),
    [terpeta, onClose, nota, total, kembalian, secondaryLabel, printing, onPrint, onPrintKitchen, printingKitchen],
  );
  if (!visible) return null;
  if (pending !== undefined) {
    return (
      <LapisanSiaga tampil={tampil} onRequestClose={onClose}>
        {isiDialog}
      </LapisanSiaga>
    );
  }
  // Shown whole in its first frame, as the kit's other centred dialogs are: a fade-in kept the cashier from
  // reading the result for a quarter of a second after it was ready.
  return (
    <Modal visible transparent animationType="none" onRequestClose={onClose}>
      {isiDialog}
    </Modal>
  );
}

/** The box itself; unchanged props skip it when only the dialog's being shown changes. */
const IsiDialog = memo(function IsiDialog({
  kotak,
  nota,
  total,
  kembalian,
  secondaryLabel = 'Kembalian',
  printing,
  onPrint,
  onPrintKitchen,
  printingKitchen,
  onClose,
}: Omit<CheckoutSuccessDialogProps, 'visible' | 'pending'> & { kotak: RefObject<View | null> }) {
  const w = useColors();
  const sibuk = Boolean(printing || printingKitchen);
  return (
    <View
      ref={kotak}
      testID="dialog-sukses"
      role="dialog"
      aria-modal
      aria-label="Transaksi Berhasil"
      className="bg-background-0 border border-outline-200"
      style={{ width: '100%', maxWidth: 400, borderRadius: 24, padding: 24, alignItems: 'center', gap: 6, boxShadow: '0px 24px 48px rgba(15, 23, 42, 0.28)' }}
    >
      <View className="items-center justify-center rounded-full bg-primary-50" style={{ width: 72, height: 72, marginBottom: 6 }}>
        <IkonSukses size={44} color={w.brand} />
      </View>
      <Txt v="judulBagian" role="heading" style={{ fontSize: 20, lineHeight: 26 }}>
        Transaksi Berhasil
      </Txt>
      <Txt testID="sukses-nota" v="kode" selectable>
        {nota}
      </Txt>
      <View className="rounded-2xl bg-background-50" style={{ alignSelf: 'stretch', padding: 14, marginTop: 10, gap: 6 }}>
        <View className="flex-row items-center justify-between">
          <Txt v="sekunder">Total</Txt>
          <Uang testID="sukses-total" nilai={total} v="uangTotal" />
        </View>
        <View className="flex-row items-center justify-between">
          <Txt v="sekunder">{secondaryLabel}</Txt>
          <Uang testID="sukses-kembalian" nilai={kembalian} v="uangBesar" className="text-primary-600" />
        </View>
      </View>
      <View style={{ alignSelf: 'stretch', gap: 8, marginTop: 14 }}>
        <Button testID="cetak-nota" label="Cetak Nota" icon={IkonPrinter} variant="secondary" loading={printing} disabled={sibuk} onPress={onPrint} />
        {onPrintKitchen ? (
          <Button
            testID="cetak-tiket-dapur"
            label="Cetak Tiket Dapur"
            accessibilityLabel="Cetak ulang tiket dapur"
            icon={IkonDapur}
            variant="secondary"
            loading={printingKitchen}
            disabled={sibuk}
            onPress={onPrintKitchen}
          />
        ) : null}
        <Button testID="sukses-selesai" label="Selesai" onPress={onClose} />
      </View>
    </View>
  );
});

/**
 * The pay screen's dialog, following the sale's written flag itself: showing it renders the dialog, not the
 * screen behind it.
 */
export function DialogSuksesBayar({ tertulis, ...p }: Omit<CheckoutSuccessDialogProps, 'visible' | 'pending'> & { tertulis: TandaTertulis }) {
  const sudah = useSyncExternalStore(tertulis.langgan, tertulis.baca, tertulis.baca);
  return <CheckoutSuccessDialog visible pending={!sudah} {...p} />;
}
