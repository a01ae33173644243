// The cashier frame's home: today's takings, the user's screens as tiles by module, the local summary and
// the state of sending.
import { memo, useMemo } from 'react';
import { Pressable, View } from 'react-native';
import { useRouter, type Href } from 'expo-router';
import { useShallow } from 'zustand/react/shallow';
import { Card, IkonLatar, PressScale, PressableCard, Screen, SectionLabel, Txt, Uang, useRefresh, useToast } from '@/components/kit';
import type { IkonKomponen } from '@/components/ikon';
import { useColors } from '@/components/theme';
import { ModeSwitchChip } from '@/components/frame/ModeSwitchChip';
import { NotificationBell } from '@/features/notifikasi/NotificationBell';
import { PanduanSetupCard, PanduanToggle, usePanduanTampil } from '@/features/panduan/Panduan';
import { KartuPembaruan } from '@/features/pembaruan/KartuPembaruan';
import { ikonLayar } from '@/components/frame/ikonLayar';
import { layarPerKelompok, layarPerModul, useAksesPenuh, type EntriLayar } from '@/lib/akses';
import { useAuthStore } from '@/lib/auth';
import { useSyncStore } from '@/lib/sync/store';
import { bukaTautanLuar, URL_BACK_OFFICE } from '@/lib/shell';
import { HandStarsIcon } from '@solar-icons/react-native/bold-duotone/hand-stars';
import { ChatRoundDotsIcon } from '@solar-icons/react-native/bold-duotone/chat-round-dots';
import { bukaAsisten } from '@/features/asisten/bukaAsisten';
import { ShopIcon } from '@solar-icons/react-native/linear/shop';
import { BoxIcon } from '@solar-icons/react-native/bold-duotone/box';
import { UploadMinimalisticIcon } from '@solar-icons/react-native/bold-duotone/upload-minimalistic';
import { DangerTriangleIcon } from '@solar-icons/react-native/bold-duotone/danger-triangle';
import { RefreshCircleIcon } from '@solar-icons/react-native/bold-duotone/refresh-circle';
import { MonitorSmartphoneIcon } from '@solar-icons/react-native/bold-duotone/monitor-smartphone';
import { sapaan, teksSinkronTerakhir } from './angka';
import { useAngkaBeranda } from './useAngkaBeranda';
import { useSinkronBeranda } from './useSinkronBeranda';

const k = (x: unknown) => x as IkonKomponen;

export const PESAN_PERAMBAN_GAGAL = 'Tidak bisa membuka peramban.';

const Ubin = memo(function Ubin({ ikon, label, onPress, testID }: { ikon: IkonKomponen; label: string; onPress: () => void; testID?: string }) {
  return (
    <View style={{ width: '25%', padding: 6 }}>
      <PressScale testID={testID} accessibilityLabel={`Buka ${label}`} onPress={onPress} style={{ alignItems: 'center', gap: 6 }}>
        <IkonLatar icon={ikon} size={68} iconSize={36} />
        <View style={{ height: 32, justifyContent: 'flex-start' }}>
          <Txt v="redup" className="text-typography-500" numberOfLines={2} style={{ textAlign: 'center' }}>
            {label}
          </Txt>
        </View>
      </PressScale>
    </View>
  );
});

function KotakUbin({ children }: { children: React.ReactNode }) {
  return <View style={{ flexDirection: 'row', flexWrap: 'wrap', marginHorizontal: -6 }}>{children}</View>;
}

function KartuRingkas({ ikon: Ikon, warna, nilai, label, testID }: { ikon: IkonKomponen; warna: string; nilai: number; label: string; testID: string }) {
  return (
    <Card testID={testID} className="flex-1" style={{ gap: 10 }}>
      <View style={{ width: 36, height: 36, borderRadius: 18, alignItems: 'center', justifyContent: 'center', backgroundColor: `${warna}1A` }}>
        <Ikon size={20} color={warna} secondaryColor={warna} />
      </View>
      {/* The hero role is white for coloured bands; on a card the value takes the card's text colour. */}
      <Txt v="hero" className="text-typography-900" numberOfLines={1} adjustsFontSizeToFit>
        {nilai.toLocaleString('id-ID')}
      </Txt>
      <Txt v="sekunder">{label}</Txt>
    </Card>
  );
}

