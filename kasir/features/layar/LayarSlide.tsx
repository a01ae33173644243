// One slide of the store display, laid out in percent of its area's width so it reads the same on a phone,
// a tablet and a TV. An image is drawn only from the display's own cache (the image map of object URLs).
import { memo, useState } from 'react';
import { Image, Text, View, type LayoutChangeEvent, type TextStyle } from 'react-native';
import { formatCurrency } from '@/lib/format';
import { LEBAR_GAMBAR_SLIDE, kunciGambar, type BarangSlide, type Slide } from './logika';

type Skema = { latar: string; aksen: string; pita: string; teksPita: string };
/** Poster colour schemes by `latar`; an unknown value takes EMERALD. */
export const SKEMA_POSTER: Record<string, Skema> = {
  EMERALD: { latar: '#064E3B', aksen: '#6EE7B7', pita: '#10B981', teksPita: '#022C22' },
  MERAH: { latar: '#7F1D1D', aksen: '#FBBF24', pita: '#F59E0B', teksPita: '#450A0A' },
  KUNING: { latar: '#78350F', aksen: '#FDE047', pita: '#FACC15', teksPita: '#451A03' },
  BIRU: { latar: '#1E3A8A', aksen: '#7DD3FC', pita: '#38BDF8', teksPita: '#172554' },
  GELAP: { latar: '#111827', aksen: '#6EE7B7', pita: '#FFFFFF', teksPita: '#111827' },
};
export const skemaPoster = (latar: string | null | undefined) => SKEMA_POSTER[latar ?? ''] ?? SKEMA_POSTER.EMERALD!;

/** A size in percent of the area's width, never below 10 points. */
export const ukuran = (lebar: number, p: number) => Math.max(10, (lebar * p) / 100);

