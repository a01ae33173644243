// The camera scanner: full screen, open between scans. Without the browser's barcode detector (WebKitGTK has
// none) the camera module decodes through zxing-wasm, whose engine is shipped with the pages.
import { useEffect, useRef, useState } from 'react';
import { Modal, Pressable, View } from 'react-native';
import { CameraView, useCameraPermissions, type BarcodeType } from 'expo-camera';
import { Button, Txt } from '@/components/kit';
import { PratinjauKamera } from '@/components/kamera/PratinjauKamera';
import { IkonTutup } from '@/components/ikon';
import { IkonSenter, IkonSenterNyala } from './ikon';
import { buatPenyaringPindai, type UmpanPindai } from './logika';
import { pasangMesinPindai } from './mesinPindai';

export const JENIS_BARCODE: BarcodeType[] = ['ean13', 'ean8', 'upc_a', 'upc_e', 'code39', 'code128', 'itf14', 'qr'];
const GAYA_KAMERA = { position: 'absolute', top: 0, left: 0, right: 0, bottom: 0 } as const;
const WARNA_NADA = { ok: '#10B981', warn: '#F59E0B', error: '#EF4444' } as const;

function TombolBundar({ label, onPress, children, testID }: { label: string; onPress: () => void; children: React.ReactNode; testID?: string }) {
  return (
    <Pressable
      testID={testID}
      role="button"
      accessibilityLabel={label}
      onPress={onPress}
      style={({ pressed }) => ({
        width: 44,
        height: 44,
        borderRadius: 22,
        alignItems: 'center',
        justifyContent: 'center',
        backgroundColor: `rgba(15, 23, 42, ${pressed ? 0.75 : 0.55})`,
      })}
    >
      {children}
    </Pressable>
  );
}

export function BarcodeScanner({
  visible,
  onClose,
  onKode,
  umpan,
}: {
  visible: boolean;
  onClose: () => void;
  /** A code read (trimmed, not a repeat within 1,500 ms). */
  onKode: (kode: string) => void;
  umpan: UmpanPindai | null;
}) {
  const [izin, mintaIzin] = useCameraPermissions();
  const [senter, setSenter] = useState(false);
  const saring = useRef(buatPenyaringPindai());
  const panggil = useRef(onKode);
  panggil.current = onKode;
  useEffect(() => {
    if (!visible) return;
    void pasangMesinPindai().catch(() => {});
    saring.current = buatPenyaringPindai();
    setSenter(false);
    if (izin && !izin.granted && izin.canAskAgain) void mintaIzin();
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [visible, izin?.granted]);
  if (!visible) return null;
  const warna = umpan ? WARNA_NADA[umpan.nada] : '#FFFFFF';
  return (
    <Modal visible transparent={false} animationType="fade" onRequestClose={onClose}>
      <View testID="pemindai" style={{ flex: 1, backgroundColor: '#000000' }} role="dialog" aria-label="Pindai barcode barang">
        {izin?.granted ? (
          <PratinjauKamera style={GAYA_KAMERA}>
            <CameraView
              style={{ flex: 1 }}
              facing="back"
              enableTorch={senter}
              barcodeScannerSettings={{ barcodeTypes: JENIS_BARCODE }}
              onBarcodeScanned={(r) => {
                const kode = saring.current(r.data ?? '');
                if (kode) panggil.current(kode);
              }}
            />
          </PratinjauKamera>
        ) : null}
        <View style={{ flexDirection: 'row', justifyContent: 'space-between', padding: 16 }}>
          <TombolBundar testID="tutup-pemindai" label="Tutup pemindai barcode" onPress={onClose}>
            <IkonTutup size={22} color="#FFFFFF" />
          </TombolBundar>
          {izin?.granted ? (
            <TombolBundar label={senter ? 'Matikan senter' : 'Nyalakan senter'} onPress={() => setSenter((s) => !s)}>
              {senter ? <IkonSenterNyala size={22} color="#FDE68A" /> : <IkonSenter size={22} color="#FFFFFF" />}
            </TombolBundar>
          ) : null}
        </View>
        {izin?.granted ? (
          <View style={{ flex: 1, alignItems: 'center', justifyContent: 'center', paddingHorizontal: 24 }} pointerEvents="none">
            <View testID="bingkai-pindai" style={{ width: '100%', maxWidth: 320, height: 190, borderRadius: 20, borderWidth: 3, borderColor: warna }} />
            <Txt v="sekunder" style={{ color: '#FFFFFF', marginTop: 16, textAlign: 'center' }}>
              Arahkan ke barcode barang
            </Txt>
            <View
              style={{ marginTop: 14, maxWidth: 420, paddingHorizontal: 14, paddingVertical: 10, borderRadius: 12, backgroundColor: 'rgba(15, 23, 42, 0.7)', borderWidth: umpan ? 1 : 0, borderColor: warna }}
            >
              <Txt testID="umpan-pindai" v="badanTegas" role="status" style={{ color: umpan ? warna : '#E2E8F0', textAlign: 'center' }}>
                {umpan ? umpan.pesan : 'Pemindai tetap terbuka — pindai barang berikutnya, lalu ketuk ✕ bila selesai.'}
              </Txt>
            </View>
          </View>
        ) : (
          <View style={{ flex: 1, alignItems: 'center', justifyContent: 'center', padding: 32, gap: 12 }}>
            {izin && !izin.canAskAgain ? (
              <Txt v="badanTegas" style={{ color: '#FFFFFF', textAlign: 'center' }}>
                Izin kamera ditolak. Aktifkan lewat Setelan → Aplikasi → Kovra PoS → Izin.
              </Txt>
            ) : (
              <>
                <Txt v="judulBagian" style={{ color: '#FFFFFF', textAlign: 'center' }}>
                  Izin kamera diperlukan
                </Txt>
                <Txt v="sekunder" style={{ color: '#CBD5E1', textAlign: 'center', maxWidth: 360 }}>
                  Pemindai barcode memakai kamera belakang untuk membaca label barang.
                </Txt>
                <View style={{ marginTop: 8 }}>
                  <Button label="Izinkan Kamera" onPress={() => void mintaIzin()} fullWidth={false} />
                </View>
              </>
            )}
          </View>
        )}
      </View>
    </Modal>
  );
}