function UbinKepala({ label, children, lebar, onPress, testID }: { label: string; children: React.ReactNode; lebar: number; onPress?: () => void; testID: string }) {
  const isi = (
    <View style={{ gap: 2 }}>
      <Txt v="labelMungil" className="text-white" style={{ opacity: 0.8 }}>
        {label}
      </Txt>
      {children}
    </View>
  );
  const gaya = { flex: lebar, borderRadius: 16, padding: 12, backgroundColor: 'rgba(255,255,255,0.14)', borderWidth: 1, borderColor: 'rgba(255,255,255,0.18)' } as const;
  if (!onPress)
    return (
      <View testID={testID} style={gaya}>
        {isi}
      </View>
    );
  return (
    <Pressable testID={testID} role="button" accessibilityLabel={`${label}, buka Riwayat`} onPress={onPress} style={({ pressed }) => [gaya, { opacity: pressed ? 0.8 : 1 }]}>
      {isi}
    </Pressable>
  );
}

export function Beranda() {
  const router = useRouter();
  const w = useColors();
  const { show } = useToast();
  const akses = useAksesPenuh();
  const { nama, namaToko } = useAuthStore(useShallow((s) => ({ nama: s.user?.name, namaToko: s.storeName })));
  const kursi = useSyncStore((s) => s.kursi);
  const { angka, muat } = useAngkaBeranda();
  const sinkron = useSinkronBeranda(muat);
  const refresh = useRefresh(false, muat);
  const [panduanTampil, setPanduanTampil] = usePanduanTampil();

  const pribadi = useMemo(() => layarPerKelompok(akses).find((g) => g.group === 'personal')?.layar ?? [], [akses]);
  const modul = useMemo(() => layarPerModul(akses, { untukBeranda: true }), [akses]);
  const buka = (e: EntriLayar) => router.push(e.route as Href);

  const backOffice = async () => {
    if (!(await bukaTautanLuar(URL_BACK_OFFICE))) show(PESAN_PERAMBAN_GAGAL, 'error');
  };

  return (
    <Screen
      testID="layar-beranda"
      readable
      refreshControl={refresh.control}
      header={{
        title: `Halo, ${sapaan(nama)}`,
        salamIcon: <HandStarsIcon size={20} color="#FDE68A" secondaryColor="#FDE68A" />,
        subtitle: namaToko || 'Kovra PoS',
        subtitleIcon: k(ShopIcon),
        right: (
          <>
            <NotificationBell />
            <PanduanToggle tampil={panduanTampil} onToggle={() => setPanduanTampil(!panduanTampil)} />
            <ModeSwitchChip />
          </>
        ),
        children: (
          <View style={{ flexDirection: 'row', gap: 10 }}>
            <UbinKepala testID="ubin-penjualan" label="Penjualan Hari Ini" lebar={3}>
              <Uang nilai={angka.totalHariIni} v="uangBesar" className="text-white" />
            </UbinKepala>
            <UbinKepala testID="ubin-transaksi" label="Transaksi" lebar={2} onPress={() => router.push('/(app)/history' as Href)}>
              <Txt v="uangBesar" className="text-white">
                {String(angka.jumlahHariIni)}
              </Txt>
            </UbinKepala>
          </View>
        ),
      }}
      contentStyle={{ padding: 16, gap: 20 }}
    >
      <KartuPembaruan />
      {panduanTampil ? <PanduanSetupCard onTutup={() => setPanduanTampil(false)} /> : null}
      <View style={{ gap: 8 }}>
        <SectionLabel>Home</SectionLabel>
        <KotakUbin>
          {pribadi.map((e) => (
            <Ubin key={e.key} testID={`ubin-${e.key}`} ikon={ikonLayar(e.icon)} label={e.label} onPress={() => buka(e)} />
          ))}
          <Ubin testID="ubin-asisten" ikon={k(ChatRoundDotsIcon)} label="Asisten" onPress={() => void bukaAsisten(show)} />
          <Ubin testID="ubin-back-office" ikon={k(MonitorSmartphoneIcon)} label="Back Office" onPress={() => void backOffice()} />
        </KotakUbin>
      </View>

      {modul.map(({ modul: m, layar }) => {
        const IkonModul = ikonLayar(m.icon);
        return (
          <View key={m.key} testID={`modul-beranda-${m.key}`} style={{ gap: 8 }}>
            <View style={{ flexDirection: 'row', alignItems: 'center', gap: 6 }}>
              <IkonModul size={15} color={w.textMuted} secondaryColor={w.textMuted} />
              <SectionLabel>{m.label}</SectionLabel>
            </View>
            <KotakUbin>
              {layar.map((e) => (
                <Ubin key={e.key} testID={`ubin-${e.key}`} ikon={ikonLayar(e.icon)} label={e.label} onPress={() => buka(e)} />
              ))}
            </KotakUbin>
          </View>
        );
      })}

      <View style={{ gap: 8 }}>
        <SectionLabel>Ringkasan</SectionLabel>
        <View style={{ flexDirection: 'row', gap: 10 }}>
          <KartuRingkas testID="kartu-total-produk" ikon={k(BoxIcon)} warna={w.brand} nilai={angka.totalProduk} label="Total Produk" />
          <KartuRingkas
            testID="kartu-belum-terkirim"
            ikon={k(UploadMinimalisticIcon)}
            warna={angka.belumTerkirim > 0 ? w.warning : w.textFaint}
            nilai={angka.belumTerkirim}
            label="Belum Terkirim"
          />
        </View>
      </View>

      {angka.gagalKasir > 0 ? (
        <PressableCard testID="kartu-gagal-kirim" className="bg-error-50 border-error-200" onPress={() => router.push('/(app)/history' as Href)}>
          <View style={{ flexDirection: 'row', gap: 12, alignItems: 'center' }}>
            <DangerTriangleIcon size={24} color={w.error} secondaryColor={w.error} />
            <View style={{ flex: 1 }}>
              <Txt v="judulKartu" className="text-error-700">{`${angka.gagalKasir} transaksi gagal terkirim`}</Txt>
              <Txt v="sekunder" className="text-error-600">
                Perlu diperiksa — ketuk untuk membuka Riwayat
              </Txt>
            </View>
          </View>
        </PressableCard>
      ) : null}

      {kursi === 'TIDAK_ADA' ? (
        <PressableCard testID="kartu-kursi" className="bg-warning-50 border-warning-200" onPress={() => void sinkron.jalankan()}>
          <View style={{ flexDirection: 'row', gap: 12 }}>
            <DangerTriangleIcon size={24} color={w.warning} secondaryColor={w.warning} />
            <View style={{ flex: 1, gap: 2 }}>
              <Txt v="judulKartu" style={{ color: w.warnText }}>
                HP ini belum terdaftar sebagai kasir
              </Txt>
              <Txt v="sekunder" style={{ color: w.warnText }}>
                Kursi toko penuh atau dilepas. Bila penguncian perangkat aktif, transaksi menunggu sampai kursi tersedia. Lepas perangkat lain di web (Pengaturan → Perangkat), lalu ketuk untuk mencoba lagi.
              </Txt>
            </View>
          </View>
        </PressableCard>
      ) : null}

      {angka.gagalSales > 0 ? (
        <View testID="kotak-gagal-sales" className="bg-error-50 border border-error-200 rounded-2xl p-4" style={{ gap: 2 }}>
          <Txt v="judulKartu" className="text-error-700">{`${angka.gagalSales} transaksi sales gagal terkirim`}</Txt>
          <Txt v="sekunder" className="text-error-600">
            Buka mode Sales → Transaksi untuk menanganinya
          </Txt>
        </View>
      ) : null}

      <PressableCard testID="kartu-perbarui" onPress={() => void sinkron.jalankan()}>
        <View style={{ flexDirection: 'row', alignItems: 'center', gap: 12 }}>
          <RefreshCircleIcon size={28} color={w.brand} secondaryColor={w.brand} />
          <View style={{ flex: 1 }}>
            <Txt v="judulKartu">Terakhir Diperbarui</Txt>
            <Txt v="sekunder" testID="teks-sinkron-terakhir">
              {angka.sinkronTerakhir === undefined ? '—' : teksSinkronTerakhir(angka.sinkronTerakhir)}
            </Txt>
          </View>
          <Txt v="tombolKecil" className="text-primary-600" accessibilityLabel="Perbarui">
            {sinkron.sibuk ? '…' : 'Perbarui'}
          </Txt>
        </View>
      </PressableCard>
    </Screen>
  );
}
