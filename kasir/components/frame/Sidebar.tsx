// The rail of a wide window: the round home button, one button per menu module the user may see, and at the
// bottom the settings (the palette and assistant buttons join it when those parts are mounted).
import { memo, useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { View } from 'react-native';
import { useSafeAreaInsets } from 'react-native-safe-area-context';
import { PressScale, Txt } from '@/components/kit';
import { useColors } from '@/components/theme';
import { layarPerModul, type MenuAccess } from '@/lib/akses';
import { LingkaranKovra } from './LingkaranKovra';
import { ChatRoundDotsIcon } from '@solar-icons/react-native/bold-duotone/chat-round-dots';
import { ikonLayar } from './ikonLayar';
import { IKON_TAB } from './ikonTab';
import type { IkonKomponen } from '@/components/ikon';
import { hitungRender } from '@/lib/hitungRender';

export const LEBAR_SIDEBAR = 64;

const IKON_ASISTEN = ChatRoundDotsIcon as unknown as IkonKomponen;

// A button takes its key and the rail's one press handler, which never changes: a navigation redraws only the
// buttons whose mark it moves (a new handler per render redrew every button at each of the frame's renders).
const TombolRail = memo(function TombolRail({
  ikon: Ikon,
  label,
  aktif,
  kunci,
  onTekan,
  testID,
}: {
  ikon: IkonKomponen;
  label: string;
  aktif: boolean;
  kunci: string;
  onTekan: (kunci: string) => void;
  testID?: string;
}) {
  hitungRender(`rail:${testID ?? label}`);
  const w = useColors();
  const warna = aktif ? w.brand : w.textMuted;
  // The rail shows icons only: the screen's label comes up beside the button under the pointer or the keyboard.
  const [layang, setLayang] = useState(false);
  const [fokus, setFokus] = useState(false);
  const onPress = useCallback(() => onTekan(kunci), [onTekan, kunci]);
  return (
    <View style={{ position: 'relative', zIndex: layang || fokus ? 2 : 1 }}>
      <PressScale
        testID={testID}
        accessibilityLabel={label}
        accessibilityHint={label}
        aria-selected={aktif}
        onPress={onPress}
        onHoverIn={() => setLayang(true)}
        onHoverOut={() => setLayang(false)}
        onFocus={(e) => setFokus(fokusPapanKetik(e.target))}
        onBlur={() => setFokus(false)}
        style={{ width: 44, height: 44, borderRadius: 12, alignItems: 'center', justifyContent: 'center', backgroundColor: aktif ? w.brandSoft : 'transparent' }}
      >
        <Ikon size={23} color={warna} secondaryColor={warna} />
      </PressScale>
      {layang || fokus ? <LabelRail label={label} testID={testID ? `${testID}-label` : undefined} /> : null}
    </View>
  );
});

/** Focus that came from the keyboard (a click focuses the button too, and shows the label by hovering). */
function fokusPapanKetik(el: unknown): boolean {
  const e = el as { matches?: (s: string) => boolean } | null;
  try {
    return Boolean(e?.matches?.(':focus-visible'));
  } catch {
    return true;
  }
}

function LabelRail({ label, testID }: { label: string; testID?: string }) {
  return (
    <View
      testID={testID}
      role="tooltip"
      pointerEvents="none"
      className="rounded-lg bg-typography-900"
      style={{ position: 'absolute', left: 52, top: 8, paddingHorizontal: 10, paddingVertical: 5, boxShadow: '0px 4px 12px rgba(0, 0, 0, 0.18)' }}
    >
      <Txt v="tombolKecil" className="text-typography-0" numberOfLines={1} style={{ whiteSpace: 'nowrap' } as object}>
        {label}
      </Txt>
    </View>
  );
}

export function Sidebar({
  akses,
  path,
  modulAktif,
  keModul,
  kePengaturan,
  keBeranda,
  asisten,
}: {
  akses: MenuAccess;
  path: string;
  modulAktif: string | null;
  keModul: (m: string) => void;
  kePengaturan: () => void;
  keBeranda: () => void;
  /** The assistant toggle; none while the cashier is serving a customer. */
  asisten?: { terbuka: boolean; onAlih: () => void } | null;
}) {
  const w = useColors();
  const inset = useSafeAreaInsets();
  const modul = useMemo(() => layarPerModul(akses).map((x) => x.modul), [akses]);
  // A pressed button lights up at once; the mark goes when the path or module actually changes.
  const [ditekan, setDitekan] = useState<string | null>(null);
  useEffect(() => setDitekan(null), [path, modulAktif]);
  const aktif = ditekan ?? (path === '/module' ? `m:${modulAktif}` : path === '/settings' ? 'settings' : null);
  // The frame hands new callbacks at each of its renders; the buttons call the latest through one handler.
  const aksi = useRef({ keModul, kePengaturan, asisten });
  useLayoutEffect(() => {
    aksi.current = { keModul, kePengaturan, asisten };
  });
  const tekan = useCallback((kunci: string) => {
    const a = aksi.current;
    if (kunci === 'asisten') return a.asisten?.onAlih();
    setDitekan(kunci);
    if (kunci === 'settings') a.kePengaturan();
    else a.keModul(kunci.slice(2));
  }, []);

  return (
    <View
      testID="sidebar"
      role="navigation"
      accessibilityLabel="Menu modul"
      style={{
        // Above the screen beside it, which the labels of its buttons reach over.
        zIndex: 10,
        width: LEBAR_SIDEBAR,
        paddingTop: inset.top + 8,
        paddingBottom: inset.bottom + 8,
        alignItems: 'center',
        backgroundColor: w.bg,
        borderRightWidth: 1,
        borderRightColor: w.border,
      }}
    >
      <LingkaranKovra ukuran={40} onPress={keBeranda} />
      <View style={{ width: 32, height: 1, backgroundColor: w.border, marginVertical: 10 }} />
      <View style={{ flex: 1, gap: 6, alignItems: 'center' }}>
        {modul.map((m) => (
          <TombolRail
            key={m.key}
            testID={`rail-${m.key}`}
            ikon={ikonLayar(m.icon)}
            label={m.label}
            aktif={aktif === `m:${m.key}`}
            kunci={`m:${m.key}`}
            onTekan={tekan}
          />
        ))}
      </View>
      <View style={{ width: 32, height: 1, backgroundColor: w.border, marginVertical: 10 }} />
      {asisten ? (
        <TombolRail
          testID="rail-asisten"
          ikon={IKON_ASISTEN}
          label={asisten.terbuka ? 'Tutup asisten' : 'Buka asisten'}
          aktif={asisten.terbuka}
          kunci="asisten"
          onTekan={tekan}
        />
      ) : null}
      <TombolRail
        testID="rail-pengaturan"
        ikon={aktif === 'settings' ? IKON_TAB.gear!.aktif : IKON_TAB.gear!.diam}
        label="Pengaturan"
        aktif={aktif === 'settings'}
        kunci="settings"
        onTekan={tekan}
      />
    </View>
  );
}
