// "Pengaturan": the account, this device's synchronisation, the store's settings, user management, printers,
// theme, app mode and store switch, sign-out, account deletion and the update card.
import { useCallback, useEffect, useState, type ReactNode } from 'react';
import { Pressable, View } from 'react-native';
import Constants from 'expo-constants';
import { useRouter, type Href } from 'expo-router';
import { Button, Chip, ChipRow, ConfirmSheet, KeyValueRow, LayarPeta, NavRow, RowGroup, Screen, SectionLabel, Txt, useToast } from '@/components/kit';
import { useThemeStore, type ModeTema } from '@/components/theme';
import { isStoreOwner, menuLevel, modeTersedia, useAksesPenuh, useModeStore } from '@/lib/akses';
import { storeApi } from '@/lib/api';
import { pesanGalat, useAuthStore } from '@/lib/auth';
import { useQueryLayar } from '@/lib/cache/kait';
import { getSyncMeta } from '@/lib/db';
import { getPendingCount } from '@/lib/db/antrean';
import { adaShellDesktop } from '@/lib/shell';
import { performFullSync } from '@/lib/sync';
import { bagianHub, pesanKeluar, tampilAbsensi, type BagianHub } from './aturan';
import { HapusAkunSheet } from './HapusAkunSheet';
import { KartuPembaruan } from './KartuPembaruan';
import { usePembaruan } from '@/features/pembaruan/usePembaruan';

const TEMA: { mode: ModeTema; label: string }[] = [
  { mode: 'system', label: 'Ikut Sistem' },
  { mode: 'light', label: 'Terang' },
  { mode: 'dark', label: 'Gelap' },
];

function Bagian({ judul, children }: { judul: BagianHub; children: ReactNode }) {
  return (
    <View style={{ gap: 8 }} testID={`bagian-${judul}`}>
      <SectionLabel role="heading" aria-level={2}>
        {judul}
      </SectionLabel>
      {children}
    </View>
  );
}

function waktuLokal(iso: string | null): string {
  if (!iso) return 'Belum pernah';
  const d = new Date(iso);
  if (Number.isNaN(d.getTime())) return 'Belum pernah';
  return d.toLocaleString('id-ID', { dateStyle: 'medium', timeStyle: 'short' });
}

