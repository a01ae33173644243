// "Pengaturan Umum": logo, business identity, VAT, receipt closings, opening hours and business type.
import { useEffect, useRef, useState } from 'react';
import { Image, View } from 'react-native';
import { useRouter, type Href } from 'expo-router';
import { useQueryClient } from '@tanstack/react-query';
import * as ImagePicker from 'expo-image-picker';
import { CameraView, useCameraPermissions } from 'expo-camera';
import { ShopIcon } from '@solar-icons/react-native/bold-duotone/shop';
import {
  AppSheet, Button, ButtonRow, Card, Chip, ChipRow, DeleteConfirmation, Field, LayarPeta, MuatGalat, MuatHalaman, NavRow, Screen, ToggleField, Txt, useToast,
} from '@/components/kit';
import { useColors } from '@/components/theme';
import { JamBukaEditor } from '@/features/buat-toko/JamBukaEditor';
import { apiUrl } from '@/lib/api/config';
import { settingsApi } from '@/lib/api';
import { pesanGalat } from '@/lib/auth';
import { useQueryLayar } from '@/lib/cache/kait';
import { refreshReceiptLogo, syncCatalogFromServer } from '@/lib/sync';
import { adaPerubahan, isianUmum, ketikPpn, setelahJawaban, type FormUmum, type JawabanUmum, type KeadaanFormUmum } from './aturan';
import { potongLogo } from './logo';
import { ambilFoto } from '@/lib/kamera';
import { PratinjauKamera } from '@/components/kamera/PratinjauKamera';

const KUNCI = ['settings-general'] as const;
const PENUTUP_BARANG = 'Terima kasih atas kunjungan Anda\nBarang yang sudah dibeli tidak dapat ditukar';
const PENUTUP_JASA = 'Terima kasih atas kepercayaan Anda\nSampai jumpa kembali';

function JudulKartu({ judul, teks }: { judul: string; teks?: string }) {
  return (
    <View style={{ marginBottom: 12 }}>
      <Txt v="judulKartu" role="heading" aria-level={2}>
        {judul}
      </Txt>
      {teks ? <Txt v="redup">{teks}</Txt> : null}
    </View>
  );
}

function KameraLogo({ visible, onClose, onFoto, onGagal }: { visible: boolean; onClose: () => void; onFoto: (uri: string) => void; onGagal: (e: unknown) => void }) {
  const kamera = useRef<CameraView>(null);
  const wadah = useRef<View>(null);
  const [siap, setSiap] = useState(false);
  useEffect(() => {
    if (!visible) setSiap(false);
  }, [visible]);
  return (
    <AppSheet visible={visible} onClose={onClose} title="Foto logo" subtitle="Arahkan kamera ke logo toko" testID="lembar-kamera-logo">
      <View ref={wadah} style={{ aspectRatio: 1, borderRadius: 16, overflow: 'hidden', backgroundColor: '#000000', marginBottom: 12 }}>
        {visible ? (
          <PratinjauKamera>
            <CameraView ref={kamera} style={{ flex: 1 }} facing="back" onCameraReady={() => setSiap(true)} />
          </PratinjauKamera>
        ) : null}
      </View>
      <Button
        label="Ambil foto"
        disabled={!siap}
        testID="ambil-foto-logo"
        onPress={async () => {
          try {
            const f = await ambilFoto(kamera.current, wadah.current, 0.8);
            if (f?.uri) onFoto(f.uri);
          } catch (e) {
            onGagal(e);
          }
        }}
      />
    </AppSheet>
  );
}

