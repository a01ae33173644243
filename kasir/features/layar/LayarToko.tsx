// The store display: the store's slides in a loop, dark outside opening hours when asked, the server's refusal
// alone while it refuses, and a hidden exit in the top right corner for the owner.
import { useEffect, useLayoutEffect, useMemo, useState } from 'react';
import { Pressable, Text, View, type ViewStyle } from 'react-native';
import { activateKeepAwakeAsync, deactivateKeepAwake } from 'expo-keep-awake';
import { adalahApiError, adalahNetworkError, layarApi } from '@/lib/api';
import { invokeShell } from '@/lib/shell';
import { petaGambarCache } from './cache';
import { LayarSlide } from './LayarSlide';
import { OFFLINE_TERLALU_LAMA_MS, adalahLayarMati, durasiSlideMs, gambarBerUrl, indeksAman, indeksBerikut, kebutuhanGambar, layarGelap, slideTayangKini, urlGambarSlide } from './logika';
import { usePollLayar } from './usePollLayar';
import { useLayarStore } from './useLayarStore';
import { DialogKeluarMode } from '@/features/auth/DialogKeluarMode';

const TAG_AWAKE = 'kovra-layar-toko';
const DURASI_PUDAR_MS = 700;

function useTetapNyala(nyala: boolean) {
  useEffect(() => {
    if (!nyala) return;
    void activateKeepAwakeAsync(TAG_AWAKE).catch(() => {});
    const invoke = invokeShell();
    void invoke?.('display_mode', { keepAwake: true, fullscreen: true }).catch(() => {});
    return () => {
      void Promise.resolve(deactivateKeepAwake(TAG_AWAKE)).catch(() => {});
      void invoke?.('display_mode', { keepAwake: false, fullscreen: false }).catch(() => {});
    };
  }, [nyala]);
}

// The next slide's pictures are decoded while this one shows: drawn for the first time in the fade's first
// frame, a 1600 px picture was decoded on the main thread there. The decoded images are held until the slide
// after it is prepared (by then the slide's own elements hold them).
function useSiapkanGambar(urls: string[]) {
  const kunci = urls.join('\n');
  useEffect(() => {
    if (!kunci || typeof window === 'undefined' || typeof window.Image !== 'function') return;
    const dipegang = kunci.split('\n').map((u) => {
      const img = new window.Image();
      img.decoding = 'async';
      img.src = u;
      void img.decode?.().catch(() => {});
      return img;
    });
    return () => {
      dipegang.length = 0;
    };
  }, [kunci]);
}

export function pesanGagalKeluar(e: unknown): string {
  if (adalahNetworkError(e)) return 'Perangkat tidak tersambung ke server. Keluar mode butuh koneksi.';
  if (adalahApiError(e) && (e as Error).message) return (e as Error).message;
  return 'Gagal keluar dari mode Layar Toko.';
}

function DialogKeluar({ visible, onClose }: { visible: boolean; onClose: () => void }) {
  const lepas = useLayarStore((s) => s.lepas);
  return (
    <DialogKeluarMode
      visible={visible}
      onClose={onClose}
      judul="Keluar dari Layar Toko"
      petunjuk="Hanya pemilik/admin toko. Layar ini akan dicabut; untuk memakainya lagi terbitkan kode baru dari Tools → Layar Toko. Akun yang masuk dengan Google: cabut layar dari menu itu."
      keluar={layarApi.exit}
      lepas={lepas}
      sudahDicabut={adalahLayarMati}
      pesanGagal={pesanGagalKeluar}
      idGalat="layar-keluar-galat"
    />
  );
}

