// The attendance kiosk: a shared store device where staff clock in and out with their code and PIN (and a face
// photo when the store asks for it), without signing in. Every asynchronous step checks, when it ends, that its
// stage is still the one it started in.
import { useCallback, useEffect, useReducer, useRef, useState } from 'react';
import { ActivityIndicator, Pressable, ScrollView, TextInput, View } from 'react-native';
import { CameraView, useCameraPermissions } from 'expo-camera';
import { useKeepAwake } from 'expo-keep-awake';
import { useQueryLayar } from '@/lib/cache/kait';
import { adalahNetworkError, hapusBerkasCache, kioskApi } from '@/lib/api';
import { bacaPosisi, izinLokasiDiberikan, mintaIzinLokasi } from '@/lib/lokasi';
import { invokeShell } from '@/lib/shell';
import { ambilFoto } from '@/lib/kamera';
import { PratinjauKamera } from '@/components/kamera/PratinjauKamera';
import { Button, LayarPeta, Txt } from '@/components/kit';
import { useColors } from '@/components/theme';
import { FONTS } from '@/components/theme/teks';
import {
  AWAL,
  BATAS_DIAM_MS,
  JEDA_HASIL_MS,
  PANJANG_PIN,
  adalahTerminalMati,
  bolehKembaliSaatDiam,
  durasiTeks,
  fotoDalam,
  kurangiKiosk,
  petakanGalat,
  type AksiKiosk,
  type HasilAbsen,
  type KaryawanKiosk,
  type KeadaanKiosk,
} from './kiosk';
import { useTerminalStore, type MetaTerminal } from './useTerminalStore';
import { DialogKeluarMode } from '@/features/auth/DialogKeluarMode';

const BATAS_LOKASI_KIOSK_MS = 8_000;

const jam = (d: Date) => d.toLocaleTimeString('id-ID', { hour: '2-digit', minute: '2-digit', hour12: false }).replace('.', ':');
const tanggalPanjang = (d: Date) => d.toLocaleDateString('id-ID', { weekday: 'long', day: 'numeric', month: 'long', year: 'numeric' });
const jamIso = (iso: string | null | undefined) => {
  const t = iso ? Date.parse(iso) : NaN;
  return Number.isFinite(t) ? jam(new Date(t)) : '';
};

function useJamServer(): Date {
  const selisih = useTerminalStore((s) => s.selisihJamMs);
  const [kini, setKini] = useState(() => Date.now());
  useEffect(() => {
    const t = setInterval(() => setKini(Date.now()), 10_000);
    return () => clearInterval(t);
  }, []);
  return new Date(kini + selisih);
}

function Kartu({ children, testID }: { children: React.ReactNode; testID?: string }) {
  return (
    <View testID={testID} className="bg-background-0 rounded-2xl border border-outline-200" style={{ padding: 24, gap: 14, width: '100%', maxWidth: 560, alignSelf: 'center' }}>
      {children}
    </View>
  );
}

function TeksBesar({ children, testID, ukuran = 56 }: { children: React.ReactNode; testID?: string; ukuran?: number }) {
  const w = useColors();
  return (
    <Txt testID={testID} style={{ fontSize: ukuran, lineHeight: ukuran * 1.15, fontFamily: FONTS.displayExtraBold, color: w.text, textAlign: 'center' }}>
      {children}
    </Txt>
  );
}

function Siaga({ meta, terkunci, onMulai }: { meta: MetaTerminal; terkunci: string | null; onMulai: () => void }) {
  const kini = useJamServer();
  const w = useColors();
  return (
    <Kartu testID="kiosk-siaga">
      <TeksBesar testID="kiosk-jam" ukuran={72}>
        {jam(kini)}
      </TeksBesar>
      <Txt v="badan" style={{ textAlign: 'center' }} testID="kiosk-tanggal">
        {tanggalPanjang(kini)}
      </Txt>
      {terkunci ? (
        <View style={{ backgroundColor: w.warnBg, borderColor: w.warnBorder, borderWidth: 1, borderRadius: 12, padding: 12 }} testID="kiosk-terkunci">
          <Txt style={{ color: w.warnText }}>{terkunci}</Txt>
        </View>
      ) : null}
      <Button label="Absen Masuk / Pulang" size="lg" onPress={onMulai} disabled={Boolean(terkunci)} testID="kiosk-mulai" />
      <Txt v="sekunder" style={{ textAlign: 'center' }}>
        {'Lupa PIN? Minta admin toko mengaturnya di Manajemen Shift.'}
        {meta.photoRequired ? '\nFoto wajah diambil sebagai bukti kehadiran dan disimpan 90 hari.' : ''}
      </Txt>
    </Kartu>
  );
}

