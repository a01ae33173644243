// One menu module's screens, as the rail opens it: every entry the user may see, as rows.
import { useMemo } from 'react';
import { View } from 'react-native';
import { useLocalSearchParams, useRouter, type Href } from 'expo-router';
import { EmptyState, NavRow, Screen } from '@/components/kit';
import { useLayout } from '@/components/layout/useLayout';
import { ikonLayar } from '@/components/frame/ikonLayar';
import { cariModul, layarPerModul, MODUL, useAksesPenuh } from '@/lib/akses';
import { Widget4Icon } from '@solar-icons/react-native/linear/widget-4';
import type { IkonKomponen } from '@/components/ikon';

export function LayarModul() {
  const { m } = useLocalSearchParams<{ m?: string }>();
  const router = useRouter();
  const { isWide } = useLayout();
  const akses = useAksesPenuh();
  const modul = cariModul(typeof m === 'string' ? m : null) ?? MODUL[0]!;
  const entri = useMemo(() => layarPerModul(akses).find((x) => x.modul.key === modul.key)?.layar ?? [], [akses, modul.key]);

  return (
    <Screen
      testID="layar-modul"
      header={{ title: modul.label, titleIcon: Widget4Icon as IkonKomponen, subtitle: `${entri.length} halaman`, showBack: true }}
      contentStyle={{ padding: 16 }}
    >
      {entri.length === 0 ? (
        <EmptyState icon={ikonLayar(modul.icon)} title="Tidak ada halaman" description="Tidak ada halaman yang bisa dibuka di modul ini dengan izin Anda." />
      ) : (
        <View style={{ flexDirection: isWide ? 'row' : 'column', flexWrap: 'wrap', gap: 8, justifyContent: 'space-between' }}>
          {entri.map((e) => (
            <View key={e.key} testID={`baris-${e.key}`} style={{ width: isWide ? '48.5%' : '100%' }}>
              <NavRow icon={ikonLayar(e.icon)} title={e.label} onPress={() => router.push(e.route as Href)} />
            </View>
          ))}
        </View>
      )}
    </Screen>
  );
}
