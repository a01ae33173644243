import { memo, useCallback, useEffect, useMemo, useRef, useState, type ReactElement, type ReactNode } from 'react';
import { hitungRender } from '@/lib/hitungRender';
import { ActivityIndicator, Pressable, View, type RefreshControlProps } from 'react-native';
import { FlashList, type FlashListRef } from '@shopify/flash-list';
import { useColors } from '@/components/theme';
import { useLayout } from '@/components/layout/useLayout';
import { useElemenPeta } from '@/components/peta/kait';
import { PAPAN_KETIK_FISIK } from '@/components/pintasan/fokus';
import { usePintasan, type PetaPintasan } from '@/components/pintasan/kait';
import { IkonPanahBawah, IkonPanahKanan } from '@/components/ikon';
import { Button } from '@/components/ui/Button';
import { ListSkeleton } from '@/components/ui/Umpan';
import { Txt } from '@/components/ui/Txt';
import { isiSel, jumlahTampil, perankanKolom, ringkasanJumlah, type KolomDaftar, type PeranKolom } from './daftar';

export interface DataListProps<T> {
  data: readonly T[];
  columns: KolomDaftar<T>[];
  keyExtractor: (row: T, i: number) => string;
  loading?: boolean;
  loadingMore?: boolean;
  columnsPerRow?: number;
  leading?: (row: T) => ReactNode;
  onPressRow?: (row: T) => void;
  renderSubRow?: (row: T) => ReactNode;
  total?: number | null;
  satuan?: string;
  emptyState?: ReactNode;
  error?: unknown;
  onRetry?: () => void;
  header?: ReactNode;
  hasMore?: boolean;
  onEndReached?: () => void;
  refreshControl?: ReactElement<RefreshControlProps>;
  footerSpace?: number;
  dense?: 'auto' | boolean;
  testID?: string;
}

type Sel = { peran: PeranKolom; header: string; hideHeader?: boolean; isi: unknown };

function teksAtauNode(isi: unknown, v: 'badanTegas' | 'mungil' | 'nilaiRingkas' | 'sekunder', kelas?: string, baris = 1): ReactNode {
  if (isi === null || isi === undefined || isi === false) return null;
  if (typeof isi === 'string' || typeof isi === 'number')
    return (
      <Txt v={v} className={kelas} numberOfLines={baris}>
        {String(isi)}
      </Txt>
    );
  return isi as ReactNode;
}

const Baris = memo(function Baris({
  sel,
  leading,
  rapat,
  bisaTekan,
  terbuka,
  disorot,
  onPress,
  sub,
  label,
}: {
  sel: Sel[];
  leading: ReactNode;
  rapat: boolean;
  bisaTekan: boolean;
  terbuka: boolean;
  disorot: boolean;
  onPress: () => void;
  sub: ReactNode;
  label: string;
}) {
  hitungRender(`datalist-kartu:${label}`);
  const w = useColors();
  useElemenPeta(bisaTekan ? { peran: 'baris', label, aktif: true, kelas: 'aman' } : null, onPress);
  const judul = sel.find((s) => s.peran === 'title');
  const subjudul = sel.find((s) => s.peran === 'subtitle');
  const ujung = sel.find((s) => s.peran === 'trailing');
  const meta = sel.filter((s) => s.peran === 'meta');
  const Panah = terbuka ? IkonPanahBawah : IkonPanahKanan;
  const isi = rapat ? (
    <View style={{ flexDirection: 'row', alignItems: 'center', gap: 12 }}>
      {leading ? <View style={{ transform: [{ scale: 0.8 }] }}>{leading}</View> : null}
      <View style={{ flex: 2, minWidth: 0 }}>
        {teksAtauNode(judul?.isi, 'badanTegas')}
        {teksAtauNode(subjudul?.isi, 'mungil', 'text-typography-400')}
      </View>
      {meta.map((m, i) => (
        <View key={i} style={{ flex: 1, minWidth: 0 }}>
          {m.hideHeader ? null : <Txt v="labelMungil">{m.header}</Txt>}
          {teksAtauNode(m.isi, 'sekunder', 'text-typography-700')}
        </View>
      ))}
      {ujung ? <View style={{ minWidth: 96, alignItems: 'flex-end' }}>{teksAtauNode(ujung.isi, 'nilaiRingkas')}</View> : null}
      {bisaTekan ? <Panah size={16} color={w.textFaint} /> : null}
    </View>
  ) : (
    <View style={{ flexDirection: 'row', alignItems: 'center', gap: 12 }}>
      {leading}
      <View style={{ flex: 1, minWidth: 0, gap: 2 }}>
        {teksAtauNode(judul?.isi, 'badanTegas')}
        {teksAtauNode(subjudul?.isi, 'mungil', 'text-typography-400')}
        {meta.length ? (
          <View style={{ flexDirection: 'row', flexWrap: 'wrap', columnGap: 6 }}>
            {meta.map((m, i) => (
              <View key={i} style={{ flexDirection: 'row', gap: 6 }}>
                {i > 0 ? <Txt v="redup">·</Txt> : null}
                {typeof m.isi === 'string' || typeof m.isi === 'number' ? (
                  <Txt v="redup" className="text-typography-500">
                    {m.hideHeader ? String(m.isi) : `${m.header} ${String(m.isi)}`}
                  </Txt>
                ) : (
                  (m.isi as ReactNode)
                )}
              </View>
            ))}
          </View>
        ) : null}
      </View>
      {ujung ? teksAtauNode(ujung.isi, 'nilaiRingkas') : null}
      {bisaTekan ? <Panah size={18} color={w.textFaint} /> : null}
    </View>
  );
  return (
    <View style={{ flex: 1, minWidth: 0 }}>
      <Pressable
        role={bisaTekan ? 'button' : undefined}
        accessibilityLabel={bisaTekan ? label : undefined}
        aria-expanded={sub ? terbuka : undefined}
        disabled={!bisaTekan}
        focusable={bisaTekan}
        onPress={onPress}
        style={(s) => ({
          borderRadius: rapat ? 12 : 16,
          borderWidth: 1,
          borderColor: disorot ? w.brand : w.border,
          backgroundColor: (s as { hovered?: boolean }).hovered && bisaTekan ? w.surfaceAlt : w.surface,
          paddingHorizontal: 12,
          paddingVertical: rapat ? 8 : 12,
          opacity: s.pressed ? 0.85 : 1,
        })}
      >
        {isi}
      </Pressable>
      {terbuka && sub ? (
        <View className="bg-background-50" style={{ marginTop: 6, borderRadius: 12, padding: 12 }}>
          {sub}
        </View>
      ) : null}
    </View>
  );
});