function Kode({ s, kirim }: { s: Extract<KeadaanKiosk, { tahap: 'kode' }>; kirim: (a: AksiKiosk) => void }) {
  const w = useColors();
  const ref = useRef<TextInput>(null);
  useEffect(() => {
    const t = setTimeout(() => ref.current?.focus(), 50);
    return () => clearTimeout(t);
  }, []);
  return (
    <Kartu testID="kiosk-kode">
      <Txt v="judulBagian">Kode karyawan</Txt>
      <Txt v="sekunder">Ketik kode/username Anda di toko ini.</Txt>
      <TextInput
        ref={ref}
        testID="kiosk-isian-kode"
        accessibilityLabel="Kode karyawan"
        value={s.kode}
        onChangeText={(t) => kirim({ type: 'KODE', kode: t })}
        onSubmitEditing={() => kirim({ type: 'IDENTIFIKASI' })}
        autoCapitalize="none"
        autoCorrect={false}
        autoComplete="off"
        placeholder="mis. budi"
        placeholderTextColor={w.textFaint}
        editable={!s.memuat}
        readOnly={s.memuat}
        style={{ fontSize: 28, fontFamily: FONTS.bodySemiBold, color: w.text, borderWidth: 1, borderColor: s.galat ? w.error : w.border, borderRadius: 14, paddingHorizontal: 16, paddingVertical: 14, backgroundColor: w.surface, outlineStyle: 'none' } as any}
      />
      {s.galat ? (
        <Txt v="sekunder" className="text-error-600" role="alert" testID="kiosk-galat-kode">
          {s.galat}
        </Txt>
      ) : null}
      <View style={{ flexDirection: 'row', gap: 12 }}>
        <View style={{ flex: 1 }}>
          <Button label="Batal" variant="secondary" onPress={() => kirim({ type: 'BATAL' })} testID="kiosk-batal" />
        </View>
        <View style={{ flex: 1 }}>
          <Button label="Lanjut" onPress={() => kirim({ type: 'IDENTIFIKASI' })} loading={s.memuat} disabled={!s.kode.trim()} testID="kiosk-lanjut" />
        </View>
      </View>
    </Kartu>
  );
}

function Tombol({ label, teks, onPress, testID }: { label: string; teks: string; onPress?: () => void; testID?: string }) {
  const w = useColors();
  if (!onPress) return <View style={{ flex: 1, height: 64 }} />;
  return (
    <Pressable
      role="button"
      accessibilityLabel={label}
      testID={testID}
      onPress={onPress}
      style={({ pressed }) => ({ flex: 1, height: 64, borderRadius: 16, alignItems: 'center', justifyContent: 'center', backgroundColor: pressed ? w.surfaceAlt : w.surface, borderWidth: 1, borderColor: w.border })}
    >
      <Txt style={{ fontSize: 26, fontFamily: FONTS.bodySemiBold, color: w.text }}>{teks}</Txt>
    </Pressable>
  );
}

