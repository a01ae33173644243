// The frame every cart shares (the cart screen, the cashier's cart panel, the payment screen, the service
// cart): header with the item count, empty state, scrolling body, summary and total, one action.
import { memo, useCallback, useEffect, useRef, useState, type ReactNode } from 'react';
import { ScrollView, View } from 'react-native';
import { useRouter } from 'expo-router';
import { Button, EmptyState, Screen, Txt, Uang, type ScreenHeaderProps } from '@/components/kit';
import { Tekan } from '@/features/kasir/Tekan';
import type { IkonKomponen } from '@/components/ikon';
import { useColors } from '@/components/theme';
import { DiamPeta } from '@/components/peta/kait';
import { hitungRender } from '@/lib/hitungRender';
import { useCartStore } from './useCartStore';

export interface BarisRingkasan {
  label: string;
  nilai: number;
}

/** "Subtotal"; "Diskon" (negative) only with a bill discount; "Pajak" only with tax; a fee row when charged. */
export function useCartSummaryRows(): BarisRingkasan[] {
  // The whole state, not a derived object: a selector answering a new object on every read never settles.
  const s = useCartStore();
  return ringkasanDari(s.totals());
}

export function ringkasanDari(t: { subtotal: number; totalDiskon: number; totalPajak: number; biayaRacik?: number }): BarisRingkasan[] {
  const rows: BarisRingkasan[] = [{ label: 'Subtotal', nilai: t.subtotal }];
  if (t.totalDiskon > 0) rows.push({ label: 'Diskon', nilai: -t.totalDiskon });
  if (t.totalPajak > 0) rows.push({ label: 'Pajak', nilai: t.totalPajak });
  if (t.biayaRacik && t.biayaRacik > 0) rows.push({ label: 'Biaya racik', nilai: t.biayaRacik });
  return rows;
}

export interface AksiShell {
  label: string;
  onPress: () => void;
  disabled?: boolean;
  busy?: boolean;
  busyLabel?: string;
  testID?: string;
}

export interface CartShellProps {
  /** "layar": a screen of its own with the brand header; "panel": the cashier's right-hand column. */
  bentuk?: 'layar' | 'panel';
  title: string;
  icon?: IkonKomponen;
  /** Subtitle of a cart with items; an empty cart reads "Belum ada item". */
  subtitle?: string;
  headerRight?: ReactNode;
  itemCount: number;
  kosong: { icon?: IkonKomponen; title: string; description?: string; actionLabel?: string; onAction?: () => void };
  /** The panel's hint when it is empty. */
  hintKosong?: string;
  summaryRows: BarisRingkasan[];
  totalLabel?: string;
  total: number;
  footerNote?: ReactNode;
  action: AksiShell;
  dialogs?: ReactNode;
  /**
   * The panel builds its content while the cart is empty too, hidden: the first line then renders one line
   * and shows the content, instead of building the whole editor and its summary in that scan's frame.
   */
  isiSiap?: boolean;
  children?: ReactNode;
  testID?: string;
  showBack?: boolean;
  header?: Partial<ScreenHeaderProps>;
}

function Ringkasan({ rows, totalLabel, total, note, action }: { rows: BarisRingkasan[]; totalLabel: string; total: number; note?: ReactNode; action: AksiShell }) {
  hitungRender('keranjang-ringkasan');
  return (
    <View className="border-t border-outline-200 bg-background-0" style={GAYA_RINGKASAN}>
      {rows.map((r) => (
        <BarisNilai key={r.label} label={r.label} nilai={r.nilai} />
      ))}
      <View className="flex-row items-center justify-between" style={GAYA_BARIS_TOTAL}>
        <Txt v="labelBagian" className="text-typography-900">
          {totalLabel}
        </Txt>
        <Uang testID="cart-total" nilai={total} v="uangBesar" className="text-primary-600" style={GAYA_UANG_TOTAL} />
      </View>
      {note ? <View style={GAYA_CATATAN_KAKI}>{note}</View> : null}
      <TombolAksi {...action} />
    </View>
  );
}

const GAYA_RINGKASAN = { paddingHorizontal: 16, paddingTop: 12, paddingBottom: 16, gap: 4 };
const GAYA_BARIS_NILAI = { minHeight: 24 };
const GAYA_BARIS_TOTAL = { marginTop: 6, marginBottom: 10 };
const GAYA_UANG_TOTAL = { flexShrink: 1, marginLeft: 12, textAlign: 'right' } as const;
const GAYA_CATATAN_KAKI = { marginBottom: 10 };