// Memoised: a poll that changes nothing on screen (a 304, the contact time moving) must not redraw the slide.
export const LayarSlide = memo(function LayarSlide({ slide, gambar }: { slide: Slide | null; gambar: Record<string, string> }) {
  const [area, setArea] = useState({ w: 1280, h: 720 });
  const u = (p: number) => ukuran(area.w, p);
  const teks = (p: number, extra: TextStyle = {}): TextStyle => ({ fontSize: u(p), lineHeight: u(p) * 1.25, color: '#FFFFFF', ...extra });
  const potret = area.h > area.w;
  const img = (src: string | null | undefined, lebar: number) => (src ? gambar[kunciGambar(src.trim(), lebar)] : undefined);
  const onLayout = (e: LayoutChangeEvent) => {
    const { width, height } = e.nativeEvent.layout;
    if (width > 0 && height > 0) setArea({ w: width, h: height });
  };
  const tunggal = (s: Slide): BarangSlide | null => (s.barang && !Array.isArray(s.barang) ? s.barang : null);

  let isi: React.ReactNode;
  if (!slide) {
    isi = (
      <View style={{ flex: 1, alignItems: 'center', justifyContent: 'center' }}>
        <Text style={teks(3, { color: 'rgba(255,255,255,0.4)' })}>Belum ada slide yang tayang</Text>
      </View>
    );
  } else if (slide.jenis === 'GAMBAR') {
    const g = img(slide.gambar, LEBAR_GAMBAR_SLIDE.poster);
    isi = (
      <View style={{ flex: 1 }}>
        {g ? <Image testID="gambar-slide" source={{ uri: g }} resizeMode="contain" style={{ flex: 1 }} /> : null}
        {slide.judul ? (
          <View style={{ position: 'absolute', left: 0, right: 0, bottom: 0, backgroundColor: 'rgba(0,0,0,0.6)', padding: u(2) }}>
            <Text style={teks(4)}>{slide.judul}</Text>
          </View>
        ) : null}
      </View>
    );
  } else if (slide.jenis === 'TEKS') {
    isi = (
      <View style={{ flex: 1, alignItems: 'center', justifyContent: 'center', padding: u(6), gap: u(2) }}>
        <Text style={teks(7, { textAlign: 'center', fontWeight: '700' })}>{slide.judul}</Text>
        {slide.isi ? <Text style={teks(3.4, { textAlign: 'center', color: 'rgba(255,255,255,0.8)' })}>{slide.isi}</Text> : null}
      </View>
    );
  } else if (slide.jenis === 'POSTER') {
    const sk = skemaPoster(slide.latar);
    const b = tunggal(slide);
    const foto = img((slide.gambar ?? '').trim() || b?.avatar, LEBAR_GAMBAR_SLIDE.produk);
    const latar = img(slide.latarGambar, LEBAR_GAMBAR_SLIDE.poster) ?? (slide.latarTemplate ? gambar[`tpl:${slide.latarTemplate}`] : undefined);
    isi = (
      <View style={{ flex: 1, backgroundColor: sk.latar, flexDirection: potret ? 'column' : 'row' }}>
        {latar ? (
          <>
            <Image source={{ uri: latar }} resizeMode="cover" style={{ position: 'absolute', top: 0, left: 0, right: 0, bottom: 0 }} />
            <View style={{ position: 'absolute', top: 0, left: 0, right: 0, bottom: 0, backgroundColor: 'rgba(0,0,0,0.5)' }} />
          </>
        ) : null}
        <View style={potret ? { height: '55%', padding: u(6) } : { width: '48%', padding: u(4) }}>
          {foto ? <Image testID="foto-poster" source={{ uri: foto }} resizeMode="contain" style={{ flex: 1 }} /> : null}
        </View>
        <View style={{ flex: 1, justifyContent: 'center', padding: u(potret ? 6 : 4), gap: u(1.5) }}>
          {slide.label ? (
            <View style={{ alignSelf: 'flex-start', backgroundColor: sk.pita, paddingHorizontal: u(1.5), paddingVertical: u(0.5), borderRadius: u(0.8) }}>
              <Text style={teks(potret ? 3.6 : 2, { color: sk.teksPita, fontWeight: '700' })}>{slide.label.toUpperCase()}</Text>
            </View>
          ) : null}
          {slide.judul ? <Text style={teks(potret ? 9 : 5.5, { fontWeight: '800' })}>{slide.judul}</Text> : null}
          {slide.subjudul ? <Text style={teks(potret ? 4.2 : 2.4, { color: 'rgba(255,255,255,0.85)' })}>{slide.subjudul}</Text> : null}
          {b ? <Text style={teks(potret ? 12 : 7, { color: sk.aksen, fontWeight: '800' })}>{formatCurrency(b.harga)}</Text> : null}
        </View>
      </View>
    );
  } else if (slide.jenis === 'PRODUK') {
    const b = tunggal(slide);
    const foto = img(b?.avatar, LEBAR_GAMBAR_SLIDE.produk);
    isi = (
      <View style={{ flex: 1, flexDirection: potret ? 'column' : 'row', alignItems: 'center', padding: u(5), gap: u(5) }}>
        {/* As tall as the area; on a portrait screen as wide as it, so the text keeps its room. */}
        <View style={[potret ? { width: '100%' } : { height: '100%' }, { aspectRatio: 1, borderRadius: u(2), overflow: 'hidden', backgroundColor: 'rgba(255,255,255,0.06)' }]}>
          {foto ? <Image testID="foto-produk" source={{ uri: foto }} resizeMode="cover" style={{ flex: 1 }} /> : null}
        </View>
        <View style={potret ? { gap: u(1), alignSelf: 'stretch' } : { flex: 1, gap: u(1) }}>
          <Text style={teks(6, { fontWeight: '700' })}>{b?.nama}</Text>
          {b ? <Text style={teks(7, { color: '#6EE7B7', fontWeight: '800' })}>{formatCurrency(b.harga)}</Text> : null}
          {slide.catatan ? <Text style={teks(3, { color: 'rgba(255,255,255,0.8)' })}>{slide.catatan}</Text> : null}
        </View>
      </View>
    );
  } else {
    const daftar = Array.isArray(slide.barang) ? slide.barang : [];
    const kolom = Math.max(1, Math.floor(slide.kolom ?? 1));
    const t = kolom === 1 ? 3.2 : kolom === 2 ? 2.6 : 2;
    isi = (
      <View style={{ flex: 1, padding: u(4), gap: u(2) }}>
        {slide.judul ? <Text style={teks(5, { fontWeight: '800' })}>{slide.judul}</Text> : null}
        <View style={{ flexDirection: 'row', flexWrap: 'wrap', columnGap: `${4}%` as never, rowGap: u(1.5) }}>
          {daftar.map((b, i) => {
            const foto = slide.tampilGambar ? img(b.avatar, LEBAR_GAMBAR_SLIDE.daftar) : undefined;
            return (
              <View key={`${b.kode ?? i}`} style={{ width: `${100 / kolom - 4}%`, flexDirection: 'row', alignItems: 'center', gap: u(1) }}>
                {slide.tampilGambar ? (
                  <View style={{ width: u(5), height: u(5), borderRadius: u(0.8), overflow: 'hidden', backgroundColor: 'rgba(255,255,255,0.06)' }}>
                    {foto ? <Image source={{ uri: foto }} style={{ flex: 1 }} /> : null}
                  </View>
                ) : null}
                <Text numberOfLines={1} style={teks(t, { flex: 1 })}>
                  {b.nama}
                </Text>
                <Text style={teks(t, { color: '#6EE7B7', fontWeight: '700' })}>{formatCurrency(b.harga)}</Text>
              </View>
            );
          })}
        </View>
      </View>
    );
  }
  return (
    <View testID={slide ? `slide-${slide.id}` : 'slide-kosong'} onLayout={onLayout} style={{ flex: 1, backgroundColor: '#000000', overflow: 'hidden' }}>
      {isi}
    </View>
  );
});