function Pin({ s, kirim }: { s: Extract<KeadaanKiosk, { tahap: 'pin' }>; kirim: (a: AksiKiosk) => void }) {
  const w = useColors();
  const k = s.karyawan;
  const masuk = k.next === 'IN';
  const sejak = jamIso(k.sejak);
  useEffect(() => {
    // A physical keyboard types the PIN too.
    if (typeof window === 'undefined' || !k.pinAktif) return;
    const tekan = (e: KeyboardEvent) => {
      if (/^[0-9]$/.test(e.key)) kirim({ type: 'PIN_DIGIT', digit: e.key });
      else if (e.key === 'Backspace') kirim({ type: 'PIN_HAPUS' });
      else if (e.key === 'Escape') kirim({ type: 'BATAL' });
    };
    window.addEventListener('keydown', tekan);
    return () => window.removeEventListener('keydown', tekan);
  }, [k.pinAktif, kirim]);
  return (
    <Kartu testID="kiosk-pin">
      <View style={{ alignItems: 'center', gap: 4 }}>
        <Txt v="judulBagian" testID="kiosk-nama">
          {k.nama}
        </Txt>
        <Txt v="sekunder">{k.jabatan || 'Karyawan'}</Txt>
        <View style={{ marginTop: 6, paddingHorizontal: 12, paddingVertical: 4, borderRadius: 999, backgroundColor: masuk ? w.okBg : w.warnBg }}>
          <Txt style={{ color: masuk ? w.okText : w.warnText, fontFamily: FONTS.bodySemiBold }} testID="kiosk-arah">
            {(masuk ? 'Absen MASUK' : 'Absen PULANG') + (!masuk && sejak ? ` · masuk ${sejak}` : '')}
          </Txt>
        </View>
      </View>
      {k.lupaPulang ? (
        <Txt v="sekunder" style={{ color: w.warnText }}>
          Absen pulang sebelumnya tidak tercatat. Sesi itu akan ditutup otomatis — minta admin mengoreksi jam pulangnya.
        </Txt>
      ) : null}
      {k.pinAktif ? (
        <>
          <View style={{ flexDirection: 'row', justifyContent: 'center', gap: 14 }} accessibilityLabel={`PIN terisi ${s.pin.length} dari 6 digit`} testID="kiosk-titik">
            {Array.from({ length: PANJANG_PIN }, (_, i) => (
              <View key={i} style={{ width: 18, height: 18, borderRadius: 9, borderWidth: 2, borderColor: w.brand, backgroundColor: i < s.pin.length ? w.brand : 'transparent' }} />
            ))}
          </View>
          {s.galat ? (
            <Txt v="sekunder" className="text-error-600" style={{ textAlign: 'center' }} role="alert" testID="kiosk-galat-pin">
              {s.galat}
            </Txt>
          ) : null}
          <View style={{ gap: 10 }}>
            {[['1', '2', '3'], ['4', '5', '6'], ['7', '8', '9'], ['', '0', 'x']].map((baris, i) => (
              <View key={i} style={{ flexDirection: 'row', gap: 10 }}>
                {baris.map((d, j) =>
                  d === '' ? (
                    <Tombol key={j} label="" teks="" />
                  ) : d === 'x' ? (
                    <Tombol key={j} label="Hapus digit" teks="⌫" onPress={() => kirim({ type: 'PIN_HAPUS' })} testID="kiosk-hapus" />
                  ) : (
                    <Tombol key={j} label={`Angka ${d}`} teks={d} onPress={() => kirim({ type: 'PIN_DIGIT', digit: d })} testID={`kiosk-angka-${d}`} />
                  ),
                )}
              </View>
            ))}
          </View>
          <Button label="Batal" variant="secondary" onPress={() => kirim({ type: 'BATAL' })} testID="kiosk-batal" />
        </>
      ) : (
        <>
          <Txt v="badan" testID="kiosk-tanpa-pin">
            PIN absensi Anda belum diatur. Minta pemilik/admin toko mengaturnya di Manajemen Shift → PIN Karyawan.
          </Txt>
          <Button label="Kembali" variant="secondary" onPress={() => kirim({ type: 'BATAL' })} testID="kiosk-batal" />
        </>
      )}
    </Kartu>
  );
}

type IzinKamera = ReturnType<typeof useCameraPermissions>;

