// The brand header of the account screens: gradient band, the mark with "Kovra PoS", a title and one line.
import type { ReactNode } from 'react';
import { View } from 'react-native';
import { useSafeAreaInsets } from 'react-native-safe-area-context';
import { useLayout } from '@/components/layout/useLayout';
import { BrandMark, GradientBackground, Txt } from '@/components/ui';

export function KepalaMerek({ title, line, kiri, kanan, children }: { title: string; line?: string; kiri?: ReactNode; kanan?: ReactNode; children?: ReactNode }) {
  const { isWide } = useLayout();
  const atas = useSafeAreaInsets().top;
  return (
    <View style={{ borderBottomLeftRadius: isWide ? 16 : 28, borderBottomRightRadius: isWide ? 16 : 28, overflow: 'hidden' }}>
      <GradientBackground pattern="dots" patternOpacity={0.08} />
      <View pointerEvents="none" style={{ position: 'absolute', width: 220, height: 220, borderRadius: 110, top: -110, right: -60, backgroundColor: 'rgba(255, 255, 255, 0.08)' }} />
      <View style={{ paddingTop: atas + 16, paddingHorizontal: 20, paddingBottom: isWide ? 20 : 28, width: '100%', maxWidth: isWide ? 600 : undefined, alignSelf: 'center' }}>
        <View style={{ flexDirection: 'row', alignItems: 'center', gap: 10 }}>
          {kiri}
          <BrandMark size={28} />
          <Txt v="tombolKecil" className="text-white" style={{ flex: 1 }}>
            Kovra PoS
          </Txt>
          {kanan}
        </View>
        <Txt v="judulLayar" role="heading" aria-level={1} style={{ marginTop: 14 }}>
          {title}
        </Txt>
        {line ? (
          <Txt v="sekunder" style={{ color: 'rgba(255, 255, 255, 0.85)', marginTop: 4 }}>
            {line}
          </Txt>
        ) : null}
        {children}
      </View>
    </View>
  );
}
