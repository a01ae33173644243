// The dialog that closes every sale: number, total, change, and printing the receipt and kitchen ticket.
import { useEffect, useLayoutEffect, useRef } from 'react';
import { Modal, View } from 'react-native';
import { Button, Txt, Uang } from '@/components/kit';
import { LapisanPeta } from '@/components/peta/kait';
import { IkonSukses } from '@/components/ikon';
import { useColors } from '@/components/theme';
import { IkonDapur, IkonPrinter } from '@/features/kasir/ikon';

export interface CheckoutSuccessDialogProps {
  visible: boolean;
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

export function CheckoutSuccessDialog({
  visible,
  nota,
  total,
  kembalian,
  secondaryLabel = 'Kembalian',
  printing,
  onPrint,
  onPrintKitchen,
  printingKitchen,
  onClose,
}: CheckoutSuccessDialogProps) {
  const w = useColors();
  const tutup = useRef(onClose);
  tutup.current = onClose;
  // Enter or Escape closes it (the keys that paid must not print twice by accident).
  useEffect(() => {
    if (!visible || typeof window === 'undefined') return;
    const tekan = (e: KeyboardEvent) => {
      if (e.key !== 'Enter' && e.key !== 'Escape') return;
      const t = e.target as HTMLElement | null;
      if (e.key === 'Enter' && t && t.getAttribute?.('role') === 'button' && t.textContent !== 'Selesai') return;
      e.preventDefault();
      e.stopPropagation();
      tutup.current();
    };
    window.addEventListener('keydown', tekan, true);
    return () => window.removeEventListener('keydown', tekan, true);
  }, [visible]);
  // The keys start on "Selesai", so that Enter closes the dialog: the modal would otherwise hand them to its
  // first button, "Cetak Nota", where Enter prints.
  const kotak = useRef<View>(null);
  useLayoutEffect(() => {
    if (!visible) return;
    (kotak.current as unknown as HTMLElement | null)?.querySelector<HTMLElement>('[data-testid="sukses-selesai"]')?.focus();
  }, [visible]);
  if (!visible) return null;
  const sibuk = Boolean(printing || printingKitchen);
  // Shown whole in its first frame, as the kit's other centred dialogs are: a fade-in kept the cashier from
  // reading the result for a quarter of a second after it was ready.
  return (
    <Modal visible transparent animationType="none" onRequestClose={onClose}>
      <LapisanPeta terbuka>
        <View style={{ flex: 1, alignItems: 'center', justifyContent: 'center', padding: 24, backgroundColor: 'rgba(0, 0, 0, 0.45)' }}>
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
        </View>
      </LapisanPeta>
    </Modal>
  );
}
