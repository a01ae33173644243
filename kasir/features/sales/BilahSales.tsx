// The field-sales frame's tabs: a rail at the left on wide windows, else a bottom bar whose "Jual" is a raised
// round button in the brand colour.
import { Pressable, View } from 'react-native';
import { useSafeAreaInsets } from 'react-native-safe-area-context';
import type { BottomTabBarProps } from 'expo-router/build/react-navigation/bottom-tabs';
import { Txt } from '@/components/kit';
import { ISI_BRAND } from '@/components/ui/Button';
import { FONTS, useColors } from '@/components/theme';
import { useLayout } from '@/components/layout/useLayout';
import type { IkonKomponen } from '@/components/ikon';
import { HomeSmileIcon } from '@solar-icons/react-native/bold-duotone/home-smile';
import { BoxIcon } from '@solar-icons/react-native/bold-duotone/box';
import { CartPlusIcon } from '@solar-icons/react-native/bold-duotone/cart-plus';
import { HistoryIcon } from '@solar-icons/react-native/bold-duotone/history';
import { UserCircleIcon } from '@solar-icons/react-native/bold-duotone/user-circle';

export const TAB_SALES = [
  { name: 'index', title: 'Beranda', icon: HomeSmileIcon },
  { name: 'products', title: 'Stok Saya', icon: BoxIcon },
  { name: 'sell', title: 'Jual', icon: CartPlusIcon },
  { name: 'transactions', title: 'Riwayat', icon: HistoryIcon },
  { name: 'account', title: 'Akun', icon: UserCircleIcon },
] as const;

export const LAYAR_TERSEMBUNYI = ['payment', 'transaction-detail', 'return', 'expenses', 'reports', 'printer-settings'] as const;

export function BilahSales({ state, navigation }: BottomTabBarProps) {
  const w = useColors();
  const bawah = useSafeAreaInsets().bottom;
  const { isWide } = useLayout();
  const aktif = state.routes[state.index]?.name ?? 'index';
  const ke = (nama: string) => navigation.navigate(nama as never);

  if (isWide)
    return (
      <View testID="rel-sales" role="tablist" style={{ width: 96, paddingVertical: 16, gap: 6, backgroundColor: w.bg, borderRightWidth: 1, borderRightColor: w.border }}>
        {TAB_SALES.map((t) => (
          <TombolTab key={t.name} judul={t.title} Ikon={t.icon as IkonKomponen} aktif={aktif === t.name} onPress={() => ke(t.name)} nama={t.name} tegak />
        ))}
      </View>
    );
  return (
    <View
      testID="bar-bawah-sales"
      role="tablist"
      style={{ height: 64 + bawah, paddingTop: 8, paddingBottom: 8 + bawah, flexDirection: 'row', backgroundColor: w.bg, borderTopWidth: 1, borderTopColor: w.border }}
    >
      {TAB_SALES.map((t) =>
        t.name === 'sell' ? (
          <View key={t.name} style={{ flex: 1, alignItems: 'center' }}>
            <Pressable
              testID="tab-sales-sell"
              role="tab"
              aria-selected={aktif === 'sell'}
              accessibilityLabel="Jual"
              onPress={() => ke('sell')}
              className={ISI_BRAND}
              style={{ width: 52, height: 52, borderRadius: 26, marginTop: -12, alignItems: 'center', justifyContent: 'center', boxShadow: '0px 4px 8px rgba(5, 150, 105, 0.3)' }}
            >
              <CartPlusIcon size={26} color="#ffffff" secondaryColor="#ffffff" />
            </Pressable>
          </View>
        ) : (
          <TombolTab key={t.name} judul={t.title} Ikon={t.icon as IkonKomponen} aktif={aktif === t.name} onPress={() => ke(t.name)} nama={t.name} />
        ),
      )}
    </View>
  );
}

function TombolTab({ judul, Ikon, aktif, onPress, nama, tegak }: { judul: string; Ikon: IkonKomponen; aktif: boolean; onPress: () => void; nama: string; tegak?: boolean }) {
  const w = useColors();
  const warna = aktif ? w.brand : w.textFaint;
  return (
    <Pressable
      testID={`tab-sales-${nama}`}
      role="tab"
      aria-selected={aktif}
      accessibilityLabel={judul}
      onPress={onPress}
      style={{ flex: tegak ? undefined : 1, alignItems: 'center', justifyContent: 'center', gap: 3, paddingVertical: tegak ? 10 : 0, marginHorizontal: tegak ? 8 : 0, borderRadius: 12, backgroundColor: tegak && aktif ? w.brandSoft : 'transparent' }}
    >
      <Ikon size={23} color={warna} secondaryColor={warna} />
      <Txt numberOfLines={1} style={{ fontFamily: FONTS.bodySemiBold, fontWeight: '600', fontSize: 11, lineHeight: 14, color: warna }}>
        {judul}
      </Txt>
    </Pressable>
  );
}
