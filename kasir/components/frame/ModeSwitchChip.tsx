// The mode chip in the home header: shown when the user may work in more than one mode; a sheet picks the mode
// and the page moves to that mode's frame.
import { useState } from 'react';
import { Pressable, View } from 'react-native';
import { useRouter, type Href } from 'expo-router';
import { useShallow } from 'zustand/react/shallow';
import { AppSheet, Txt } from '@/components/kit';
import { useColors } from '@/components/theme';
import { modeTersedia, useAksesPenuh, useModeStore, type Mode } from '@/lib/akses';
import { RepeatIcon } from '@solar-icons/react-native/linear/repeat';
import { CheckCircleIcon } from '@solar-icons/react-native/bold/check-circle';

export const LABEL_MODE: Record<Mode, string> = { KASIR: 'Kasir', SALES: 'Sales' };
export const PETUNJUK_MODE: Record<Mode, string> = {
  KASIR: 'Katalog toko, keranjang & struk',
  SALES: 'Stok titipan, penjualan lapangan & setoran',
};

export function ModeSwitchChip() {
  const w = useColors();
  const router = useRouter();
  const akses = useAksesPenuh();
  const { capabilities, activeMode, switchMode } = useModeStore(
    useShallow((s) => ({ capabilities: s.capabilities, activeMode: s.activeMode, switchMode: s.switchMode })),
  );
  const [buka, setBuka] = useState(false);
  const modes = modeTersedia(akses, capabilities);
  if (modes.length < 2 || !activeMode) return null;
  const label = LABEL_MODE[activeMode];

  const pilih = (m: Mode) => {
    setBuka(false);
    if (m === activeMode) return;
    switchMode(m);
    router.replace((m === 'SALES' ? '/(sales)/' : '/(app)/') as Href);
  };

  return (
    <>
      <Pressable
        testID="chip-mode"
        role="button"
        accessibilityLabel={`Mode ${label}. Ketuk untuk berganti mode`}
        onPress={() => setBuka(true)}
        style={({ pressed }) => ({
          height: 36,
          flexDirection: 'row',
          alignItems: 'center',
          gap: 6,
          paddingHorizontal: 12,
          borderRadius: 18,
          backgroundColor: `rgba(255, 255, 255, ${pressed ? 0.3 : 0.18})`,
        })}
      >
        <RepeatIcon size={16} color="#FFFFFF" />
        <Txt v="tombolKecil" className="text-white">
          {label}
        </Txt>
      </Pressable>
      <AppSheet visible={buka} onClose={() => setBuka(false)} title="Mode Aplikasi" scroll={false}>
        <View role="radiogroup" accessibilityLabel="Mode Aplikasi" style={{ gap: 8, paddingBottom: 8 }}>
          {modes.map((m) => {
            const aktif = m === activeMode;
            return (
              <Pressable
                key={m}
                testID={`mode-${m}`}
                role="radio"
                aria-checked={aktif}
                accessibilityLabel={`${LABEL_MODE[m]}. ${PETUNJUK_MODE[m]}`}
                onPress={() => pilih(m)}
                style={({ pressed }) => ({
                  flexDirection: 'row',
                  alignItems: 'center',
                  gap: 12,
                  padding: 14,
                  borderRadius: 14,
                  borderWidth: 1,
                  borderColor: aktif ? w.brand : w.border,
                  backgroundColor: aktif ? w.brandSoft : pressed ? w.surface : w.bg,
                })}
              >
                <View style={{ flex: 1 }}>
                  <Txt v="judulKartu">{LABEL_MODE[m]}</Txt>
                  <Txt v="redup">{PETUNJUK_MODE[m]}</Txt>
                </View>
                {aktif ? <CheckCircleIcon size={22} color={w.brand} /> : null}
              </Pressable>
            );
          })}
        </View>
      </AppSheet>
    </>
  );
}
