// The frame's keys: Ctrl+K opens the command palette, F1 and "?" the shortcut help, F2 the cashier, Alt+1…9 the
// rail's modules, and Ctrl+Space is push-to-talk. Mounted once by the cashier frame.
import { memo, useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { Pressable, ScrollView, View, type TextInput } from 'react-native';
import { useRouter, type Href } from 'expo-router';
import { useQuery } from '@tanstack/react-query';
import { AppSheet } from '@/components/ui/Sheet';
import { Txt } from '@/components/ui/Txt';
import { SearchBar } from '@/components/fields/Pilihan';
import { useColors } from '@/components/theme';
import { useAuthStore } from '@/lib/auth';
import { useAksesTanpaCs } from '@/lib/akses/konteks';
import { layarPerModul, layarTerlihat } from '@/lib/akses/registri';
import { layananApi, mejaApi } from '@/lib/api';
import { searchProducts } from '@/lib/db';
import { DAFTAR_PINTASAN } from './daftar';
import { usePaletStore, usePintasanGlobal, type PetaPintasan } from './kait';
import { labelTombolDaftar } from './kunci';
import { daftarPerintah, saringPerintah, type PerintahPalet } from './perintah';
import { barisBarang, barisLayanan, barisMeja, BATAS_BARANG } from './sumber';
import { buatTekanBicara } from './suara';
import { platformApple } from './kunci';
import { useAdaKeyboardFisik } from './fokus';

export const TUNDA_CARI_BARANG_MS = 150;

function useBuka() {
  const router = useRouter();
  return useCallback(
    (rute: string) => {
      usePaletStore.getState().setLapisan(null);
      router.navigate(rute as Href);
    },
    [router],
  );
}

export function PintasanGlobal() {
  const storeId = useAuthStore((s) => s.storeId);
  const lapisan = usePaletStore((s) => s.lapisan);
  const setLapisan = usePaletStore((s) => s.setLapisan);
  const akses = useAksesTanpaCs();
  const buka = useBuka();
  const router = useRouter();
  const terlihat = useMemo(() => new Set(layarTerlihat(akses).map((x) => x.key)), [akses]);
  const perintah = useMemo(() => daftarPerintah(akses), [akses]);
  const modul = useMemo(() => layarPerModul(akses).slice(0, 9).map((m) => m.modul.key), [akses]);
  const aktif = Boolean(storeId) && lapisan === null;

  const peta = useMemo<PetaPintasan>(() => {
    const p: Record<string, PetaPintasan[string]> = {
      'mod+k': () => setLapisan('palet'),
      f1: () => setLapisan('bantuan'),
      '?': () => setLapisan('bantuan'),
      f2: () => {
        if (!terlihat.has('kasir')) return false;
        buka('/(app)/kasir');
      },
    };
    for (let i = 1; i <= 9; i++)
      p[`alt+${i}`] = () => {
        const m = modul[i - 1];
        if (!m) return false;
        setLapisan(null);
        router.navigate({ pathname: '/(app)/module', params: { m } });
      };
    return p;
  }, [setLapisan, terlihat, buka, modul, router]);
  usePintasanGlobal(peta, aktif);
  useTekanBicara(aktif);

  if (!storeId) return null;
  return (
    <>
      <Palet terbuka={lapisan === 'palet'} perintah={perintah} terlihat={terlihat} onBuka={buka} onTutup={() => setLapisan(null)} />
      <BantuanPintasan terbuka={lapisan === 'bantuan'} onTutup={() => setLapisan(null)} />
    </>
  );
}

// Push-to-talk listens to presses and releases on the whole window; a blur ends a press, since its release
// would then go elsewhere.
function useTekanBicara(aktif: boolean) {
  useEffect(() => {
    if (!aktif || typeof window === 'undefined') return;
    const t = buatTekanBicara(undefined, platformApple());
    const turun = (e: KeyboardEvent) => {
      if (e.defaultPrevented || e.isComposing) return;
      if (t.turun(e, performance.now())) e.preventDefault();
    };
    const naik = (e: KeyboardEvent) => {
      if (t.naik(e, performance.now())) e.preventDefault();
    };
    const lepas = () => t.lepas();
    window.addEventListener('keydown', turun, true);
    window.addEventListener('keyup', naik, true);
    window.addEventListener('blur', lepas);
    return () => {
      window.removeEventListener('keydown', turun, true);
      window.removeEventListener('keyup', naik, true);
      window.removeEventListener('blur', lepas);
    };
  }, [aktif]);
}

interface PaletProps {
  terbuka: boolean;
  perintah: readonly PerintahPalet[];
  terlihat: ReadonlySet<string>;
  onBuka: (rute: string) => void;
  onTutup: () => void;
}

function placeholderPalet(t: ReadonlySet<string>): string {
  let s = 'Cari menu, aksi';
  if (t.has('kasir') || t.has('products')) s += ', barang';
  if (t.has('layanan')) s += ', layanan';
  if (t.has('meja')) s += ', meja';
  return `${s}…`;
}

/** Products of the local catalogue for the query, searched once typing has rested; a later search wins. */
function useBarangPalet(kueri: string, aktif: boolean, keKasir: boolean) {
  const [baris, setBaris] = useState<PerintahPalet[]>([]);
  const nomor = useRef(0);
  useEffect(() => {
    const n = ++nomor.current;
    const q = kueri.trim();
    if (!aktif || q.length < 2) {
      setBaris([]);
      return;
    }
    const jam = setTimeout(() => {
      searchProducts(q, null, BATAS_BARANG, 0)
        .then((r) => {
          if (n === nomor.current) setBaris(barisBarang(r, keKasir));
        })
        .catch(() => {
          if (n === nomor.current) setBaris([]);
        });
    }, TUNDA_CARI_BARANG_MS);
    return () => clearTimeout(jam);
  }, [kueri, aktif, keKasir]);
  return baris;
}

function Palet({ terbuka, perintah, terlihat, onBuka, onTutup }: PaletProps) {
  const [kueri, setKueri] = useState('');
  const [sorot, setSorot] = useState(0);
  const keyboard = useAdaKeyboardFisik();
  const input = useRef<TextInput>(null);
  const bolehLayanan = terlihat.has('layanan');
  const bolehMeja = terlihat.has('meja');
  const bolehBarang = terlihat.has('kasir') || terlihat.has('products');

  useEffect(() => {
    if (!terbuka) setKueri('');
  }, [terbuka]);

  const layanan = useQuery({
    queryKey: ['layanan-produk'],
    queryFn: () => layananApi.produk() as Promise<{ produk?: unknown[] }>,
    enabled: terbuka && bolehLayanan && kueri.trim().length >= 2,
    staleTime: 5 * 60_000,
    retry: false,
  });
  const meja = useQuery({
    queryKey: ['palet-meja'],
    queryFn: () => mejaApi.papan() as Promise<unknown>,
    enabled: terbuka && bolehMeja && kueri.trim().length >= 1,
    staleTime: 15_000,
    retry: false,
  });
  const barang = useBarangPalet(kueri, terbuka && bolehBarang, terlihat.has('kasir'));

  const baris = useMemo(() => {
    const q = kueri.trim();
    const hasil: PerintahPalet[] = saringPerintah(perintah, kueri, q ? 8 : 12);
    if (bolehLayanan && !layanan.isError) hasil.push(...barisLayanan((layanan.data?.produk ?? null) as never, kueri));
    if (bolehMeja && !meja.isError && meja.data && typeof meja.data === 'object') hasil.push(...barisMeja(meja.data as never, kueri));
    if (bolehBarang) hasil.push(...barang);
    return hasil;
  }, [kueri, perintah, bolehLayanan, layanan.data, layanan.isError, bolehMeja, meja.data, meja.isError, bolehBarang, barang]);

  useEffect(() => setSorot(0), [kueri, terbuka]);
  const ref = useRef({ baris, sorot });
  ref.current = { baris, sorot };
  const peta = useMemo<PetaPintasan>(
    () => ({
      arrowdown: () => setSorot((s) => (s + 1) % Math.max(1, ref.current.baris.length)),
      arrowup: () => setSorot((s) => (s - 1 + Math.max(1, ref.current.baris.length)) % Math.max(1, ref.current.baris.length)),
      enter: () => {
        const r = ref.current.baris[ref.current.sorot];
        if (r) onBuka(r.rute);
      },
      // Already open: the palette's own key does nothing more.
      'mod+k': () => {},
    }),
    [onBuka],
  );
  usePintasanGlobal(peta, terbuka, { lapisan: true });

  return (
    <AppSheet visible={terbuka} onClose={onTutup} title="Palet perintah" scroll={false} maxHeight="70%" testID="palet">
      <SearchBar value={kueri} onChangeText={setKueri} placeholder={placeholderPalet(terlihat)} padded={false} autoFocus inputRef={input} testID="palet-cari" />
      <DaftarHasil baris={baris} sorot={sorot} onSorot={setSorot} onBuka={onBuka} />
      {keyboard ? (
        <Txt v="mungil" className="text-center" style={{ paddingTop: 10 }}>
          ↑↓ pilih · Enter buka · Esc tutup · F1 daftar pintasan
        </Txt>
      ) : null}
    </AppSheet>
  );
}

const DaftarHasil = memo(function DaftarHasil({
  baris,
  sorot,
  onSorot,
  onBuka,
}: {
  baris: readonly PerintahPalet[];
  sorot: number;
  onSorot: (i: number) => void;
  onBuka: (rute: string) => void;
}) {
  const gulir = useRef<ScrollView>(null);
  const w = useColors();
  useEffect(() => {
    const doc = (globalThis as { document?: Document }).document;
    doc?.querySelector(`[data-testid="palet-baris-${sorot}"]`)?.scrollIntoView?.({ block: 'nearest' });
  }, [sorot, baris]);
  if (!baris.length)
    return (
      <Txt v="sekunder" className="text-center" style={{ paddingVertical: 24 }} testID="palet-kosong">
        Tidak ada yang cocok
      </Txt>
    );
  return (
    <ScrollView ref={gulir} style={{ flexShrink: 1, marginTop: 10 }} keyboardShouldPersistTaps="handled" testID="palet-hasil">
      {baris.map((b, i) => (
        <Pressable
          key={b.kunci}
          testID={`palet-baris-${i}`}
          role="option"
          aria-selected={i === sorot}
          accessibilityLabel={b.petunjuk ? `${b.label}, ${b.petunjuk}` : b.label}
          onHoverIn={() => onSorot(i)}
          onPress={() => onBuka(b.rute)}
          focusable={false}
          style={{
            flexDirection: 'row',
            alignItems: 'center',
            gap: 12,
            paddingHorizontal: 12,
            paddingVertical: 9,
            borderRadius: 12,
            backgroundColor: i === sorot ? w.brandSoft : 'transparent',
          }}
        >
          <View style={{ flex: 1, minWidth: 0 }}>
            <Txt v="badanTegas" numberOfLines={1} testID="palet-label">
              {b.label}
            </Txt>
            {b.petunjuk ? (
              <Txt v="redup" numberOfLines={1} testID="palet-petunjuk">
                {b.petunjuk}
              </Txt>
            ) : null}
          </View>
          <Txt v="labelMungil">{b.kelompok}</Txt>
        </Pressable>
      ))}
    </ScrollView>
  );
});

function BantuanPintasan({ terbuka, onTutup }: { terbuka: boolean; onTutup: () => void }) {
  const peta = useMemo<PetaPintasan>(() => ({ esc: onTutup, enter: onTutup, f1: onTutup, '?': onTutup }), [onTutup]);
  usePintasanGlobal(peta, terbuka, { lapisan: true });
  return (
    <AppSheet visible={terbuka} onClose={onTutup} title="Pintasan keyboard" subtitle="Esc tutup" testID="bantuan-pintasan">
      {DAFTAR_PINTASAN.map((bagian) => (
        <View key={bagian.judul} style={{ marginBottom: 14 }}>
          <Txt v="labelBagian" style={{ marginBottom: 6 }}>
            {bagian.judul}
          </Txt>
          {bagian.baris.map((b) => (
            <View key={`${bagian.judul}:${b.tombol}`} style={{ flexDirection: 'row', gap: 12, paddingVertical: 4 }}>
              <Txt v="kode" style={{ width: 176 }}>
                {labelTombolDaftar(b.tombol, false)}
              </Txt>
              <Txt v="badan" style={{ flex: 1 }}>
                {b.arti}
              </Txt>
            </View>
          ))}
        </View>
      ))}
    </AppSheet>
  );
}