export function LayarToko() {
  usePollLayar();
  const tersimpan = useLayarStore((s) => s.tersimpan);
  const tolak = useLayarStore((s) => s.tolak);
  const muatan = tersimpan?.muatan ?? null;
  const [sekarang, setSekarang] = useState(() => Date.now());
  useEffect(() => {
    const t = setInterval(() => setSekarang(Date.now()), 30_000);
    return () => clearInterval(t);
  }, []);
  // Every new contact also moves the clock, so the offline label and the show windows follow at once.
  useEffect(() => setSekarang(Date.now()), [tersimpan]);

  const [peta, setPeta] = useState<Record<string, string>>({});
  useEffect(() => {
    if (!muatan) return;
    let hidup = true;
    void petaGambarCache(
      gambarBerUrl(muatan).map((g) => g.kunci),
      kebutuhanGambar(muatan.slides).template,
    ).then((p) => hidup && setPeta(p));
    return () => {
      hidup = false;
    };
  }, [muatan]);

  const gelap = layarGelap(muatan, sekarang);
  useTetapNyala(!gelap);
  const tayang = useMemo(() => slideTayangKini(muatan?.slides, sekarang), [muatan, sekarang]);
  const [indeks, setIndeks] = useState(0);
  useEffect(() => setIndeks(0), [muatan]);
  const i = indeksAman(indeks, tayang.length);
  const slide = tayang[i] ?? null;
  useSiapkanGambar(tayang.length < 2 ? [] : urlGambarSlide(tayang[indeksBerikut(i, tayang.length)], peta));
  useEffect(() => {
    if (tayang.length < 2 || !slide) return;
    const t = setTimeout(() => setIndeks((x) => indeksBerikut(x, tayang.length)), durasiSlideMs(slide));
    return () => clearTimeout(t);
  }, [slide, tayang.length]);

  // The fade is the browser's own opacity transition, so no script runs in the fade's frames (a script-driven
  // fade set the opacity every frame). The new slide is hidden before its first paint, then faded in.
  const tanpaTransisi = muatan?.playlist?.transisi === 'NONE';
  const [tampak, setTampak] = useState(true);
  useLayoutEffect(() => {
    if (tanpaTransisi || tayang.length < 2) {
      setTampak(true);
      return;
    }
    setTampak(false);
    let f2 = 0;
    const f1 = requestAnimationFrame(() => {
      f2 = requestAnimationFrame(() => setTampak(true));
    });
    return () => {
      cancelAnimationFrame(f1);
      cancelAnimationFrame(f2);
    };
  }, [slide?.id, tanpaTransisi]);
  const gayaPudar = {
    flex: 1,
    opacity: tampak ? 1 : 0,
    transitionProperty: 'opacity',
    transitionDuration: tampak && !tanpaTransisi ? `${DURASI_PUDAR_MS}ms` : '0ms',
    transitionTimingFunction: 'ease-out',
  } as unknown as ViewStyle;

  const [keluar, setKeluar] = useState(false);
  const offline = Boolean(tersimpan) && sekarang - (tersimpan?.kontakTerakhir ?? 0) > OFFLINE_TERLALU_LAMA_MS;

  return (
    <View testID="layar-toko" style={{ flex: 1, backgroundColor: '#000000' }}>
      {gelap ? (
        <View testID="layar-gelap" accessibilityLabel="Di luar jam buka" style={{ flex: 1, backgroundColor: '#000000' }} />
      ) : tolak ? (
        <View style={{ flex: 1, alignItems: 'center', justifyContent: 'center', padding: 32 }}>
          <Text testID="layar-tolak" style={{ color: '#FFFFFF', fontSize: 22, textAlign: 'center' }}>
            {tolak}
          </Text>
        </View>
      ) : (
        <View testID="layar-pudar" style={gayaPudar}>
          <LayarSlide slide={slide} gambar={peta} />
        </View>
      )}
      {offline ? (
        <Text testID="layar-offline" style={{ position: 'absolute', right: 12, bottom: 8, color: 'rgba(255,255,255,0.5)', fontSize: 12 }}>
          offline
        </Text>
      ) : null}
      <Pressable
        testID="layar-pintu-keluar"
        accessibilityLabel="Keluar dari Layar Toko"
        delayLongPress={1500}
        onLongPress={() => setKeluar(true)}
        style={{ position: 'absolute', top: 0, right: 0, width: 80, height: 80 }}
      />
      <DialogKeluar visible={keluar} onClose={() => setKeluar(false)} />
    </View>
  );
}
