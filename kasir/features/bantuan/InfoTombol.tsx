// The header's page-help button and its sheet: what the screen is for, what one can do, tips, terms and the
// other screens of its module.
import { useContext, useEffect, useMemo, useState } from 'react';
import { Pressable, View } from 'react-native';
import { useGlobalSearchParams, usePathname, useRouter, type Href } from 'expo-router';
import { NavigationRouteContext } from 'expo-router/build/react-navigation/native';
import { AppSheet, Button, Chip, Txt } from '@/components/kit';
import { IkonInfoGaris } from '@/components/ikon';
import { useColors } from '@/components/theme';
import { ikonLayar } from '@/components/frame/ikonLayar';
import { LAYAR_PRA_TOKO } from '@/components/frame/tab';
import { layarSeModul, SCREEN_REGISTRY, useAksesTanpaCs } from '@/lib/akses';
import { useAuthStore } from '@/lib/auth';
import { namaLayar } from '@/lib/peta/jalur';
import { infoUntuk, kunciInfo, TANPA_INFO, INDUK_INFO } from './logika';
import { useInfoHalamanStore } from './useInfoHalamanStore';
import { useAdaAsisten, useBukaAsisten } from './asisten';

export const MAKS_TAUTAN_TERKAIT = 6;

function judulSheet(kunci: string, judulInduk?: string): string {
  const e = SCREEN_REGISTRY.find((x) => x.key === kunci);
  if (e) return e.label;
  if (judulInduk) return judulInduk;
  const p = INDUK_INFO[kunci];
  if (p?.judul) return p.judul;
  if (kunci === 'index') return 'Beranda';
  if (kunci === 'settings') return 'Pengaturan';
  return kunci;
}

export function InfoTombol({ color = '#fff', className, size = 18 }: { color?: string; className?: string; size?: number }) {
  // The screen's own route: a screen kept mounted out of sight must not follow the address of the one shown.
  const rute = useContext(NavigationRouteContext) as { name: string; params?: Record<string, string> } | undefined;
  const alamat = usePathname();
  const kueriAlamat = useGlobalSearchParams();
  const path = rute ? `/(app)/${rute.name}` : alamat;
  const query = (rute ? (rute.params ?? {}) : kueriAlamat) as Record<string, string>;
  const nama = namaLayar(path);
  const kunci = kunciInfo(path, query);
  const { dilihat, siap, muat, tandai } = useInfoHalamanStore();
  const [buka, setBuka] = useState(false);
  const adaToko = useAuthStore((s) => Boolean(s.storeId));
  useEffect(() => {
    void muat();
  }, [muat]);
  if (!adaToko || LAYAR_PRA_TOKO.includes(nama) || TANPA_INFO.includes(nama) || TANPA_INFO.includes(kunci)) return null;
  const titik = siap && !dilihat.has(kunci);
  return (
    <>
      <Pressable
        testID="tombol-info"
        role="button"
        accessibilityLabel="Info halaman"
        aria-expanded={buka}
        onPress={() => {
          setBuka(true);
          tandai(kunci);
        }}
        className={className}
        style={({ pressed }) => ({ width: 36, height: 36, borderRadius: 18, alignItems: 'center', justifyContent: 'center', backgroundColor: `rgba(255, 255, 255, ${pressed ? 0.3 : 0.18})` })}
      >
        <IkonInfoGaris size={size} color={color} />
        {titik ? <View testID="titik-info" className="bg-warning-500" style={{ position: 'absolute', top: 1, right: 1, width: 10, height: 10, borderRadius: 5 }} /> : null}
      </Pressable>
      <SheetInfo kunci={kunci} terbuka={buka} onTutup={() => setBuka(false)} />
    </>
  );
}

function Bagian({ judul, children }: { judul: string; children: React.ReactNode }) {
  return (
    <View style={{ gap: 6, marginTop: 14 }}>
      <Txt v="labelBagian">{judul}</Txt>
      {children}
    </View>
  );
}

