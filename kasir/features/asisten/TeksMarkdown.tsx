// Draws an assistant answer: blocks one under another, tables as a grid (or as cards on a narrow window when
// they are too wide), app links that open their screen, outside links through the shell's opener.
import { Fragment, memo, useCallback, useMemo } from 'react';
import { Text, View } from 'react-native';
import { useRouter, type Href } from 'expo-router';
import { Txt } from '@/components/kit';
import { useColors, FONTS } from '@/components/theme';
import { useLayout } from '@/components/layout/useLayout';
import { layarUntukHref } from '@/lib/peta/jalur';
import { bukaTautanLuar } from '@/lib/shell/tautan';
import { TabelGrid } from './TabelGrid';
import { belahBlokTersimpan, tabelJadiKartu, tandaButir, teksPolos, type Blok, type NodeInline } from './markdown';

export { belahBlok, inline, tautanAman, selTabel, teksPolos } from './markdown';

// What every inline run needs, read once per answer: a long table holds hundreds of runs.
interface Ktx {
  w: ReturnType<typeof useColors>;
  router: ReturnType<typeof useRouter>;
  onNavigasi?: () => void;
}

function Sebaris({ nodes, k }: { nodes: NodeInline[]; k: Ktx }) {
  const { w, router, onNavigasi } = k;
  return (
    <>
      {nodes.map((n, i) => {
        switch (n.jenis) {
          case 'teks':
            return <Fragment key={i}>{n.teks}</Fragment>;
          case 'kode':
            return (
              <Text key={i} style={{ fontFamily: FONTS.mono, fontSize: 13, backgroundColor: w.surfaceAlt, borderRadius: 4, paddingHorizontal: 3 }}>
                {n.teks}
              </Text>
            );
          case 'tebal':
            return (
              <Text key={i} style={{ fontFamily: FONTS.bodySemiBold }}>
                <Sebaris nodes={n.anak} k={k} />
              </Text>
            );
          case 'miring':
            return (
              <Text key={i} style={{ fontStyle: 'italic' }}>
                <Sebaris nodes={n.anak} k={k} />
              </Text>
            );
          case 'coret':
            return (
              <Text key={i} style={{ textDecorationLine: 'line-through' }}>
                <Sebaris nodes={n.anak} k={k} />
              </Text>
            );
          case 'tautan': {
            if (n.href.startsWith('/')) {
              const layar = layarUntukHref(n.href);
              if (!layar) return <Fragment key={i}>{`${teksPolos(n.anak)} (${n.href})`}</Fragment>;
              return (
                <Text
                  key={i}
                  role="link"
                  style={{ color: w.brand, textDecorationLine: 'underline' }}
                  onPress={() => {
                    router.navigate(layar.route as Href);
                    onNavigasi?.();
                  }}
                >
                  <Sebaris nodes={n.anak} k={k} />
                </Text>
              );
            }
            return (
              <Text key={i} role="link" style={{ color: w.brand, textDecorationLine: 'underline' }} onPress={() => void bukaTautanLuar(n.href).catch(() => {})}>
                <Sebaris nodes={n.anak} k={k} />
              </Text>
            );
          }
        }
      })}
    </>
  );
}

function Tabel({ b, k }: { b: Extract<Blok, { jenis: 'tabel' }>; k: Ktx }) {
  const w = k.w;
  const { isWide } = useLayout();
  if (tabelJadiKartu(b, isWide))
    return (
      <View style={{ gap: 6 }} testID="md-tabel-kartu">
        {b.baris.map((r, i) => (
          <View key={i} style={{ borderWidth: 1, borderColor: w.border, borderRadius: 10, padding: 8, gap: 2 }}>
            <Txt v="badanTegas">
              <Sebaris nodes={r[0] ?? []} k={k} />
            </Txt>
            {r.slice(1).map((sel, j) => (
              <View key={j} style={{ flexDirection: 'row', justifyContent: 'space-between', gap: 8 }}>
                <Txt v="sekunder">
                  <Sebaris nodes={b.kepala[j + 1] ?? []} k={k} />
                </Txt>
                <Txt v="badan" style={{ textAlign: 'right', flexShrink: 1 }}>
                  <Sebaris nodes={sel} k={k} />
                </Txt>
              </View>
            ))}
          </View>
        ))}
      </View>
    );
  return <Grid b={b} k={k} />;
}

function Grid({ b, k }: { b: Extract<Blok, { jenis: 'tabel' }>; k: Ktx }) {
  const kolom = Math.max(b.kepala.length, ...b.baris.map((r) => r.length));
  const { w } = k;
  const warna = useMemo(() => ({ text: w.text, border: w.border, surfaceAlt: w.surfaceAlt }), [w.text, w.border, w.surfaceAlt]);
  const sel = useCallback((nodes: NodeInline[]) => <Sebaris nodes={nodes} k={k} />, [k]);
  return <TabelGrid kepala={b.kepala} baris={b.baris} kolom={kolom} warna={warna} sel={sel} />;
}

export const TeksMarkdown = memo(function TeksMarkdown({ teks, onNavigasi }: { teks: string; onNavigasi?: () => void }) {
  const w = useColors();
  const router = useRouter();
  const k = useMemo<Ktx>(() => ({ w, router, onNavigasi }), [w, router, onNavigasi]);
  const blok = useMemo(() => belahBlokTersimpan(teks), [teks]);
  return (
    <View style={{ gap: 6 }}>
      {blok.map((b, i) => {
        switch (b.jenis) {
          case 'p':
            return (
              <Txt key={i} v="badan" selectable>
                <Sebaris nodes={b.anak} k={k} />
              </Txt>
            );
          case 'h':
            return (
              <Txt key={i} v="nilaiRingkas" role="heading">
                <Sebaris nodes={b.anak} k={k} />
              </Txt>
            );
          case 'kode':
            return (
              <View key={i} style={{ backgroundColor: w.surfaceAlt, borderRadius: 8, padding: 8 }}>
                <Txt v="kode" style={{ fontSize: 12 }} selectable>
                  {b.teks}
                </Txt>
              </View>
            );
          case 'daftar':
            return (
              <View key={i} style={{ gap: 2 }}>
                {b.butir.map((isi, j) => (
                  <View key={j} style={{ flexDirection: 'row', gap: 6 }}>
                    <Txt v="badan" style={{ width: 14, textAlign: 'right' }}>
                      {tandaButir(b.urut, j)}
                    </Txt>
                    <Txt v="badan" style={{ flex: 1 }}>
                      <Sebaris nodes={isi} k={k} />
                    </Txt>
                  </View>
                ))}
              </View>
            );
          case 'tabel':
            return <Tabel key={i} b={b} k={k} />;
        }
      })}
    </View>
  );
});