/** A virtualised list of rows (cards, or dense one-line rows on wide windows) with keyboard navigation. */
export function DataList<T>({
  data,
  columns,
  keyExtractor,
  loading,
  loadingMore,
  columnsPerRow,
  leading,
  onPressRow,
  renderSubRow,
  total,
  satuan = 'data',
  emptyState,
  error,
  onRetry,
  header,
  hasMore,
  onEndReached,
  refreshControl,
  footerSpace = 16,
  dense = 'auto',
  testID,
}: DataListProps<T>) {
  const layout = useLayout();
  const rapat = dense === 'auto' ? layout.isWide : dense;
  const perBaris = rapat ? 1 : Math.max(1, columnsPerRow ?? layout.listColumns);
  const peran = useMemo(() => perankanKolom(columns), [columns]);
  const [terbuka, setTerbuka] = useState<string | null>(null);
  const [sorot, setSorot] = useState<number | null>(null);
  const sorotRef = useRef<number | null>(null);
  const daftar = useRef<FlashListRef<T[]>>(null);
  const bisaTekan = Boolean(onPressRow || renderSubRow);

  const baris = useMemo(() => {
    const b: T[][] = [];
    for (let i = 0; i < data.length; i += perBaris) b.push(data.slice(i, i + perBaris));
    return b;
  }, [data, perBaris]);

  const tekan = useCallback(
    (row: T, k: string) => {
      if (renderSubRow) setTerbuka((x) => (x === k ? null : k));
      onPressRow?.(row);
    },
    [onPressRow, renderSubRow],
  );

  // What each row's card shows, kept while the row object, its place and the list's cell renderers stay the same:
  // a next page arriving, or the spinner at the end, then leaves the cards already drawn alone (they bail out).
  // A screen keeps that benefit by passing the same `columns` and `leading` across its renders.
  const tekanTerbaru = useRef(tekan);
  tekanTerbaru.current = tekan;
  const sajian = useMemo(
    () => new WeakMap<object, { i: number; k: string; sel: Sel[]; leading: ReactNode; label: string; onPress: () => void }>(),
    [columns, leading, peran],
  );
  const sajianBaris = (row: T, i: number, k: string) => {
    const kunci = typeof row === 'object' && row !== null ? (row as object) : null;
    const ada = kunci ? sajian.get(kunci) : undefined;
    if (ada && ada.i === i && ada.k === k) return ada;
    hitungRender(`datalist-isi:${k}`);
    const sel = columns.map((c, ci) => ({ peran: peran[ci], header: c.header, hideHeader: c.hideHeader, isi: isiSel(c, row, i) }));
    const judul = sel.find((x) => x.peran === 'title')?.isi;
    const baru = {
      i,
      k,
      sel,
      leading: leading ? leading(row) : null,
      label: typeof judul === 'string' || typeof judul === 'number' ? String(judul) : k,
      onPress: () => tekanTerbaru.current(row, k),
    };
    if (kunci) sajian.set(kunci, baru);
    return baru;
  };

  // Arrow keys walk the rows of a dense list (not while typing in a field); Enter presses the highlighted one.
  const tekanRef = useRef({ data, tekan, keyExtractor });
  tekanRef.current = { data, tekan, keyExtractor };
  const aktifKeyboard = PAPAN_KETIK_FISIK && rapat && data.length > 0 && bisaTekan;
  const petaTombol = useMemo<PetaPintasan>(() => {
    // A sheet of the kit over the list takes the keys (its own modal, not an overlay layer).
    const diBawahSheet = () => typeof document !== 'undefined' && document.querySelector('[aria-modal="true"]') !== null;
    const pindah = (hitung: (s: number | null, n: number) => number) => () => {
      if (diBawahSheet()) return false;
      const baru = hitung(sorotRef.current, tekanRef.current.data.length);
      sorotRef.current = baru;
      setSorot(baru);
    };
    return {
      arrowdown: pindah((s, n) => (s === null ? 0 : Math.min(n - 1, s + 1))),
      arrowup: pindah((s) => (s === null ? 0 : Math.max(0, s - 1))),
      home: pindah(() => 0),
      end: pindah((_s, n) => n - 1),
      enter: () => {
        const s = sorotRef.current;
        if (s === null || diBawahSheet()) return false;
        const r = tekanRef.current.data[s];
        if (r !== undefined) tekanRef.current.tekan(r, tekanRef.current.keyExtractor(r, s));
      },
    };
  }, []);
  usePintasan(petaTombol, aktifKeyboard, { bukanSaatMengetik: true });
  useEffect(() => {
    if (sorot !== null) daftar.current?.scrollToIndex({ index: sorot, viewPosition: 0.5, animated: true });
  }, [sorot]);
  useEffect(() => {
    if (sorot !== null && sorot >= data.length) {
      sorotRef.current = data.length ? data.length - 1 : null;
      setSorot(sorotRef.current);
    }
  }, [data.length, sorot]);

  const ringkasan = ringkasanJumlah(jumlahTampil(data.length, total, hasMore), total, satuan);
  const kaki = (
    <View style={{ paddingTop: 12, paddingBottom: footerSpace, alignItems: 'center' }}>
      {loadingMore ? <ActivityIndicator accessibilityLabel="Memuat" /> : ringkasan ? <Txt v="redup" testID="ringkasan-jumlah">{ringkasan}</Txt> : null}
    </View>
  );

  if (data.length === 0) {
    return (
      <View testID={testID} style={{ flex: 1 }}>
        {header ? <View style={{ padding: 16, paddingBottom: 0 }}>{header}</View> : null}
        {loading ? (
          <ListSkeleton rows={4} />
        ) : error && onRetry ? (
          <View style={{ padding: 24, alignItems: 'center', gap: 12 }}>
            <Txt v="sekunder" className="text-error-600" style={{ textAlign: 'center' }}>
              {(error as Error | null)?.message || 'Gagal memuat data'}
            </Txt>
            <Button label="Coba lagi" onPress={onRetry} variant="secondary" size="sm" fullWidth={false} suara="aman" />
          </View>
        ) : (
          emptyState ?? null
        )}
      </View>
    );
  }

  return (
    <View testID={testID} style={{ flex: 1, minHeight: 0 }}>
      <FlashList
        key={perBaris}
        ref={daftar}
        data={baris}
        keyExtractor={(b, i) => b.map((r, j) => keyExtractor(r, i * perBaris + j)).join('|')}
        drawDistance={700}
        onEndReached={onEndReached}
        onEndReachedThreshold={0.4}
        refreshControl={refreshControl}
        ListHeaderComponent={header ? <View style={{ paddingBottom: 10 }}>{header}</View> : null}
        ListFooterComponent={kaki}
        contentContainerStyle={{ padding: 16 }}
        extraData={{ terbuka, sorot, rapat, peran }}
        renderItem={({ item, index }) => (
          <View style={{ flexDirection: 'row', gap: 10, marginBottom: rapat ? 6 : 10 }}>
            {item.map((row, j) => {
              const i = index * perBaris + j;
              const k = keyExtractor(row, i);
              const t = sajianBaris(row, i, k);
              return (
                <Baris
                  key={k}
                  sel={t.sel}
                  leading={t.leading}
                  rapat={rapat}
                  bisaTekan={bisaTekan}
                  terbuka={terbuka === k}
                  disorot={sorot === i}
                  onPress={t.onPress}
                  sub={renderSubRow && terbuka === k ? renderSubRow(row) : null}
                  label={t.label}
                />
              );
            })}
            {Array.from({ length: perBaris - item.length }, (_, j) => (
              <View key={`kosong-${j}`} style={{ flex: 1 }} />
            ))}
          </View>
        )}
      />
    </View>
  );
}