export function LayarPengaturan() {
  const router = useRouter();
  const toast = useToast();
  const akses = useAksesPenuh();
  const user = useAuthStore((s) => s.user);
  const storeName = useAuthStore((s) => s.storeName);
  const capabilities = useModeStore((s) => s.capabilities);
  const switchMode = useModeStore((s) => s.switchMode);
  const tema = useThemeStore((s) => s.mode);
  const setTema = useThemeStore((s) => s.setMode);
  const toko = useQueryLayar({ queryKey: ['my-stores'], queryFn: () => storeApi.listStores() as Promise<{ id: string; role: string }[]>, staleTime: 300_000 });
  const pembaruan = usePembaruan();
  const [belum, setBelum] = useState(0);
  const [terakhir, setTerakhir] = useState<string | null>(null);
  const [sinkron, setSinkron] = useState(false);
  const [tanyaKeluar, setTanyaKeluar] = useState(false);
  const [hapusAkun, setHapusAkun] = useState(false);

  const bacaStatus = useCallback(async () => {
    setBelum(await getPendingCount().catch(() => 0));
    setTerakhir(await getSyncMeta('last_sync_time').catch(() => null));
  }, []);
  useEffect(() => {
    void bacaStatus();
  }, [bacaStatus]);

  const pemilik = isStoreOwner(akses);
  const mode = modeTersedia(akses, capabilities);
  const milik = Array.isArray(toko.data) && toko.data.some((t) => t.role === 'OWNER');
  const k = {
    levelPengaturan: menuLevel(akses, 'SETTINGS'),
    levelUser: menuLevel(akses, 'USER_MANAGEMENT'),
    pemilik,
    storeRole: akses.storeRole ?? null,
    modeLebihDariSatu: mode.length > 1,
    pemilikSalahSatuToko: milik,
  };
  const bagian = bagianHub(k);
  const ke = (r: string) => () => router.push(r as Href);

  const perbarui = async () => {
    setSinkron(true);
    try {
      const h = await performFullSync();
      toast.show(`Katalog diperbarui. ${h.txSuccess} transaksi berhasil disinkronkan.`, 'success');
      await bacaStatus();
    } catch (e) {
      toast.show(pesanGalat(e, 'Sinkronisasi gagal'), 'error');
    } finally {
      setSinkron(false);
    }
  };

  const versi = Constants.expoConfig?.version ?? '?';
  const diam = pembaruan.keputusan.status === 'diam';

  return (
    <LayarPeta nama="Pengaturan">
      <Screen testID="layar-pengaturan" readable header={{ title: 'Pengaturan', subtitle: storeName || 'Kovra PoS' }} contentStyle={{ padding: 16, gap: 20 }}>
        <Bagian judul="Akun">
          <RowGroup>
            <NavRow dalamGrup title="Profil saya & password" onPress={ke('/(app)/profile')} />
            <View style={{ paddingHorizontal: 16, paddingVertical: 8 }}>
              <KeyValueRow label="Nama" value={user?.name || '-'} />
              <KeyValueRow label="Email" value={user?.email || '-'} />
              <KeyValueRow label="Toko" value={storeName || '-'} />
            </View>
            <NavRow dalamGrup title="Hapus akun" description="Hapus akun & data Anda secara permanen" onPress={() => setHapusAkun(true)} />
          </RowGroup>
        </Bagian>
        <Bagian judul="Data & Pembaruan">
          <RowGroup>
            <View style={{ paddingHorizontal: 16, paddingVertical: 8 }}>
              <KeyValueRow label="Terakhir Diperbarui" value={waktuLokal(terakhir)} />
              <KeyValueRow label="Belum Terkirim" value={`${belum} transaksi`} tone={belum > 0 ? 'warning' : undefined} />
            </View>
          </RowGroup>
          <Button label="Perbarui Data dari Server" variant="secondary" loading={sinkron} loadingLabel="Memperbarui…" onPress={() => void perbarui()} testID="pengaturan-perbarui" />
        </Bagian>
        {bagian.includes('Pengaturan Toko') ? (
          <Bagian judul="Pengaturan Toko">
            <RowGroup>
              <NavRow dalamGrup title="Umum" description="Identitas bisnis, PPN, jenis usaha" onPress={ke('/(app)/settings-general')} />
              <NavRow dalamGrup title="Asisten Toko" description="Laporan & pengingat WhatsApp, optimasi stok" onPress={ke('/(app)/settings-assistant')} />
              <NavRow
                dalamGrup
                title="WhatsApp CS"
                description={adaShellDesktop() ? 'Sambungkan nomor toko untuk melayani pelanggan' : 'Persona bot, template pesan, retensi percakapan'}
                onPress={ke('/(app)/settings-cs-whatsapp')}
              />
              <NavRow dalamGrup title="Pembayaran" description="Metode bayar, rekening bank, tipe harga" onPress={ke('/(app)/settings-payment')} />
            </RowGroup>
          </Bagian>
        ) : null}
        {bagian.includes('Pemilik Toko') ? (
          <Bagian judul="Pemilik Toko">
            <RowGroup>
              <NavRow dalamGrup title="Perangkat" description="Kursi kasir dan kunci perangkat" onPress={ke('/(app)/settings-devices')} />
              <NavRow dalamGrup title="Layanan" description="Jual jasa, layanan meja, talent, dan absensi" onPress={ke('/(app)/settings-layanan')} />
              <NavRow dalamGrup title="Program Loyalitas" description="Ambang pelanggan setia & diskon yang ditawarkan" onPress={ke('/(app)/settings-loyalitas')} />
              <NavRow dalamGrup title="Backup Data" description="Ekspor CSV per tabel" onPress={ke('/(app)/settings-backup')} />
            </RowGroup>
          </Bagian>
        ) : null}
        {bagian.includes('Manajemen User') ? (
          <Bagian judul="Manajemen User">
            <RowGroup>
              <NavRow dalamGrup title="Daftar User" description="Akun anggota tim, jabatan, dan password" onPress={ke('/(app)/users')} />
              <NavRow dalamGrup title="Jabatan User" description="Level akses per modul" onPress={ke('/(app)/roles')} />
              {tampilAbsensi(k) ? <NavRow dalamGrup title="Absensi" description="Shift, jadwal, lokasi, dan terminal absensi" onPress={ke('/(app)/shifts')} /> : null}
            </RowGroup>
          </Bagian>
        ) : null}
        <Bagian judul="Printer">
          <RowGroup>
            <NavRow dalamGrup muted title="Pengaturan Printer" description="Bluetooth printer POS" onPress={ke('/(app)/printer-settings')} />
          </RowGroup>
        </Bagian>
        <Bagian judul="Tampilan">
          <ChipRow wrap label="Tema">
            {TEMA.map((t) => (
              <Chip key={t.mode} label={t.label} active={tema === t.mode} onPress={() => void setTema(t.mode)} testID={`tema-${t.mode}`} />
            ))}
          </ChipRow>
        </Bagian>
        {bagian.includes('Mode Aplikasi') ? (
          <Bagian judul="Mode Aplikasi">
            <RowGroup>
              {mode.length > 1 ? (
                <NavRow
                  dalamGrup
                  title="Beralih ke Mode Sales"
                  description="Stok titipan, penjualan lapangan & setoran"
                  onPress={() => {
                    switchMode('SALES');
                    router.replace('/(sales)/' as Href);
                  }}
                />
              ) : null}
              {milik ? <NavRow dalamGrup title="Ganti Toko" description={`Toko aktif: ${storeName ?? '-'}`} onPress={ke('/(app)/store-select')} /> : null}
            </RowGroup>
          </Bagian>
        ) : null}
        <Button label="Keluar" variant="danger" onPress={() => void bacaStatus().then(() => setTanyaKeluar(true))} testID="pengaturan-keluar" />
        <KartuPembaruan keputusan={pembaruan.keputusan} />
        <Pressable
          role="button"
          disabled={!diam || pembaruan.memeriksa}
          onPress={() => void pembaruan.periksaUlang()}
          accessibilityLabel={`Kovra PoS v${versi}`}
          style={{ alignItems: 'center', paddingVertical: 8 }}
        >
          <Txt v="redup">{`Kovra PoS v${versi}`}</Txt>
          {diam ? <Txt v="mungil">{pembaruan.memeriksa ? 'Memeriksa pembaruan…' : 'Ketuk untuk memeriksa pembaruan'}</Txt> : null}
        </Pressable>
      </Screen>
      <ConfirmSheet
        visible={tanyaKeluar}
        onClose={() => setTanyaKeluar(false)}
        title="Keluar dari akun?"
        message={pesanKeluar(belum)}
        confirmLabel="Keluar"
        destructive
        onConfirm={() => {
          setTanyaKeluar(false);
          void useAuthStore.getState().signOut();
        }}
      />
      <HapusAkunSheet visible={hapusAkun} onClose={() => setHapusAkun(false)} />
    </LayarPeta>
  );
}