function SheetInfo({ kunci, terbuka, onTutup }: { kunci: string; terbuka: boolean; onTutup: () => void }) {
  const w = useColors();
  const router = useRouter();
  const akses = useAksesTanpaCs();
  const adaAsisten = useAdaAsisten();
  const bukaAsisten = useBukaAsisten();
  const h = infoUntuk(kunci);
  const induk = h.induk;
  const ikonKunci = SCREEN_REGISTRY.find((x) => x.key === kunci)?.icon ?? (induk ? SCREEN_REGISTRY.find((x) => x.key === induk)?.icon : undefined);
  const Ikon = ikonLayar(kunci === 'index' ? 'Home' : (ikonKunci ?? 'Box'));
  const terkait = useMemo(() => layarSeModul(induk ?? kunci, akses).slice(0, MAKS_TAUTAN_TERKAIT), [kunci, induk, akses]);
  return (
    <AppSheet visible={terbuka} onClose={onTutup} title={judulSheet(kunci, h.judul)} subtitle="Tentang halaman ini" maxHeight="75%" testID="sheet-info">
      <View style={{ flexDirection: 'row', gap: 12, alignItems: 'center' }}>
        <View className="bg-primary-50" style={{ width: 40, height: 40, borderRadius: 12, alignItems: 'center', justifyContent: 'center' }}>
          <Ikon size={22} color={w.brand} secondaryColor={w.brand} />
        </View>
        <Txt v="badan" style={{ flex: 1 }} testID="info-ringkas">
          {h.info.ringkas}
        </Txt>
      </View>
      {h.diLayarIni ? (
        <View className="rounded-xl bg-background-info" style={{ padding: 12, marginTop: 12, gap: 4 }}>
          <Txt v="labelMungil">Di layar ini</Txt>
          <Txt v="sekunder">{h.diLayarIni}</Txt>
        </View>
      ) : null}
      <Bagian judul={h.generik ? 'Saran' : h.diLayarIni ? 'Di halaman induknya' : 'Yang bisa Anda lakukan'}>
        {h.info.bisa.map((b) => (
          <View key={b} style={{ flexDirection: 'row', gap: 8 }}>
            <Txt v="badan">•</Txt>
            <Txt v="badan" style={{ flex: 1 }}>
              {b}
            </Txt>
          </View>
        ))}
      </Bagian>
      {(h.info.tips ?? []).map((t) => (
        <View key={t} className="rounded-xl border border-warning-300 bg-background-warning" style={{ padding: 12, marginTop: 12 }}>
          <Txt v="sekunder" className="text-warning-800">
            {t}
          </Txt>
        </View>
      ))}
      {h.info.istilah?.length ? (
        <Bagian judul="Istilah">
          {h.info.istilah.map((i) => (
            <Txt key={i.istilah} v="badan">
              <Txt v="badanTegas">{i.istilah}</Txt> — {i.arti}
            </Txt>
          ))}
        </Bagian>
      ) : null}
      {terkait.length ? (
        <Bagian judul="Halaman terkait">
          <View style={{ flexDirection: 'row', flexWrap: 'wrap', gap: 8 }}>
            {terkait.map((t) => (
              <Chip
                key={t.key}
                label={t.label}
                onPress={() => {
                  onTutup();
                  router.navigate(t.route as Href);
                }}
              />
            ))}
          </View>
        </Bagian>
      ) : null}
      <View style={{ flexDirection: 'row', gap: 8, marginTop: 18 }}>
        {adaAsisten ? (
          <View style={{ flex: 1 }}>
            <Button
              label="Tanya Kovra"
              variant="secondary"
              onPress={() => {
                onTutup();
                bukaAsisten({ layar: kunci });
              }}
            />
          </View>
        ) : null}
        <View style={{ flex: 1 }}>
          <Button label="Mengerti" onPress={onTutup} testID="info-mengerti" />
        </View>
      </View>
    </AppSheet>
  );
}