// The permission is the screen's: its request (asked on mount) may be answered after this stage opened, and a
// second reading of its own would miss that grant and stay on "Izin kamera diperlukan".
function Foto({ karyawan, kirim, izin, mintaIzin }: { karyawan: KaryawanKiosk; kirim: (a: AksiKiosk) => void; izin: IzinKamera[0]; mintaIzin: IzinKamera[1] }) {
  const kamera = useRef<CameraView>(null);
  const wadah = useRef<View>(null);
  const [siap, setSiap] = useState(false);
  const [hitung, setHitung] = useState<number | null>(null);
  useEffect(() => {
    if (!siap) return;
    let batal = false;
    let n = 3;
    setHitung(n);
    const t = setInterval(() => {
      n -= 1;
      if (n > 0) {
        setHitung(n);
        return;
      }
      clearInterval(t);
      setHitung(null);
      void (async () => {
        try {
          const f = await ambilFoto(kamera.current, wadah.current, 0.5);
          if (batal) return;
          if (f?.uri) kirim({ type: 'FOTO_OK', uri: await perkecil(f.uri) });
          else kirim({ type: 'FOTO_GAGAL', pesan: 'Kamera tidak menghasilkan foto. Coba lagi.' });
        } catch {
          if (!batal) kirim({ type: 'FOTO_GAGAL', pesan: 'Kamera gagal mengambil foto. Coba lagi.' });
        }
      })();
    }, 1_000);
    return () => {
      batal = true;
      clearInterval(t);
    };
  }, [siap, kirim]);
  if (!izin?.granted) {
    const permanen = izin != null && !izin.canAskAgain;
    return (
      <Kartu testID="kiosk-foto-izin">
        <Txt v="judulBagian">Izin kamera diperlukan</Txt>
        <Txt v="badan">
          {permanen
            ? 'Izin kamera ditolak permanen. Buka Pengaturan Android → Aplikasi → Kovra PoS → Izin → Kamera, atau minta pemilik mematikan foto wajib untuk terminal ini.'
            : 'Terminal ini mewajibkan foto wajah sebagai bukti kehadiran.'}
        </Txt>
        {!permanen ? <Button label="Izinkan kamera" onPress={() => void mintaIzin()} testID="kiosk-izin-kamera" /> : null}
        <Button label="Batal" variant="secondary" onPress={() => kirim({ type: 'BATAL' })} testID="kiosk-batal" />
      </Kartu>
    );
  }
  return (
    <Kartu testID="kiosk-foto">
      <Txt v="judulBagian" style={{ textAlign: 'center' }}>{`Lihat ke kamera, ${karyawan.nama}`}</Txt>
      <View ref={wadah} style={{ width: '100%', maxHeight: 520, aspectRatio: 3 / 4, alignSelf: 'center', borderRadius: 16, overflow: 'hidden', backgroundColor: '#000000' }}>
        <PratinjauKamera>
          <CameraView ref={kamera} style={{ flex: 1 }} facing="front" onCameraReady={() => setSiap(true)} />
        </PratinjauKamera>
        {hitung != null ? (
          <View style={{ position: 'absolute', top: 0, left: 0, right: 0, bottom: 0, alignItems: 'center', justifyContent: 'center' }} pointerEvents="none">
            <Txt testID="kiosk-hitung" style={{ fontSize: 96, lineHeight: 110, fontFamily: FONTS.displayExtraBold, color: '#FFFFFF' }}>
              {hitung}
            </Txt>
          </View>
        ) : null}
      </View>
      <Button label="Batal" variant="secondary" onPress={() => kirim({ type: 'BATAL' })} testID="kiosk-batal" />
    </Kartu>
  );
}

/** At most 720 px high as a JPEG blob, so a camera's full frame never goes over the wire. */
async function perkecil(uri: string): Promise<string> {
  if (typeof document === 'undefined') return uri;
  try {
    const img = new Image();
    img.src = uri;
    await img.decode();
    const skala = Math.min(1, 720 / (img.naturalHeight || 720));
    const c = document.createElement('canvas');
    c.width = Math.round(img.naturalWidth * skala);
    c.height = Math.round(img.naturalHeight * skala);
    c.getContext('2d')?.drawImage(img, 0, 0, c.width, c.height);
    const blob = await new Promise<Blob | null>((r) => c.toBlob(r, 'image/jpeg', 0.5));
    if (!blob) return uri;
    hapusBerkasCache(uri);
    return URL.createObjectURL(blob);
  } catch {
    return uri;
  }
}