/** One summary row: renders when its own amount changes, not for every change of the cart. */
const BarisNilai = memo(function BarisNilai({ label, nilai }: BarisRingkasan) {
  return (
    <View className="flex-row items-center justify-between" style={GAYA_BARIS_NILAI}>
      <Txt v="sekunder" className={nilai < 0 ? 'text-error-600' : 'text-typography-500'}>
        {label}
      </Txt>
      <Uang nilai={nilai} v="uang" className={nilai < 0 ? 'text-error-600' : undefined} />
    </View>
  );
});

/**
 * The action button follows its label and state; its press handler (a new function at each render of the
 * screen that owns it) is read when pressed, so a scan that changes only the totals leaves the button alone.
 */
const TombolAksi = memo(
  function TombolAksi(a: AksiShell) {
    hitungRender('keranjang-aksi');
    const tekan = useRef(a.onPress);
    tekan.current = a.onPress;
    const onPress = useCallback(() => tekan.current(), []);
    return <Button testID={a.testID} label={a.label} loading={a.busy} loadingLabel={a.busyLabel} disabled={a.disabled} onPress={onPress} size="lg" />;
  },
  (x, y) => x.label === y.label && x.disabled === y.disabled && x.busy === y.busy && x.busyLabel === y.busyLabel && x.testID === y.testID,
);

// The panel's header: its icon and title stay as they are while the cart changes; the count follows the lines.
const GAYA_KEPALA_PANEL = { gap: 10, paddingHorizontal: 16, paddingVertical: 14 };
const GAYA_JUDUL_PANEL = { flex: 1 };
const GAYA_JUMLAH_PANEL = { paddingHorizontal: 10, paddingVertical: 3 };
const JudulPanel = memo(function JudulPanel({ Ikon, warna, title }: { Ikon?: IkonKomponen; warna: string; title: string }) {
  return (
    <>
      {Ikon ? <Ikon size={20} color={warna} /> : null}
      <Txt v="judulBagian" role="heading" aria-level={2} style={GAYA_JUDUL_PANEL}>
        {title}
      </Txt>
    </>
  );
});
const JumlahPanel = memo(function JumlahPanel({ n }: { n: number }) {
  return (
    <View className="rounded-full bg-primary-50" style={GAYA_JUMLAH_PANEL}>
      <Txt v="tombolKecil" className="text-primary-700">
        {n} item
      </Txt>
    </View>
  );
});

const GAYA_ISI_PANEL = { padding: 12, gap: 12 };
const GAYA_ISI_TAMPAK = { flex: 1, minHeight: 0 } as const;
const GAYA_ISI_TERSEMBUNYI = { ...GAYA_ISI_TAMPAK, display: 'none' } as const;
// The panel's scrolling body renders only when its content is another element: the cashier's panel passes
// the same editor element while only the totals change (a scan), and its lines follow the cart on their own.
const GulirPanel = memo(function GulirPanel({ children }: { children?: ReactNode }) {
  return (
    <ScrollView style={{ flex: 1 }} contentContainerStyle={GAYA_ISI_PANEL} keyboardShouldPersistTaps="handled">
      {children}
    </ScrollView>
  );
});

/**
 * Whether content built ahead has joined the screen map: leaves it at once as the cart empties, joins it in the
 * task after the frame that shows the first line. Joining renders every control of the editor again (the map's
 * context changes) and registers each; in the first line's own render that held the line back from the screen.
 */
function useDiPeta(kosong: boolean, dibangunDulu: boolean): boolean {
  const [diPeta, setDiPeta] = useState(!kosong);
  useEffect(() => {
    if (!dibangunDulu) return;
    if (kosong) {
      setDiPeta(false);
      return;
    }
    if (diPeta) return;
    let waktu: ReturnType<typeof setTimeout> | undefined;
    const bingkai = requestAnimationFrame(() => (waktu = setTimeout(() => setDiPeta(true), 0)));
    return () => {
      cancelAnimationFrame(bingkai);
      clearTimeout(waktu);
    };
  }, [kosong, diPeta, dibangunDulu]);
  return !kosong && (diPeta || !dibangunDulu);
}

