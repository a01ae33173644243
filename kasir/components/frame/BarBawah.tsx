// The bottom bar of a narrow window: five tabs with the round home button raised in the middle slot.
import { memo } from 'react';
import { Pressable, View } from 'react-native';
import { useSafeAreaInsets } from 'react-native-safe-area-context';
import { Txt } from '@/components/kit';
import { ISI_BRAND } from '@/components/ui/Button';
import { FONTS, useColors } from '@/components/theme';
import { LingkaranKovra } from './LingkaranKovra';
import { IKON_TAB } from './ikonTab';
import { slotTengah, TAB_UTAMA, teksLencana, type NamaTab } from './tab';

export const TINGGI_BAR = 64;

export function Lencana({ n, testID }: { n: number; testID?: string }) {
  const teks = teksLencana(n);
  if (!teks) return null;
  return (
    <View
      testID={testID}
      className={ISI_BRAND}
      style={{ position: 'absolute', top: -6, right: -12, minWidth: 18, height: 18, paddingHorizontal: 4, borderRadius: 9, alignItems: 'center', justifyContent: 'center' }}
    >
      <Txt v="lencana">{teks}</Txt>
    </View>
  );
}

const TombolTab = memo(function TombolTab({ nama, aktif, lencana, onPress }: { nama: NamaTab; aktif: boolean; lencana: number; onPress: () => void }) {
  const w = useColors();
  const tab = TAB_UTAMA.find((t) => t.name === nama)!;
  const ikon = IKON_TAB[tab.icon]!;
  const Ikon = aktif ? ikon.aktif : ikon.diam;
  const warna = aktif ? w.brand : w.textFaint;
  const teks = teksLencana(lencana);
  return (
    <Pressable
      testID={`tab-${nama}`}
      role="tab"
      aria-selected={aktif}
      accessibilityLabel={teks ? `${tab.title}, ${teks}` : tab.title}
      onPress={onPress}
      style={{ flex: 1, alignItems: 'center', justifyContent: 'center', gap: 3 }}
    >
      <View>
        <Ikon size={23} color={warna} secondaryColor={warna} />
        <Lencana n={lencana} testID={`lencana-${nama}`} />
      </View>
      <Txt numberOfLines={1} style={{ fontFamily: FONTS.bodySemiBold, fontSize: 11, lineHeight: 14, color: warna }}>
        {tab.title}
      </Txt>
    </Pressable>
  );
});

export function BarBawah({
  tabs,
  aktif,
  lencana,
  keTab,
  keBeranda,
}: {
  tabs: readonly NamaTab[];
  aktif: string;
  lencana: (nama: NamaTab) => number;
  keTab: (nama: NamaTab) => void;
  keBeranda: () => void;
}) {
  const w = useColors();
  const bawah = useSafeAreaInsets().bottom;
  const tengah = slotTengah(tabs);
  return (
    <View
      testID="bar-bawah"
      role="tablist"
      style={{
        height: TINGGI_BAR + bawah,
        paddingTop: 8,
        paddingBottom: 8 + bawah,
        flexDirection: 'row',
        backgroundColor: w.bg,
        borderTopWidth: 1,
        borderTopColor: w.border,
      }}
    >
      {tabs.map((nama) =>
        nama === tengah ? (
          <View key={nama} testID={`tab-${nama}`} style={{ flex: 1, alignItems: 'center' }}>
            <View style={{ marginTop: -20 }}>
              <LingkaranKovra ukuran={52} terangkat onPress={keBeranda} />
            </View>
          </View>
        ) : (
          <TombolTab key={nama} nama={nama} aktif={aktif === nama} lencana={lencana(nama)} onPress={() => keTab(nama)} />
        ),
      )}
    </View>
  );
}