function Hasil({ hasil, kirim }: { hasil: HasilAbsen; kirim: (a: AksiKiosk) => void }) {
  const w = useColors();
  const masuk = hasil.arah === 'IN';
  const durasi = !masuk ? durasiTeks(hasil.masuk, hasil.waktu) : null;
  return (
    <Kartu testID="kiosk-hasil">
      <TeksBesar testID="kiosk-hasil-jam" ukuran={48}>
        {`${masuk ? 'MASUK' : 'PULANG'} ${jamIso(hasil.waktu)}`}
      </TeksBesar>
      <Txt v="judulBagian" style={{ textAlign: 'center', color: masuk ? w.okText : w.text }} testID="kiosk-hasil-salam">
        {masuk ? `Selamat bekerja, ${hasil.nama}` : `Terima kasih, ${hasil.nama}`}
      </Txt>
      {durasi ? (
        <Txt v="badan" style={{ textAlign: 'center' }} testID="kiosk-durasi">{`Durasi kerja ${durasi}`}</Txt>
      ) : null}
      {hasil.sesiLupaDitutup ? (
        <Txt v="sekunder" style={{ textAlign: 'center' }}>
          Sesi sebelumnya yang lupa ditutup sudah ditutup otomatis.
        </Txt>
      ) : null}
      <Button label="Selesai" onPress={() => kirim({ type: 'BATAL' })} testID="kiosk-selesai" />
    </Kartu>
  );
}

function DialogKeluar({ visible, onClose }: { visible: boolean; onClose: () => void }) {
  const lepas = useTerminalStore((s) => s.lepas);
  return (
    <DialogKeluarMode
      visible={visible}
      onClose={onClose}
      judul="Keluar dari Mode Absensi"
      petunjuk="Hanya pemilik/admin toko. Terminal ini akan dicabut; untuk memakainya lagi terbitkan kode baru. Akun yang masuk dengan Google: cabut terminal dari Manajemen Shift."
      keluar={kioskApi.exit}
      lepas={lepas}
      sudahDicabut={adalahTerminalMati}
      pesanGagal={(e) => petakanGalat(e).pesan}
      testID="kiosk-dialog-keluar"
      idNama="keluar-nama"
      idSandi="keluar-sandi"
      idGalat="keluar-galat"
      idKirim="keluar-kirim"
    />
  );
}

function Dicabut() {
  const tutup = useTerminalStore((s) => s.tutupInfoDicabut);
  return (
    <View className="flex-1 bg-background-50" style={{ justifyContent: 'center', padding: 24 }}>
      <Kartu testID="kiosk-dicabut">
        <Txt v="judulBagian">Terminal ini sudah dicabut</Txt>
        <Txt v="badan">Pemilik toko mencabut atau memindahkan terminal absensi ini. Riwayat absensi tetap tersimpan. Perangkat kembali ke layar masuk biasa.</Txt>
        <Button label="Kembali ke layar masuk" onPress={tutup} testID="kiosk-kembali-masuk" />
      </Kartu>
    </View>
  );
}

/** The screen stays on while the kiosk shows; in the desktop shell the session's idle is held too. */
function JagaLayar() {
  useKeepAwake();
  useEffect(() => {
    const invoke = invokeShell();
    void invoke?.('display_mode', { keepAwake: true }).catch(() => {});
    return () => {
      void invoke?.('display_mode', { keepAwake: false }).catch(() => {});
    };
  }, []);
  return null;
}

export function LayarKiosk() {
  const meta = useTerminalStore((s) => s.meta);
  const dicabut = useTerminalStore((s) => s.dicabut);
  if (dicabut) return <Dicabut />;
  if (!meta) return null;
  return <Kiosk meta={meta} />;
}