export function CartShell(p: CartShellProps) {
  const w = useColors();
  const kosong = p.itemCount === 0;
  const totalLabel = p.totalLabel ?? 'TOTAL';
  // Content built ahead is built afresh each time the cart empties, so every cart starts it as a new one did
  // when the content mounted with its first line (the editor's own choices do not carry over to the next sale).
  const putaran = useRef(0);
  const kosongLalu = useRef(kosong);
  if (kosong && !kosongLalu.current) putaran.current++;
  kosongLalu.current = kosong;
  const diPeta = useDiPeta(kosong, p.bentuk === 'panel' && Boolean(p.isiSiap));
  if (p.bentuk === 'panel') {
    const Ikon = p.icon;
    return (
      <View testID={p.testID} className="bg-background-0 border-l border-outline-200" style={{ flex: 1, minHeight: 0 }}>
        <View className="flex-row items-center border-b border-outline-200" style={GAYA_KEPALA_PANEL}>
          <JudulPanel Ikon={Ikon} warna={w.brand} title={p.title} />
          <JumlahPanel n={p.itemCount} />
          {p.headerRight}
        </View>
        {kosong ? (
          <View style={{ flex: 1, justifyContent: 'center' }}>
            <EmptyState icon={p.kosong.icon} title={p.kosong.title} description={p.hintKosong ?? 'Ketuk item di kiri untuk mulai menambahkan.'} compact />
          </View>
        ) : null}
        {!kosong || p.isiSiap ? (
          <DiamPeta key={putaran.current} diam={!diPeta}>
            <View style={kosong ? GAYA_ISI_TERSEMBUNYI : GAYA_ISI_TAMPAK}>
              <GulirPanel>{p.children}</GulirPanel>
              <Ringkasan rows={p.summaryRows} totalLabel={totalLabel} total={p.total} note={p.footerNote} action={p.action} />
            </View>
          </DiamPeta>
        ) : null}
        {p.dialogs}
      </View>
    );
  }
  return (
    <Screen
      testID={p.testID}
      scroll={false}
      bottomInset={false}
      header={{ title: p.title, subtitle: kosong ? 'Belum ada item' : p.subtitle, showBack: p.showBack ?? true, right: p.headerRight, titleIcon: p.icon, ...p.header }}
    >
      {kosong ? (
        <View style={{ flex: 1, justifyContent: 'center' }}>
          <EmptyState
            icon={p.kosong.icon}
            title={p.kosong.title}
            description={p.kosong.description}
            action={p.kosong.actionLabel && p.kosong.onAction ? { label: p.kosong.actionLabel, onPress: p.kosong.onAction } : undefined}
          />
        </View>
      ) : (
        <View style={{ flex: 1, minHeight: 0 }}>
          <ScrollView style={{ flex: 1 }} contentContainerStyle={{ padding: 16, gap: 14, width: '100%', maxWidth: 720, alignSelf: 'center' }} keyboardShouldPersistTaps="handled">
            {p.children}
          </ScrollView>
          <View style={{ width: '100%', maxWidth: 720, alignSelf: 'center' }}>
            <Ringkasan rows={p.summaryRows} totalLabel={totalLabel} total={p.total} note={p.footerNote} action={p.action} />
          </View>
        </View>
      )}
      {p.dialogs}
    </Screen>
  );
}

/** A titled section inside a cart. */
export function CartSection({ title, right, children, testID }: { title: string; right?: ReactNode; children?: ReactNode; testID?: string }) {
  return (
    <View testID={testID} style={{ gap: 8 }}>
      <View className="flex-row items-center justify-between" style={{ minHeight: 22 }}>
        <Txt v="labelBagian">{title}</Txt>
        {right}
      </View>
      {children}
    </View>
  );
}

/** "Barang" or "Layanan", each with the number of lines in its cart; choosing the other replaces the route. */
export function CartModeSwitch({ aktif, jumlahLayanan = 0 }: { aktif: 'barang' | 'layanan'; jumlahLayanan?: number }) {
  const router = useRouter();
  const barang = useCartStore((s) => s.items.length);
  const pilihan = [
    { kunci: 'barang' as const, label: 'Barang', n: barang, ke: '/(app)/cart' },
    { kunci: 'layanan' as const, label: 'Layanan', n: jumlahLayanan, ke: '/(app)/layanan-cart' },
  ];
  return (
    <View role="radiogroup" accessibilityLabel="Jenis keranjang" className="flex-row rounded-full" style={{ padding: 3, gap: 2, backgroundColor: 'rgba(255, 255, 255, 0.18)' }}>
      {pilihan.map((p) => {
        const ya = p.kunci === aktif;
        return (
          <Tekan
            key={p.kunci}
            role="radio"
            aria-checked={ya}
            accessibilityLabel={`Keranjang ${p.label.toLowerCase()}, ${p.n} baris`}
            onPress={() => !ya && router.replace(p.ke as never)}
            className="flex-row items-center rounded-full"
            style={{ gap: 6, paddingHorizontal: 12, height: 32, backgroundColor: ya ? '#FFFFFF' : 'transparent' }}
          >
            <Txt v="tombolKecil" style={{ color: ya ? '#047857' : '#FFFFFF' }}>
              {p.label}
            </Txt>
            {p.n > 0 ? (
              <View className="rounded-full" style={{ minWidth: 18, height: 18, paddingHorizontal: 5, alignItems: 'center', justifyContent: 'center', backgroundColor: ya ? '#059669' : 'rgba(255, 255, 255, 0.3)' }}>
                <Txt v="lencana">{String(p.n)}</Txt>
              </View>
            ) : null}
          </Tekan>
        );
      })}
    </View>
  );
}
