// A Markdown table as a bordered grid with a shaded head row. Native: rows of views with one styled text per
// cell, styles made once. The web draws a real table element instead (TabelGrid.web.tsx).
import { memo } from 'react';
import { StyleSheet, Text, View } from 'react-native';
import { gayaTeks } from '@/components/theme';
import type { NodeInline } from './markdown';
import type { PropsTabelGrid } from './tabelGridProps';

const Baris = memo(function Baris({ r, kepala, kolom, warna, sel }: { r: NodeInline[][]; kepala: boolean } & Omit<PropsTabelGrid, 'kepala' | 'baris'>) {
  return (
    <View testID="md-tabel-baris" style={[gaya.baris, kepala ? { backgroundColor: warna.surfaceAlt } : gaya.garisAtas, { borderTopColor: warna.border }]}>
      {Array.from({ length: kolom }, (_, j) => (
        <Text key={j} style={[kepala ? gaya.kepala : gaya.sel, j ? gaya.garisKiri : null, { color: warna.text, borderColor: warna.border }]}>
          {sel(r[j] ?? [])}
        </Text>
      ))}
    </View>
  );
});

export const TabelGrid = memo(function TabelGrid({ kepala, baris, kolom, warna, sel }: PropsTabelGrid) {
  return (
    <View testID="md-tabel" role="table" style={{ borderWidth: 1, borderColor: warna.border, borderRadius: 8, overflow: 'hidden' }}>
      <Baris r={kepala} kepala kolom={kolom} warna={warna} sel={sel} />
      {baris.map((r, i) => (
        <Baris key={i} r={r} kepala={false} kolom={kolom} warna={warna} sel={sel} />
      ))}
    </View>
  );
});

const gaya = StyleSheet.create({
  baris: { flexDirection: 'row' },
  garisAtas: { borderTopWidth: 1 },
  garisKiri: { borderLeftWidth: 1 },
  sel: { ...gayaTeks('badan'), fontSize: 13, flex: 1, flexBasis: 0, padding: 6 },
  kepala: { ...gayaTeks('badanTegas'), fontSize: 13, flex: 1, flexBasis: 0, padding: 6 },
});