function Kiosk({ meta }: { meta: MetaTerminal }) {
  const w = useColors();
  const segarkanStatus = useTerminalStore((s) => s.segarkanStatus);
  const tandaiDicabut = useTerminalStore((s) => s.tandaiDicabut);
  const [s, kirim] = useReducer(kurangiKiosk, AWAL);
  const [keluar, setKeluar] = useState(false);
  const status = useQueryLayar({
    queryKey: ['kiosk-status', meta.terminalId],
    queryFn: () => segarkanStatus(),
    staleTime: 30_000,
    refetchInterval: 300_000,
    retry: false,
  });
  const offline = status.isError && adalahNetworkError(status.error);
  const terkunci = status.data?.storeLockedMessage ?? null;
  const [izinKamera, mintaIzinKamera] = useCameraPermissions();

  // Permissions asked once on mount: the camera only when photos are required, the location unless it is off.
  useEffect(() => {
    if (meta.locationMode !== 'OFF') void mintaIzinLokasi();
  }, [meta.locationMode]);
  useEffect(() => {
    if (meta.photoRequired && izinKamera && !izinKamera.granted && izinKamera.canAskAgain) void mintaIzinKamera();
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [meta.photoRequired, izinKamera?.granted]);

  const gagal = useCallback(
    async (e: unknown): Promise<{ kode?: string; pesan: string } | null> => {
      if (adalahTerminalMati(e)) {
        await tandaiDicabut();
        return null;
      }
      return petakanGalat(e);
    },
    [tandaiDicabut],
  );

  // 1. Identify.
  const memuat = s.tahap === 'kode' && s.memuat;
  const kodeDikirim = s.tahap === 'kode' ? s.kode.trim() : '';
  useEffect(() => {
    if (!memuat) return;
    let batal = false;
    kioskApi
      .identify(kodeDikirim)
      .then((j: any) => {
        if (!batal) kirim({ type: 'IDENTIFIKASI_OK', karyawan: j as KaryawanKiosk });
      })
      .catch(async (e) => {
        const g = await gagal(e);
        if (!batal && g) kirim({ type: 'IDENTIFIKASI_GAGAL', pesan: g.pesan });
      });
    return () => {
      batal = true;
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [memuat]);

  // 2. The sixth digit moves on at once.
  const pinPenuh = s.tahap === 'pin' && s.pin.length === PANJANG_PIN;
  useEffect(() => {
    if (pinPenuh) kirim({ type: 'PIN_SELESAI', perluFoto: meta.photoRequired !== false });
  }, [pinPenuh, meta.photoRequired]);

  // 4. Send.
  const mengirim = s.tahap === 'kirim' ? s : null;
  useEffect(() => {
    if (!mengirim) return;
    let batal = false;
    void (async () => {
      let posisi: { latitude: number; longitude: number } | null = null;
      if (meta.locationMode !== 'OFF' && (await izinLokasiDiberikan())) {
        posisi = await bacaPosisi('seimbang', BATAS_LOKASI_KIOSK_MS).catch(() => null);
      }
      if (batal) return;
      try {
        const j = await kioskApi.punch({
          userId: mengirim.karyawan.userId,
          pin: mengirim.pin,
          expectedNext: mengirim.karyawan.next,
          latitude: posisi?.latitude ?? null,
          longitude: posisi?.longitude ?? null,
          photoUri: mengirim.fotoUri,
        });
        if (!batal) kirim({ type: 'KIRIM_OK', hasil: j as HasilAbsen });
      } catch (e) {
        const g = await gagal(e);
        if (!batal && g) kirim({ type: 'KIRIM_GAGAL', kode: g.kode, pesan: g.pesan });
      }
    })();
    return () => {
      batal = true;
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [mengirim]);

  // 5. The result goes back to idle by itself.
  useEffect(() => {
    if (s.tahap !== 'hasil') return;
    const t = setTimeout(() => kirim({ type: 'BATAL' }), JEDA_HASIL_MS);
    return () => clearTimeout(t);
  }, [s]);

  // 6. Inactivity: touches and stage changes note the time.
  const terakhir = useRef(Date.now());
  const catat = useCallback(() => {
    terakhir.current = Date.now();
  }, []);
  useEffect(catat, [s.tahap, catat]);
  const boleh = bolehKembaliSaatDiam(s);
  useEffect(() => {
    if (!boleh) return;
    const t = setInterval(() => {
      if (Date.now() - terakhir.current > BATAS_DIAM_MS) kirim({ type: 'BATAL' });
    }, 2_000);
    return () => clearInterval(t);
  }, [boleh]);
  useEffect(() => {
    if (typeof window === 'undefined') return;
    window.addEventListener('keydown', catat, true);
    return () => window.removeEventListener('keydown', catat, true);
  }, [catat]);

  // 7. A photo no longer held releases its temporary file.
  const foto = fotoDalam(s);
  const fotoLama = useRef<string | null>(null);
  useEffect(() => {
    if (fotoLama.current && fotoLama.current !== foto && s.tahap !== 'foto') hapusBerkasCache(fotoLama.current);
    if (s.tahap !== 'foto') fotoLama.current = foto;
  }, [foto, s.tahap]);

  // Long press of three seconds on the header opens the exit dialog.
  const tahan = useRef<ReturnType<typeof setTimeout> | null>(null);
  const mulaiTahan = () => {
    catat();
    tahan.current = setTimeout(() => setKeluar(true), 3_000);
  };
  const lepasTahan = () => {
    if (tahan.current) clearTimeout(tahan.current);
    tahan.current = null;
  };

  return (
    <LayarPeta nama="Terminal absensi">
      <JagaLayar />
      <View className="flex-1 bg-background-50" onTouchStart={catat} onPointerDown={catat as any} testID="layar-kiosk">
        <Pressable
          onPressIn={mulaiTahan}
          onPressOut={lepasTahan}
          accessibilityLabel={`Terminal absensi ${meta.storeName}. Tekan lama tiga detik untuk keluar dari mode absensi.`}
          testID="kiosk-kepala"
          style={{ flexDirection: 'row', alignItems: 'center', paddingHorizontal: 20, paddingVertical: 14, backgroundColor: w.brand, gap: 12 }}
        >
          <View style={{ flex: 1 }}>
            <Txt v="judulLayarRingkas" numberOfLines={1}>
              {meta.storeName}
            </Txt>
            <Txt style={{ color: '#FFFFFF', opacity: 0.85 }} numberOfLines={1}>{`Terminal absensi · ${meta.label}`}</Txt>
          </View>
          {offline ? (
            <View style={{ backgroundColor: w.warnBg, paddingHorizontal: 10, paddingVertical: 4, borderRadius: 999 }} testID="kiosk-offline">
              <Txt style={{ color: w.warnText, fontFamily: FONTS.bodySemiBold }}>Offline</Txt>
            </View>
          ) : null}
        </Pressable>
        <ScrollView contentContainerStyle={{ flexGrow: 1, justifyContent: 'center', padding: 20 }} keyboardShouldPersistTaps="handled">
          {s.tahap === 'siaga' ? <Siaga meta={meta} terkunci={terkunci} onMulai={() => kirim({ type: 'MULAI' })} /> : null}
          {s.tahap === 'kode' ? <Kode s={s} kirim={kirim} /> : null}
          {s.tahap === 'pin' ? <Pin s={s} kirim={kirim} /> : null}
          {s.tahap === 'foto' ? <Foto karyawan={s.karyawan} kirim={kirim} izin={izinKamera} mintaIzin={mintaIzinKamera} /> : null}
          {s.tahap === 'kirim' ? (
            <Kartu testID="kiosk-kirim">
              <ActivityIndicator size="large" color={w.brand} />
              <Txt v="badan" style={{ textAlign: 'center' }}>{`Mencatat absensi ${s.karyawan.nama}…`}</Txt>
            </Kartu>
          ) : null}
          {s.tahap === 'hasil' ? <Hasil hasil={s.hasil} kirim={kirim} /> : null}
          {s.tahap === 'galat' ? (
            <Kartu testID="kiosk-galat">
              <Txt v="judulBagian" testID="kiosk-galat-judul">
                {s.judul}
              </Txt>
              <Txt v="badan" testID="kiosk-galat-pesan">
                {s.pesan}
              </Txt>
              <Button label="Kembali" onPress={() => kirim({ type: 'BATAL' })} testID="kiosk-kembali" />
            </Kartu>
          ) : null}
        </ScrollView>
      </View>
      <DialogKeluar visible={keluar} onClose={() => setKeluar(false)} />
    </LayarPeta>
  );
}
