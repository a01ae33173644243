// A wide report table: the first column stays put, the others scroll sideways together with their header.
import type { ReactNode } from 'react';
import { Pressable, ScrollView, View } from 'react-native';
import { TombolTampilkanLagi, Txt, useBatasTampil } from '@/components/kit';

export interface KolomTabel<T> {
  key: string;
  header: string;
  align?: 'left' | 'right' | 'center';
  width?: number;
  cell?: (row: T, index: number) => ReactNode;
}

export const LEBAR_KOLOM_TETAP = 140;
export const LEBAR_KOLOM = 110;
export const TINGGI_BARIS = 40;

function isi<T>(k: KolomTabel<T>, row: T, i: number): ReactNode {
  if (k.cell) return k.cell(row, i);
  const v = (row as Record<string, unknown>)?.[k.key];
  return v === null || v === undefined ? '' : String(v);
}

function teksSel<T>(k: KolomTabel<T>, row: T, i: number): string {
  const v = isi(k, row, i);
  return typeof v === 'string' || typeof v === 'number' ? String(v) : String((row as Record<string, unknown>)?.[k.key] ?? '');
}

function Sel({ children, width, align, kepala, tepi }: { children: ReactNode; width: number; align: 'left' | 'right' | 'center'; kepala?: boolean; tepi?: boolean }) {
  return (
    <View
      className={tepi ? 'border-r border-outline-200' : undefined}
      style={{ width, height: TINGGI_BARIS, paddingHorizontal: 10, justifyContent: 'center', alignItems: align === 'right' ? 'flex-end' : align === 'center' ? 'center' : 'flex-start' }}
    >
      {typeof children === 'string' || typeof children === 'number' ? (
        <Txt v={kepala ? 'labelMungil' : 'sekunder'} className={kepala ? undefined : 'text-typography-900'} numberOfLines={1}>
          {children}
        </Txt>
      ) : (
        children
      )}
    </View>
  );
}

export function DataTableScroll<T>({
  rows,
  columns,
  keyExtractor,
  maxRows,
  onPressRow,
  bisaDitekan,
}: {
  rows: readonly T[];
  columns: KolomTabel<T>[];
  keyExtractor: (row: T, index: number) => string;
  maxRows?: number;
  onPressRow?: (row: T, index: number) => void;
  bisaDitekan?: (row: T) => boolean;
}) {
  const batas = useBatasTampil(rows, maxRows);
  if (!columns.length) return null;
  const [pertama, ...lain] = columns;
  const tekan = (r: T) => Boolean(onPressRow) && (!bisaDitekan || bisaDitekan(r));
  const latar = (i: number) => (i % 2 === 1 ? 'bg-background-50' : 'bg-background-0');
  const baris = (r: T, i: number, bagian: 'tetap' | 'gulir', anak: ReactNode) =>
    tekan(r) ? (
      <Pressable
        key={keyExtractor(r, i)}
        role={bagian === 'tetap' ? 'button' : undefined}
        accessibilityLabel={bagian === 'tetap' ? `Buka ${teksSel(pertama, r, i)}` : undefined}
        focusable={bagian === 'tetap'}
        tabIndex={bagian === 'tetap' ? 0 : -1}
        onPress={() => onPressRow?.(r, i)}
        className={`flex-row ${latar(i)} hover:bg-primary-50`}
        style={{ cursor: 'pointer' } as never}
      >
        {anak}
      </Pressable>
    ) : (
      <View key={keyExtractor(r, i)} className={`flex-row ${latar(i)}`}>
        {anak}
      </View>
    );
  return (
    <View>
      <View className="flex-row rounded-xl border border-outline-200 overflow-hidden bg-background-0">
        <View style={{ width: LEBAR_KOLOM_TETAP }}>
          <View className="bg-background-100 border-b border-outline-200">
            <Sel width={LEBAR_KOLOM_TETAP} align="left" kepala tepi>
              {pertama.header}
            </Sel>
          </View>
          {batas.tampil.map((r, i) => baris(r, i, 'tetap', <Sel width={LEBAR_KOLOM_TETAP} align="left" tepi>{isi(pertama, r, i)}</Sel>))}
        </View>
        <ScrollView horizontal showsHorizontalScrollIndicator style={{ flex: 1 }}>
          <View>
            <View className="flex-row bg-background-100 border-b border-outline-200">
              {lain.map((k) => (
                <Sel key={k.key} width={k.width ?? LEBAR_KOLOM} align={k.align ?? 'left'} kepala>
                  {k.header}
                </Sel>
              ))}
            </View>
            {batas.tampil.map((r, i) =>
              baris(
                r,
                i,
                'gulir',
                lain.map((k) => (
                  <Sel key={k.key} width={k.width ?? LEBAR_KOLOM} align={k.align ?? 'left'}>
                    {isi(k, r, i)}
                  </Sel>
                )),
              ),
            )}
          </View>
        </ScrollView>
      </View>
      <TombolTampilkanLagi sisa={batas.sisa} onPress={batas.tampilkanLagi} />
    </View>
  );
}
