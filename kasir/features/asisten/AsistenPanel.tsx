// The assistant panel, mounted once by the frame: a docked column on wide windows, a draggable bottom sheet on
// narrow ones. It shows the screen's greeting, the conversation with its images, links, proposals and
// "Jadikan tugas", and the input row.
import { memo, useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { ActivityIndicator, Animated, Easing, Image, PanResponder, Platform, Pressable, ScrollView, TextInput, View } from 'react-native';
import { useGlobalSearchParams, usePathname, useRouter, type Href } from 'expo-router';
import { useSafeAreaInsets } from 'react-native-safe-area-context';
import { useQuery } from '@tanstack/react-query';
import { Button, Txt, useToast } from '@/components/kit';
import { FONTS, useColors } from '@/components/theme';
import { useLayout } from '@/components/layout/useLayout';
import { LAYAR_PRA_TOKO } from '@/components/frame/tab';
import { setupGuideApi, taskApi } from '@/lib/api';
import { useAuthStore } from '@/lib/auth';
import { useOnlineStatus } from '@/lib/online';
import { periksaUlangOnline } from '@/lib/online/keadaan';
import { layarUntukHref, routeIdUntuk } from '@/lib/peta/jalur';
import { bukaTautanLuar } from '@/lib/shell/tautan';
import { useCartStore } from '@/features/keranjang/useCartStore';
import { useServiceCartStore } from '@/features/layanan/useServiceCartStore';
import { daftarPembukaAsisten } from '@/features/bantuan/asisten';
import {
  NAMA_ASISTEN,
  PESAN_OFFLINE,
  TINGGI_BILAH_TAB,
  akhirSeret,
  bersihkanTeks,
  buildPageContext,
  geometriLembar,
  judulTugasDari,
  promptCepatUntuk,
  ringkasUsulan,
  sapaanUntuk,
  sedangMelayaniKasir,
  tinggiSaatSeret,
  AMBANG_SERET,
  besokLokal,
} from './logika';
import { useAsistenStore, type PesanAsisten } from './useAsistenStore';
import { KartuUsulan } from './KartuUsulan';
import { bidangIsianUntuk, kunciIsian } from './isianUsulan';
import { TeksMarkdown } from './TeksMarkdown';
import { PilihLampiran } from './PilihLampiran';
import { TombolDikte } from './TombolDikte';
import { alamatGambar, gambarBolehDibuka } from './gambar';

export const DURASI_MUNCUL_MS = 1_800;
export const DURASI_TUTUP_MS = 1_500;
export const JEDA_FOKUS_MS = 150;
const LEBAR_RAIL = 64;
const TEKS_MEMUAT = 'Membaca panduan halaman ini…';

type Kueri = Record<string, string | string[] | undefined>;

function JadikanTugas({ pesan, routeId }: { pesan: PesanAsisten; routeId: string }) {
  const [simpan, setSimpan] = useState(false);
  const toast = useToast();
  const w = useColors();
  const jalankan = async () => {
    setSimpan(true);
    try {
      await taskApi.create({
        title: judulTugasDari(pesan.content),
        description: pesan.content.slice(0, 2000),
        dueDate: besokLokal(),
        source: 'ASISTEN',
        sourcePath: `/${routeId}`,
      });
      toast.show('Tersimpan sebagai tugas', 'success');
    } catch (e) {
      toast.show(e instanceof Error && e.message ? e.message : 'Gagal menyimpan tugas', 'error');
    } finally {
      setSimpan(false);
    }
  };
  return (
    <Pressable role="button" disabled={simpan} onPress={() => void jalankan()} style={{ alignSelf: 'flex-start', paddingVertical: 4 }}>
      <Txt v="tombolKecil" style={{ color: w.brand, fontSize: 12 }}>
        {simpan ? 'Menyimpan…' : 'Jadikan tugas'}
      </Txt>
    </Pressable>
  );
}

// The store's actions, read when used: a bubble subscribes to nothing, so a store change (a keystroke, a new
// message) runs no selector per message of a long conversation.
const tutupPanel = () => useAsistenStore.getState().tutup();

// A proposal's card in its bubble; only it follows the busy flag.
function UsulanGelembung({ p, ringkas }: { p: PesanAsisten; ringkas: NonNullable<ReturnType<typeof ringkasUsulan>> }) {
  const sedangMemuat = useAsistenStore((s) => s.sedangMemuat);
  const isian = useMemo(() => {
    const u = p.usulan;
    if (!u) return undefined;
    const bidang = bidangIsianUntuk(u);
    const boleh = kunciIsian(u);
    return { bidang, args: u.args ?? {}, onUbah: (kunci: string, nilai: string | number) => useAsistenStore.getState().ubahUsulan(p.id, kunci, nilai, boleh) };
  }, [p.usulan, p.id]);
  return (
    <KartuUsulan
      ringkas={ringkas}
      sibuk={sedangMemuat}
      onPilih={(v) => useAsistenStore.getState().pilihUsulan(p.id, v)}
      onSimpan={() => void useAsistenStore.getState().konfirmasiUsulan(p.id)}
      isian={isian}
    />
  );
}

// Memoised: a message keeps its object until it changes, so a new message draws only its own bubble.
const Gelembung = memo(function Gelembung({ p, routeId }: { p: PesanAsisten; routeId: string }) {
  const w = useColors();
  const router = useRouter();
  const milikPengguna = p.role === 'user';
  const ringkas = useMemo(() => (p.usulan ? ringkasUsulan(p.usulan) : null), [p.usulan]);
  const layarAksi = p.aksi ? layarUntukHref(p.aksi.href) : null;
  return (
    <View
      testID={milikPengguna ? 'pesan-pengguna' : 'pesan-asisten'}
      style={{
        alignSelf: milikPengguna ? 'flex-end' : 'flex-start',
        maxWidth: '88%',
        backgroundColor: milikPengguna ? w.brandSoft : w.surface,
        borderWidth: milikPengguna ? 0 : 1,
        borderColor: w.border,
        borderRadius: 14,
        padding: 10,
        gap: 6,
      }}
    >
      {p.pratinjau ? <Image source={{ uri: p.pratinjau }} style={{ width: 200, height: 140, borderRadius: 8 }} accessibilityLabel="Gambar terlampir" /> : null}
      {(p.gambar ?? []).filter((g) => gambarBolehDibuka(g.url)).map((g, i) => (
        <Pressable key={i} role="button" accessibilityLabel={g.caption || 'Grafik dari asisten'} onPress={() => void bukaTautanLuar(alamatGambar(g.url)).catch(() => {})}>
          <View style={{ width: 260, height: 160, backgroundColor: '#FFFFFF', borderRadius: 8, overflow: 'hidden' }}>
            <Image testID="gambar-asisten" source={{ uri: alamatGambar(g.url) }} resizeMode="contain" style={{ width: 260, height: 160 }} />
          </View>
        </Pressable>
      ))}
      {milikPengguna ? <Txt v="badan">{p.content}</Txt> : <TeksMarkdown teks={p.content} onNavigasi={tutupPanel} />}
      {ringkas ? <UsulanGelembung p={p} ringkas={ringkas} /> : null}
      {p.aksi ? (
        layarAksi ? (
          <Button
            label={`${p.aksi.label} →`}
            size="sm"
            variant="secondary"
            fullWidth={false}
            onPress={() => {
              router.navigate(layarAksi.route as Href);
              tutupPanel();
            }}
          />
        ) : (
          <View accessibilityLabel={`${p.aksi.label} — tersedia di dashboard`} aria-disabled style={{ opacity: 0.5, borderWidth: 1, borderColor: w.border, borderRadius: 10, padding: 8 }}>
            <Txt v="tombolKecil">{p.aksi.label}</Txt>
            <Txt v="mungil">Tersedia di dashboard</Txt>
          </View>
        )
      ) : null}
      {!milikPengguna && p.id !== 'welcome' ? <JadikanTugas pesan={p} routeId={routeId} /> : null}
    </View>
  );
});


export function AsistenPercakapan({ routeId }: { routeId: string }) {
  const pesan = useAsistenStore((s) => s.pesan);
  const sedangMemuat = useAsistenStore((s) => s.sedangMemuat);
  const gulir = useRef<ScrollView>(null);
  const w = useColors();
  useEffect(() => {
    const t = setTimeout(() => gulir.current?.scrollToEnd({ animated: true }), 50);
    return () => clearTimeout(t);
  }, [pesan.length, sedangMemuat]);
  // A long conversation is laid out and painted on its own: typing in the box below must not lay it out again.
  useEffect(() => {
    const el = gulir.current as unknown as { getScrollableNode?: () => HTMLElement | null } | null;
    const node = el?.getScrollableNode?.();
    if (node?.style) node.style.contain = 'strict';
  }, []);
  return (
    <ScrollView ref={gulir} testID="percakapan-asisten" style={{ flex: 1 }} contentContainerStyle={{ padding: 12, gap: 10 }}>
      {pesan.map((p) => (
        <Gelembung key={p.id} p={p} routeId={routeId} />
      ))}
      {sedangMemuat ? (
        <View style={{ alignSelf: 'flex-start', flexDirection: 'row', gap: 8, alignItems: 'center', borderWidth: 1, borderColor: w.border, borderRadius: 14, padding: 10 }}>
          <ActivityIndicator size="small" color={w.brand} />
          <Txt v="sekunder">{TEKS_MEMUAT}</Txt>
        </View>
      ) : null}
    </ScrollView>
  );
}

export function useOnline(): boolean {
  return useOnlineStatus().online;
}

// The question box holds its own text: a keystroke writes the store (the send, the dictation and the voice
// pipeline read it there) and re-renders nothing, and a draft changed elsewhere (sent, tidied, dictated, a question
// from the help sheet) is written into the box. With a long conversation a controlled box re-rendered the whole
// input row on every key.
function KotakDraf({ onKirim }: { onKirim: (teks?: string) => void }) {
  const w = useColors();
  const sedangMemuat = useAsistenStore((s) => s.sedangMemuat);
  const kotak = useRef<TextInput>(null);
  // The text at mounting only: later drafts are written into the box by the subscription below.
  const [awal] = useState(() => useAsistenStore.getState().draf);
  useEffect(() => {
    // Without scrolling: the sheet may still be sliding in from below the frame, and a focus that brings the box
    // into view scrolls the page under it (the sheet then settles above a page shifted out of the window).
    const t = setTimeout(() => (kotak.current as unknown as { focus: (o?: { preventScroll?: boolean }) => void } | null)?.focus({ preventScroll: true }), JEDA_FOKUS_MS);
    return () => clearTimeout(t);
  }, []);
  useEffect(() => {
    const tulis = (draf: string) => {
      const el = kotak.current as unknown as { value?: string; setNativeProps?: (p: { text: string }) => void } | null;
      if (!el) return;
      if (Platform.OS === 'web') {
        if (el.value !== draf) el.value = draf;
      } else el.setNativeProps?.({ text: draf });
    };
    tulis(useAsistenStore.getState().draf);
    return useAsistenStore.subscribe((s, lama) => {
      if (s.draf !== lama.draf) tulis(s.draf);
    });
  }, []);
  const gaya = useMemo(
    () => ({ minHeight: 66, maxHeight: 118, borderWidth: 1, borderColor: w.border, borderRadius: 12, padding: 10, color: w.text, fontFamily: FONTS.body, fontSize: 14, backgroundColor: w.bg }),
    [w.border, w.text, w.bg],
  );
  const ubah = useCallback((t: string) => useAsistenStore.getState().setDraf(t), []);
  const tekanTombol = useCallback(
    (e: unknown) => {
      const ne = (e as { nativeEvent: { key: string; shiftKey?: boolean } }).nativeEvent;
      if (ne.key !== 'Enter' || ne.shiftKey) return;
      const s = useAsistenStore.getState();
      if (s.sedangMemuat || !(/\S/.test(s.draf) || s.lampiran)) return;
      (e as { preventDefault?: () => void }).preventDefault?.();
      onKirim();
    },
    [onKirim],
  );
  return (
    <TextInput
      ref={kotak}
      testID="asisten-input"
      multiline
      editable={!sedangMemuat}
      defaultValue={awal}
      onChangeText={ubah}
      placeholder="Tulis, lampirkan gambar, atau bicara…"
      placeholderTextColor={w.textFaint}
      accessibilityLabel="Tulis pertanyaan"
      onKeyPress={tekanTombol}
      style={gaya}
    />
  );
}

export function AsistenKolomTulis({
  promptCepat,
  onKirim,
  tombolLampiran,
  tombolDikte,
}: {
  promptCepat: string[];
  onKirim: (teks?: string) => void;
  tombolLampiran?: React.ReactNode;
  tombolDikte?: React.ReactNode;
}) {
  const w = useColors();
  const online = useOnline();
  // Only what the row shows of the draft, so a keystroke re-renders the row only when one of these flips.
  const adaTeks = useAsistenStore((s) => /\S/.test(s.draf));
  const sudahRapi = useAsistenStore((s) => bersihkanTeks(s.draf) === s.draf);
  const setDraf = useAsistenStore((s) => s.setDraf);
  const sedangMemuat = useAsistenStore((s) => s.sedangMemuat);
  const lampiran = useAsistenStore((s) => s.lampiran);
  const setLampiran = useAsistenStore((s) => s.setLampiran);
  const grafik = useAsistenStore((s) => s.sertakanGrafik);
  const setGrafik = useAsistenStore((s) => s.setSertakanGrafik);
  const bisaKirim = !sedangMemuat && (adaTeks || Boolean(lampiran));
  const ikonTombol = (aktif?: boolean) => ({
    minWidth: 36,
    height: 36,
    borderRadius: 18,
    paddingHorizontal: 8,
    alignItems: 'center' as const,
    justifyContent: 'center' as const,
    backgroundColor: aktif ? w.brandSoft : w.surfaceAlt,
  });
  return (
    <View style={{ borderTopWidth: 1, borderTopColor: w.border, padding: 10, gap: 8 }}>
      {lampiran ? (
        <View style={{ flexDirection: 'row', alignItems: 'center', gap: 8 }}>
          <Image source={{ uri: lampiran.pratinjau }} style={{ width: 40, height: 40, borderRadius: 6 }} />
          <Txt v="sekunder" style={{ flex: 1 }} numberOfLines={1}>
            {lampiran.fileName || 'Gambar'}
          </Txt>
          <Button label="Hapus lampiran" size="sm" variant="ghost" fullWidth={false} onPress={() => setLampiran(null)} />
        </View>
      ) : null}
      {!online ? (
        <Pressable role="button" testID="asisten-offline" onPress={() => void periksaUlangOnline()} style={{ backgroundColor: w.warnBg, borderRadius: 8, padding: 8 }}>
          <Txt v="sekunder" style={{ color: w.warnText }}>
            {`${PESAN_OFFLINE} Memeriksa ulang otomatis — ketuk untuk memeriksa sekarang.`}
          </Txt>
        </Pressable>
      ) : null}
      {promptCepat.length ? (
        <ScrollView horizontal showsHorizontalScrollIndicator={false} contentContainerStyle={{ gap: 6 }}>
          {promptCepat.map((p) => (
            <Pressable key={p} role="button" testID="prompt-cepat" disabled={sedangMemuat} onPress={() => onKirim(p)} style={{ borderWidth: 1, borderColor: w.border, borderRadius: 999, paddingHorizontal: 10, paddingVertical: 5, opacity: sedangMemuat ? 0.5 : 1 }}>
              <Txt v="sekunder">{p}</Txt>
            </Pressable>
          ))}
        </ScrollView>
      ) : null}
      <KotakDraf onKirim={onKirim} />
      <View style={{ flexDirection: 'row', alignItems: 'center', gap: 6 }}>
        {tombolLampiran}
        <Pressable
          role="switch"
          aria-checked={grafik}
          accessibilityLabel={grafik ? 'Berhenti menyertakan grafik' : 'Sertakan grafik di jawaban'}
          onPress={() => setGrafik(!grafik)}
          style={ikonTombol(grafik)}
        >
          <Txt v="tombolKecil" style={{ color: grafik ? w.onBrand : w.text, fontSize: 12 }}>
            Grafik
          </Txt>
        </Pressable>
        <Pressable role="button" accessibilityLabel="Bersihkan teks" disabled={sudahRapi} onPress={() => setDraf(bersihkanTeks(useAsistenStore.getState().draf))} style={[ikonTombol(), { opacity: sudahRapi ? 0.4 : 1 }]}>
          <Txt v="tombolKecil" style={{ fontSize: 12 }}>
            Rapikan
          </Txt>
        </Pressable>
        {tombolDikte}
        <View style={{ flex: 1 }} />
        <Button label="Kirim" size="sm" fullWidth={false} disabled={!bisaKirim} onPress={() => onKirim()} testID="asisten-kirim" />
      </View>
    </View>
  );
}

function TubuhPanel({ dok }: { dok: boolean }) {
  const w = useColors();
  const path = usePathname();
  const params = useGlobalSearchParams() as Kueri;
  const levels = useAuthStore((s) => (s as unknown as { menuLevels?: Record<string, number> }).menuLevels) ?? {};
  const maturity = useAuthStore((s) => (s as unknown as { menuMaturity?: string | null }).menuMaturity) ?? undefined;
  const adaPercakapan = useAsistenStore((s) => s.pesan.length > 1);
  const sedangMemuat = useAsistenStore((s) => s.sedangMemuat);
  const disematkan = useAsistenStore((s) => s.disematkan);
  const reset = useAsistenStore((s) => s.reset);
  const alihSematan = useAsistenStore((s) => s.alihSematan);
  const tutupOlehPengguna = useAsistenStore((s) => s.tutupOlehPengguna);
  const kirim = useAsistenStore((s) => s.kirim);
  const panduan = useQuery({ queryKey: ['setup-guide'], queryFn: () => setupGuideApi.get() as Promise<{ steps?: { key: string; done: boolean }[] }>, staleTime: 60_000, retry: false });
  const mulai = Boolean(panduan.data?.steps?.some((s) => s.key === 'transaksi' && !s.done));
  const sapaan = useMemo(() => sapaanUntuk(path, params), [path, params]);
  const prompt = useMemo(() => promptCepatUntuk(path, params, { mulai }), [path, params, mulai]);
  const routeId = useMemo(() => routeIdUntuk(path, params), [path, params]);
  const kirimKe = useCallback(
    (teks?: string) => {
      const konteks = buildPageContext({ pathname: path, params, levels, maturity: maturity as never });
      void kirim(konteks, teks);
    },
    [path, params, levels, maturity, kirim],
  );
  const tombol = (label: string, teks: string, onPress: () => void, disabled?: boolean) => (
    <Pressable role="button" accessibilityLabel={label} disabled={disabled} onPress={onPress} style={{ paddingHorizontal: 8, paddingVertical: 6, borderRadius: 8, opacity: disabled ? 0.4 : 1 }}>
      <Txt v="tombolKecil" style={{ fontSize: 12 }}>
        {teks}
      </Txt>
    </Pressable>
  );
  return (
    <View style={{ flex: 1 }}>
      <View style={{ flexDirection: 'row', alignItems: 'center', gap: 8, paddingHorizontal: 12, paddingVertical: 8, borderBottomWidth: 1, borderBottomColor: w.border }}>
        <View style={{ width: 28, height: 28, borderRadius: 14, backgroundColor: w.brand, alignItems: 'center', justifyContent: 'center' }}>
          <Txt v="lencana" style={{ fontSize: 13 }}>
            K
          </Txt>
        </View>
        <Txt v="judulKartu" numberOfLines={1} style={{ flex: 1 }}>
          {NAMA_ASISTEN}
          <Txt v="sekunder">{` · ${sapaan.judul}`}</Txt>
        </Txt>
        {adaPercakapan ? tombol('Bersihkan percakapan', 'Bersihkan', reset, sedangMemuat) : null}
        {dok ? tombol(disematkan ? 'Lepas sematan asisten' : 'Sematkan asisten', disematkan ? 'Lepas' : 'Sematkan', alihSematan) : null}
        {tombol('Tutup asisten', '✕', tutupOlehPengguna)}
      </View>
      <Txt v="redup" aria-live="polite" numberOfLines={1} style={{ paddingHorizontal: 12, paddingTop: 6 }}>
        {sapaan.ringkas}
      </Txt>
      <AsistenPercakapan routeId={routeId} />
      <AsistenKolomTulis promptCepat={prompt} onKirim={kirimKe} tombolLampiran={<PilihLampiran disabled={sedangMemuat} />} tombolDikte={<TombolDikte disabled={sedangMemuat} />} />
    </View>
  );
}

function Lembar({ tinggiSetengah, tinggiPenuh }: { tinggiSetengah: number; tinggiPenuh: number }) {
  const w = useColors();
  const inset = useSafeAreaInsets();
  const { jendela, isWide } = useLayout();
  const terbuka = useAsistenStore((s) => s.terbuka);
  const penuh = useAsistenStore((s) => s.lembarPenuh);
  const setPenuh = useAsistenStore((s) => s.setLembarPenuh);
  const tutupOlehPengguna = useAsistenStore((s) => s.tutupOlehPengguna);
  const bawahNormal = isWide ? inset.bottom : TINGGI_BILAH_TAB + inset.bottom;
  const { bottom, maks } = geometriLembar({ tinggiWadah: jendela.tinggi, insetAtas: inset.top, bottom: bawahNormal, tinggiPapanKetik: 0 });
  const tPenuh = Math.min(tinggiPenuh, maks);
  const tSetengah = Math.min(tinggiSetengah, maks);
  const tinggi = useRef(new Animated.Value(penuh ? tPenuh : tSetengah)).current;
  const geser = useRef(new Animated.Value(jendela.tinggi)).current;
  const [tampil, setTampil] = useState(terbuka);
  const mulai = useRef(0);
  const kini = useRef(penuh ? tPenuh : tSetengah);
  useEffect(() => {
    const id = tinggi.addListener(({ value }) => (kini.current = value));
    return () => tinggi.removeListener(id);
  }, [tinggi]);
  useEffect(() => {
    Animated.timing(tinggi, { toValue: penuh ? tPenuh : tSetengah, duration: 220, useNativeDriver: false }).start();
  }, [penuh, tPenuh, tSetengah, tinggi]);
  useEffect(() => {
    if (terbuka) {
      setTampil(true);
      Animated.timing(geser, { toValue: 0, duration: DURASI_MUNCUL_MS, easing: Easing.out(Easing.cubic), useNativeDriver: false }).start();
    } else {
      Animated.timing(geser, { toValue: jendela.tinggi, duration: DURASI_TUTUP_MS, easing: Easing.inOut(Easing.cubic), useNativeDriver: false }).start(({ finished }) => {
        if (finished) setTampil(false);
      });
    }
  }, [terbuka, geser, jendela.tinggi]);
  const seret = useMemo(
    () =>
      PanResponder.create({
        onStartShouldSetPanResponder: () => false,
        onMoveShouldSetPanResponder: (_e, g) => Math.abs(g.dy) > 4,
        onPanResponderGrant: () => (mulai.current = kini.current),
        onPanResponderMove: (_e, g) => tinggi.setValue(tinggiSaatSeret(mulai.current, g.dy, tPenuh)),
        onPanResponderRelease: (_e, g) => {
          const s = useAsistenStore.getState();
          const hasil = akhirSeret({ d: -g.dy, penuh: s.lembarPenuh, tinggi: kini.current, tinggiSetengah: tSetengah });
          if (hasil === 'tutup') tutupOlehPengguna();
          else if (hasil === 'penuh' && !s.lembarPenuh) setPenuh(true);
          else if (hasil === 'setengah' && s.lembarPenuh) setPenuh(false);
          else Animated.timing(tinggi, { toValue: hasil === 'penuh' ? tPenuh : tSetengah, duration: 220, useNativeDriver: false }).start();
        },
      }),
    [tinggi, tPenuh, tSetengah, setPenuh, tutupOlehPengguna],
  );
  if (!tampil) return null;
  return (
    <Animated.View pointerEvents="box-none" style={{ position: 'absolute', left: isWide ? LEBAR_RAIL : 0, right: 0, top: 0, bottom: 0, transform: [{ translateY: geser }] }}>
      <Animated.View
        testID="asisten-lembar"
        role="dialog"
        aria-label="Asisten"
        style={{ position: 'absolute', left: 0, right: 0, bottom, height: tinggi, backgroundColor: w.bg, borderTopLeftRadius: 18, borderTopRightRadius: 18, borderWidth: 1, borderColor: w.border, overflow: 'hidden', boxShadow: '0px -6px 18px rgba(0,0,0,0.12)' } as never}
      >
        <View {...seret.panHandlers} style={{ alignItems: 'center', paddingTop: 6, paddingBottom: 2 }}>
          <Pressable role="button" accessibilityLabel={penuh ? 'Perkecil asisten jadi setengah layar' : 'Perbesar asisten jadi penuh'} onPress={() => setPenuh(!penuh)} style={{ padding: 6 }}>
            <View style={{ width: 44, height: 5, borderRadius: 3, backgroundColor: w.iconFaint }} />
          </Pressable>
        </View>
        <TubuhPanel dok={false} />
      </Animated.View>
    </Animated.View>
  );
}

/** The panel; the frame mounts it once beside the navigator. */
export function AsistenPanel() {
  const w = useColors();
  const inset = useSafeAreaInsets();
  const path = usePathname();
  const { panelAsisten } = useLayout();
  const terbuka = useAsistenStore((s) => s.terbuka);
  const load = useAsistenStore((s) => s.load);
  const tutup = useAsistenStore((s) => s.tutup);
  const setKasirSibuk = useAsistenStore((s) => s.setKasirSibuk);
  const qty = useCartStore((s) => s.items.reduce((n, l) => n + (l.qty > 0 ? l.qty : 0), 0));
  const layanan = useServiceCartStore((s) => s.items.length);
  useEffect(() => {
    void load();
  }, [load]);
  // The help sheet's "Tanya Kovra" opens the panel through this; a busy cashier gets the help's own toast.
  useEffect(() => daftarPembukaAsisten((opsi) => (useAsistenStore.getState().buka({ pertanyaan: opsi.pesan }) === 'kasir-sibuk' ? 'sibuk' : 'ok')), []);
  useEffect(() => {
    setKasirSibuk(sedangMelayaniKasir(path, qty, layanan));
  }, [path, qty, layanan, setKasirSibuk]);
  const jalurLama = useRef(path);
  useEffect(() => {
    if (jalurLama.current === path) return;
    jalurLama.current = path;
    if (!useAsistenStore.getState().disematkan) tutup();
  }, [path, tutup]);
  const nama = path.replace(/^\/+/, '').split('/')[0] ?? '';
  if (LAYAR_PRA_TOKO.includes(nama)) return null;
  if (panelAsisten.jenis === 'dok') {
    if (!terbuka) return null;
    return (
      <View
        testID="asisten-dok"
        role="complementary"
        aria-label="Asisten"
        style={{ width: panelAsisten.lebar, overflow: 'hidden', borderLeftWidth: 1, borderLeftColor: w.border, backgroundColor: w.bg, paddingTop: inset.top, paddingBottom: inset.bottom }}
      >
        <TubuhPanel dok />
      </View>
    );
  }
  return <Lembar tinggiSetengah={panelAsisten.tinggiSetengah} tinggiPenuh={panelAsisten.tinggiPenuh} />;
}

export { AMBANG_SERET };