export function LayarPengaturanUmum() {
  const router = useRouter();
  const toast = useToast();
  const qc = useQueryClient();
  const w = useColors();
  const q = useQueryLayar({ queryKey: KUNCI, queryFn: () => settingsApi.general() as Promise<JawabanUmum>, staleTime: 30_000 });
  const data = q.data;
  const [k, setK] = useState<KeadaanFormUmum | null>(null);
  const paksaUlang = useRef(false);
  const [menyimpan, setMenyimpan] = useState(false);
  const [logoSibuk, setLogoSibuk] = useState(false);
  const [kamera, setKamera] = useState(false);
  const [izinKamera, mintaIzinKamera] = useCameraPermissions();
  const [jenis, setJenis] = useState<string | null>(null);
  const [terapkanMenu, setTerapkanMenu] = useState(true);
  const [tanyaJenis, setTanyaJenis] = useState(false);
  const [ubahJenis, setUbahJenis] = useState(false);

  useEffect(() => {
    if (!data) return;
    setK((lama) => setelahJawaban(lama, data, paksaUlang.current));
    paksaUlang.current = false;
    setJenis((j) => j ?? data.storeType ?? null);
  }, [data]);

  const bolehUbah = Boolean(data?.can?.edit);
  const form = k?.form;
  const ubah = <K extends keyof FormUmum>(kunci: K) => (v: FormUmum[K]) => setK((s) => (s ? { ...s, form: { ...s.form, [kunci]: v } } : s));

  const segarkanSetelahLogo = () => {
    void qc.invalidateQueries({ queryKey: KUNCI });
    void qc.invalidateQueries({ queryKey: ['store-info'] });
    // The receipt prints the logo the catalogue pull brings; a failure here is the next pull's to mend.
    void syncCatalogFromServer()
      .then(() => refreshReceiptLogo())
      .catch(() => {});
  };

  const unggah = async (uri: string) => {
    setLogoSibuk(true);
    try {
      const persegi = await potongLogo(uri);
      await settingsApi.uploadLogo(persegi);
      toast.show('Logo toko diperbarui', 'success');
      segarkanSetelahLogo();
    } catch (e) {
      toast.show(pesanGalat(e, 'Gagal mengunggah logo'), 'error');
    } finally {
      setLogoSibuk(false);
    }
  };

  const dariGaleri = async () => {
    const izin = await ImagePicker.requestMediaLibraryPermissionsAsync();
    if (!izin.granted) {
      toast.show('Izin akses galeri ditolak', 'error');
      return;
    }
    const r = await ImagePicker.launchImageLibraryAsync({ mediaTypes: ['images'], allowsEditing: true, aspect: [1, 1], quality: 0.8 });
    if (!r.canceled && r.assets[0]?.uri) await unggah(r.assets[0].uri);
  };

  const dariKamera = async () => {
    const izin = izinKamera?.granted ? izinKamera : await mintaIzinKamera();
    if (!izin.granted) {
      toast.show('Izin akses kamera ditolak', 'error');
      return;
    }
    setKamera(true);
  };

  const hapusLogo = async () => {
    setLogoSibuk(true);
    try {
      await settingsApi.hapusLogo();
      toast.show('Logo toko dihapus', 'success');
      segarkanSetelahLogo();
    } catch (e) {
      toast.show(pesanGalat(e, 'Gagal menghapus logo'), 'error');
    } finally {
      setLogoSibuk(false);
    }
  };

  const simpan = async () => {
    if (!form) return;
    setMenyimpan(true);
    try {
      await settingsApi.updateGeneral(isianUmum(form));
      toast.show('Profil toko disimpan', 'success');
      // The saved values are the form's new baseline, whatever the next answer brings.
      paksaUlang.current = true;
      setK((s) => (s ? { form: s.form, dasar: s.form } : s));
      await Promise.all([qc.invalidateQueries({ queryKey: KUNCI }), qc.invalidateQueries({ queryKey: ['store-info'] })]);
    } catch (e) {
      toast.show(pesanGalat(e, 'Gagal menyimpan'), 'error');
    } finally {
      setMenyimpan(false);
    }
  };

  const jenisLabel = data?.storeTypes?.find((t) => t.value === jenis)?.label ?? jenis ?? '';
  const gantiJenis = async (ketik: string) => {
    if (!jenis) return;
    setUbahJenis(true);
    try {
      await settingsApi.changeStoreType(jenis, terapkanMenu, ketik);
      toast.show(terapkanMenu ? 'Jenis usaha diubah & menu bawaan diterapkan ulang' : 'Jenis usaha diubah', 'success');
      setTanyaJenis(false);
      await Promise.all(['settings-general', 'store-info', 'menu-access'].map((x) => qc.invalidateQueries({ queryKey: [x] })));
    } catch (e) {
      toast.show(pesanGalat(e, 'Gagal mengubah jenis usaha'), 'error');
    } finally {
      setUbahJenis(false);
    }
  };

  const logo = data?.logoUrl ? (data.logoUrl.startsWith('http') ? data.logoUrl : apiUrl + data.logoUrl) : null;

  return (
    <LayarPeta nama="Pengaturan Umum">
      <Screen testID="layar-pengaturan-umum" readable header={{ title: 'Pengaturan Umum', subtitle: 'Identitas bisnis & jenis usaha', showBack: true }} contentStyle={{ padding: 16, gap: 16 }}>
        {q.isError && !data ? (
          <MuatGalat error={q.error} onRetry={() => void q.refetch()} retrying={q.isFetching} />
        ) : !data || !form ? (
          <MuatHalaman rows={4} />
        ) : (
          <>
            <Card>
              <View style={{ flexDirection: 'row', gap: 14, alignItems: 'center', marginBottom: 12 }}>
                <View className="rounded-2xl border border-outline-200 bg-background-50" style={{ width: 72, height: 72, alignItems: 'center', justifyContent: 'center', overflow: 'hidden' }}>
                  {logo ? <Image testID="logo-toko" source={{ uri: logo }} style={{ width: 72, height: 72 }} accessibilityLabel="Logo toko" /> : <ShopIcon size={32} color={w.textMuted} />}
                </View>
                <View style={{ flex: 1 }}>
                  <Txt v="judulKartu">{logo ? 'Logo toko' : 'Belum ada logo'}</Txt>
                  <Txt v="redup">Tampil di struk, website toko, dan dokumen cetak. Persegi, latar polos paling rapi.</Txt>
                </View>
              </View>
              {bolehUbah ? (
                <ButtonRow>
                  <Button label="Galeri" size="sm" variant="secondary" disabled={logoSibuk} onPress={() => void dariGaleri()} testID="logo-galeri" />
                  <Button label="Kamera" size="sm" variant="secondary" disabled={logoSibuk} onPress={() => void dariKamera()} testID="logo-kamera" />
                  {logo ? <Button label="Hapus logo" size="sm" variant="danger" disabled={logoSibuk} onPress={() => void hapusLogo()} testID="logo-hapus" /> : null}
                </ButtonRow>
              ) : null}
            </Card>
            <Card>
              <JudulKartu judul="Identitas bisnis" teks="Dicetak di setiap struk dan dokumen resmi. Latar halaman masuk diatur dari dashboard." />
              <Field label="Nama bisnis" required value={form.nama} onChangeText={ubah('nama')} editable={bolehUbah} testID="umum-nama" />
              <Field label="Tagline" value={form.tagline} onChangeText={ubah('tagline')} editable={bolehUbah} testID="umum-tagline" />
              <Field label="Alamat resmi" multiline value={form.alamat} onChangeText={ubah('alamat')} editable={bolehUbah} testID="umum-alamat" />
              <Field label="Kontak telepon" keyboardType="phone-pad" value={form.notelp} onChangeText={ubah('notelp')} editable={bolehUbah} testID="umum-telp" />
            </Card>
            <Card>
              <JudulKartu judul="Perpajakan" />
              <Field
                label="Tarif PPN"
                trailing={<Txt v="redup">%</Txt>}
                keyboardType="number-pad"
                value={form.pajakppn}
                onChangeText={(t: string) => ubah('pajakppn')(ketikPpn(t))}
                editable={bolehUbah}
                hint="Otomatis ditambahkan pada subtotal transaksi baru di Kasir; tetap bisa diubah per transaksi. 0 = tidak memungut PPN."
                testID="umum-ppn"
              />
              <NavRow title="Pajak restoran & service charge" description="PBJT, service charge, dan pembulatan bill layanan meja" onPress={() => router.push('/(app)/settings-layanan-meja' as Href)} />
            </Card>
            <Card>
              <JudulKartu judul="Struk" teks="Kalimat penutup di bawah struk; kosong = kalimat bawaan. Satu baris = satu baris kertas." />
              <Field label="Penutup struk barang" multiline placeholder={PENUTUP_BARANG} value={form.strukPenutup} onChangeText={ubah('strukPenutup')} editable={bolehUbah} testID="umum-penutup" />
              <Field label="Penutup struk layanan jasa" multiline placeholder={PENUTUP_JASA} value={form.strukPenutupJasa} onChangeText={ubah('strukPenutupJasa')} editable={bolehUbah} testID="umum-penutup-jasa" />
              <ToggleField label="Tampilkan nama pelanggan di struk" hint="Berguna untuk struk layanan jasa." value={form.strukPelanggan} onChange={ubah('strukPelanggan')} editable={bolehUbah} />
            </Card>
            <Card>
              <JudulKartu judul="Jam buka" teks="Dipakai chatbot CS WhatsApp untuk memberi tahu pelanggan kapan toko tutup dan buka lagi. Zona waktu WIB." />
              <JamBukaEditor value={form.jamBuka} onChange={ubah('jamBuka')} disabled={!bolehUbah} />
            </Card>
            {bolehUbah ? (
              <Button label="Simpan Profil" onPress={() => void simpan()} loading={menyimpan} disabled={menyimpan || !form.nama.trim()} testID="umum-simpan" accessibilityLabel={adaPerubahan(k) ? 'Simpan Profil (ada perubahan)' : 'Simpan Profil'} />
            ) : null}
            <Card>
              <JudulKartu judul="Jenis usaha" teks="Menentukan template menu, jabatan bawaan, dan profil skor Analisis Toko." />
              <ChipRow wrap label="Jenis usaha">
                {(data.storeTypes ?? []).map((t) => (
                  <Chip key={t.value} label={t.label} active={jenis === t.value} disabled={!data.can?.changeType} onPress={() => setJenis(t.value)} testID={`jenis-${t.value}`} />
                ))}
              </ChipRow>
              <View style={{ height: 12 }} />
              <ToggleField
                label="Terapkan menu bawaan jenis usaha"
                hint="Menulis ulang level menu jabatan OWNER dari template. Jabatan lain tidak disentuh."
                value={terapkanMenu}
                onChange={setTerapkanMenu}
                editable={Boolean(data.can?.changeType)}
              />
              {data.can?.changeType ? (
                <Button label="Ubah Jenis Usaha" variant="secondary" disabled={!jenis || jenis === data.storeType} onPress={() => setTanyaJenis(true)} testID="umum-ubah-jenis" />
              ) : (
                <Txt v="redup">{'Mengubah jenis usaha butuh izin "Ubah jenis usaha" (OWNER).'}</Txt>
              )}
            </Card>
          </>
        )}
      </Screen>
      <KameraLogo
        visible={kamera}
        onClose={() => setKamera(false)}
        onFoto={(uri) => {
          setKamera(false);
          void unggah(uri);
        }}
        onGagal={(e) => toast.show(pesanGalat(e, 'Gagal mengunggah logo'), 'error')}
      />
      <DeleteConfirmation
        visible={tanyaJenis}
        title="Ubah jenis usaha?"
        message={`Toko menjadi ${jenisLabel}.${terapkanMenu ? ' Level menu jabatan OWNER ditulis ulang dari template.' : ''} Ketik ulang nama toko untuk melanjutkan.`}
        pembanding={data?.nama ?? ''}
        labelPembanding="Nama toko"
        confirmLabel="Ubah"
        busy={ubahJenis}
        onCancel={() => setTanyaJenis(false)}
        onConfirm={(ketik) => void gantiJenis(ketik)}
      />
    </LayarPeta>
  );
}
