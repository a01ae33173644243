// The attach button and its sheet: gallery, camera (a file input that asks for the camera) and the clipboard.
import { useRef, useState } from 'react';
import { Platform, Pressable, View } from 'react-native';
import * as Clipboard from 'expo-clipboard';
import { AppSheet, Button, Txt, useToast } from '@/components/kit';
import { useColors } from '@/components/theme';
import { PESAN_GAGAL_BACA, PESAN_PAPAN_KLIP_KOSONG, bentukLampiran, lampiranPapanKlip } from './logika';
import { useAsistenStore } from './useAsistenStore';

function bacaBerkas(f: File): Promise<string> {
  return new Promise((ok, gagal) => {
    const r = new FileReader();
    r.onload = () => ok(String(r.result ?? ''));
    r.onerror = () => gagal(r.error ?? new Error(PESAN_GAGAL_BACA));
    r.readAsDataURL(f);
  });
}

export function PilihLampiran({ disabled }: { disabled?: boolean }) {
  const w = useColors();
  const toast = useToast();
  const setLampiran = useAsistenStore((s) => s.setLampiran);
  const [buka, setBuka] = useState(false);
  const [membaca, setMembaca] = useState(false);
  const masukan = useRef<HTMLInputElement | null>(null);
  const pakai = (isi: Parameters<typeof bentukLampiran>[0]) => {
    const h = bentukLampiran(isi);
    if (!h.ok) {
      toast.show(h.pesan, 'error');
      return;
    }
    setLampiran(h.lampiran);
    setBuka(false);
  };
  const dariBerkas = (kamera: boolean) => {
    if (Platform.OS !== 'web' || typeof document === 'undefined') return;
    const el = document.createElement('input');
    el.type = 'file';
    el.accept = 'image/*';
    if (kamera) el.setAttribute('capture', 'environment');
    el.onchange = async () => {
      const f = el.files?.[0];
      if (!f) return;
      setMembaca(true);
      try {
        const data = await bacaBerkas(f);
        pakai({ uri: f.name, mimeType: f.type, base64: data, fileName: f.name, byteLength: f.size });
      } catch (e) {
        toast.show(e instanceof Error && e.message ? e.message : PESAN_GAGAL_BACA, 'error');
      } finally {
        setMembaca(false);
      }
    };
    masukan.current = el;
    el.click();
  };
  const dariPapanKlip = async () => {
    setMembaca(true);
    try {
      const g = await Clipboard.getImageAsync({ format: 'jpeg', jpegQuality: 0.7 });
      if (!g?.data) {
        toast.show(PESAN_PAPAN_KLIP_KOSONG, 'error');
        return;
      }
      pakai(lampiranPapanKlip(g.data));
    } catch (e) {
      toast.show(e instanceof Error && e.message ? e.message : PESAN_GAGAL_BACA, 'error');
    } finally {
      setMembaca(false);
    }
  };
  const mati = disabled || membaca;
  return (
    <>
      <Pressable
        role="button"
        testID="asisten-lampiran"
        accessibilityLabel="Lampirkan gambar"
        disabled={mati}
        onPress={() => setBuka(true)}
        style={{ minWidth: 36, height: 36, borderRadius: 18, paddingHorizontal: 8, alignItems: 'center', justifyContent: 'center', backgroundColor: w.surfaceAlt, opacity: mati ? 0.4 : 1 }}
      >
        <Txt v="tombolKecil" style={{ fontSize: 12 }}>
          Gambar
        </Txt>
      </Pressable>
      <AppSheet visible={buka} onClose={() => setBuka(false)} title="Lampirkan gambar" subtitle="PNG, JPG, WEBP, atau GIF — maksimal 5 MB">
        <View style={{ gap: 8 }}>
          <Button label="Pilih dari galeri" variant="secondary" disabled={membaca} onPress={() => dariBerkas(false)} />
          <Button label="Ambil foto" variant="secondary" disabled={membaca} onPress={() => dariBerkas(true)} />
          <Button label="Tempel dari papan klip" variant="secondary" disabled={membaca} onPress={() => void dariPapanKlip()} />
        </View>
      </AppSheet>
    </>
  );
}
