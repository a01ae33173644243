// The cashier's choosers: sales unit, menu options, category.
import { useEffect, useMemo, useState } from 'react';
import { Pressable, View } from 'react-native';
import { AppSheet, Button, Chip, SearchBar, Txt, Uang } from '@/components/kit';
import { peranWeb } from '@/components/ui/aturan';
import { IkonPanahBawah } from '@/components/ikon';
import { useColors } from '@/components/theme';
import { useLayout } from '@/components/layout/useLayout';
import { formatPrice } from '@/lib/format';
import { tampilStok } from '@/lib/qty';
import type { BarisProduk } from '@/lib/db';
import { periksaPilihan, tambahanPerUnit, type GrupOpsi, type OpsiTerpilih, type PilihanOpsi } from '@/features/keranjang/opsi';
import { IkonKategori } from './ikon';
import { useNavDaftar } from './useNavDaftar';
import { Tekan } from './Tekan';

/** The choices of an open sheet, in the page's order; `bisa` only those that can be chosen. */
function pilihanSheet(testID: string, bisa = false): HTMLElement[] {
  if (typeof document === 'undefined') return [];
  const semua = Array.from(document.querySelectorAll<HTMLElement>(`[data-testid="${testID}"] [role="option"], [data-testid="${testID}"] [role="radio"], [data-testid="${testID}"] [role="checkbox"]`));
  return bisa ? semua.filter((el) => el.getAttribute('aria-disabled') !== 'true') : semua;
}

/**
 * The keys of a sheet of choices: it opens with the focus on its first choice that can be chosen (the modal
 * itself would focus nothing, and the next key would go nowhere), and the arrows move the focus from choice to
 * choice, wrapping. `fokusKe` answers the index to focus among all choices (the highlight of a list).
 */
function useFokusPilihan(testID: string, terbuka: boolean, o: { panah?: boolean } = {}) {
  useEffect(() => {
    if (!terbuka || typeof window === 'undefined') return;
    let batal = false;
    let coba = 0;
    // The modal mounts its content over a frame or two (and WebKitGTK may skip frames): tried until it is there.
    const fokusAwal = () => {
      if (batal) return;
      const el = pilihanSheet(testID, true)[0];
      if (el) el.focus();
      else if (++coba < 20) setTimeout(fokusAwal, 25);
    };
    requestAnimationFrame(fokusAwal);
    const tekan = (e: KeyboardEvent) => {
      if (!o.panah || !['ArrowDown', 'ArrowUp', 'ArrowLeft', 'ArrowRight'].includes(e.key)) return;
      const daftar = pilihanSheet(testID);
      const i = daftar.indexOf(document.activeElement as HTMLElement);
      if (!daftar.length) return;
      e.preventDefault();
      const maju = e.key === 'ArrowDown' || e.key === 'ArrowRight';
      const j = i < 0 ? 0 : (i + (maju ? 1 : -1) + daftar.length) % daftar.length;
      daftar[j]!.focus();
    };
    window.addEventListener('keydown', tekan, true);
    return () => {
      batal = true;
      window.removeEventListener('keydown', tekan, true);
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [terbuka, testID]);
}

export interface SatuanJual {
  namaSatuan: string;
  qtyDasar: number;
  hargaJual: number;
}

// ---- sales unit ----

export function SatuanSheet({
  produk,
  satuan,
  stokMinusBoleh,
  onClose,
  onPilih,
}: {
  produk: BarisProduk | null;
  satuan: SatuanJual[];
  stokMinusBoleh: boolean;
  onClose: () => void;
  /** null: the base unit. */
  onPilih: (u: SatuanJual | null) => void;
}) {
  const w = useColors();
  const skala = Number(produk?.skala_qty) || 1;
  const sisa = produk ? produk.sisa : 0;
  const dasar = produk?.satuan || 'pcs';
  const baris = produk
    ? [
        { u: null as SatuanJual | null, label: dasar, hint: null as string | null, stok: sisa, harga: produk.hargajual },
        ...satuan.map((u) => ({ u, label: u.namaSatuan, hint: `(isi ${u.qtyDasar} ${dasar})`, stok: Math.floor(sisa / u.qtyDasar), harga: u.hargaJual })),
      ]
    : [];
  const bisa = (stok: number) => stokMinusBoleh || stok > 0;
  const terbuka = Boolean(produk);
  // The highlight starts on the first unit that can be sold, where the focus lands too.
  const awal = Math.max(0, baris.findIndex((b) => bisa(b.stok)));
  const { sorot, setSorot } = useNavDaftar(baris.length, (i) => baris[i] && bisa(baris[i]!.stok) && onPilih(baris[i]!.u), onClose, terbuka, undefined, awal);
  useFokusPilihan('sheet-satuan', terbuka);
  // The focus follows the highlight the arrows move, so Space (the focused row) and Enter (the highlight) agree.
  useEffect(() => {
    if (!terbuka || typeof document === 'undefined') return;
    const el = pilihanSheet('sheet-satuan')[sorot];
    if (el && document.activeElement !== el && pilihanSheet('sheet-satuan').includes(document.activeElement as HTMLElement)) el.focus();
  }, [sorot, terbuka]);
  return (
    <AppSheet visible={Boolean(produk)} onClose={onClose} title="Pilih Satuan" subtitle={produk?.nama} testID="sheet-satuan">
      <View {...peranWeb("listbox")} aria-label="Satuan" style={{ gap: 6, paddingTop: 4, paddingBottom: 8 }}>
        {baris.map((b, i) => {
          const aktif = bisa(b.stok);
          return (
            <Tekan
              key={b.label}
              testID={`satuan-${b.label}`}
              role="option"
              aria-selected={sorot === i}
              aria-disabled={!aktif}
              disabled={!aktif}
              accessibilityLabel={`${b.label}${b.hint ? ` ${b.hint}` : ''}, ${b.stok > 0 ? `stok ${b.stok}` : 'stok habis'}, ${formatPrice(b.harga)}`}
              onPress={() => onPilih(b.u)}
              onHoverIn={() => setSorot(i)}
              onFocus={() => setSorot(i)}
              {...({
                onKeyDown: (e: { key?: string; preventDefault(): void }) => {
                  if (e.key !== ' ' || !aktif) return;
                  e.preventDefault();
                  onPilih(b.u);
                },
              } as object)}
              className="flex-row items-center rounded-xl border border-outline-200"
              style={{ gap: 10, padding: 12, opacity: aktif ? 1 : 0.45, backgroundColor: sorot === i ? w.surfaceAlt : w.bg }}
            >
              <View style={{ flex: 1 }}>
                <Txt v="badanTegas">
                  {b.label} {b.hint ? <Txt v="redup">{b.hint}</Txt> : null}
                </Txt>
                <Txt v="redup" className={b.stok > 0 ? undefined : 'text-error-600'}>
                  {b.stok > 0 ? `Stok ${b.u ? b.stok : tampilStok(b.stok, skala)}` : 'Stok habis'}
                </Txt>
              </View>
              <Uang nilai={b.harga} v="uangTegas" />
            </Tekan>
          );
        })}
      </View>
    </AppSheet>
  );
}

// ---- menu options ----

export function OpsiSheet({
  produk,
  grup,
  onClose,
  onTambah,
}: {
  produk: BarisProduk | null;
  grup: GrupOpsi[];
  onClose: () => void;
  onTambah: (pilihan: OpsiTerpilih[]) => void;
}) {
  const w = useColors();
  const [pilihan, setPilihan] = useState<OpsiTerpilih[]>([]);
  const [galat, setGalat] = useState<string | null>(null);
  // The choices start over each time the sheet opens.
  useEffect(() => {
    setPilihan([]);
    setGalat(null);
  }, [produk]);
  const ketuk = (g: GrupOpsi, c: PilihanOpsi) => {
    setGalat(null);
    setPilihan((sekarang) => {
      if (sekarang.some((p) => p.itemId === c.id && p.grupId === g.id)) return sekarang.filter((p) => !(p.itemId === c.id && p.grupId === g.id));
      const baru: OpsiTerpilih = { itemId: c.id, grupId: g.id, grupNama: g.nama, nama: c.nama, qty: 1, kodeBarang: c.kodeBarang, namaBarang: c.namaBarang, harga: c.harga, hargabeli: c.hargabeli };
      const diGrup = sekarang.filter((p) => p.grupId === g.id);
      if (g.tipe === 'SATU') return [...sekarang.filter((p) => p.grupId !== g.id), baru];
      if (diGrup.reduce((a, p) => a + p.qty, 0) >= g.maks) return sekarang;
      return [...sekarang, baru];
    });
  };
  useFokusPilihan('sheet-opsi', Boolean(produk), { panah: true });
  const harga = (produk?.hargajual ?? 0) + tambahanPerUnit(pilihan);
  const tambah = () => {
    if (!produk) return;
    const pesan = periksaPilihan(produk.nama || produk.kode, grup, pilihan);
    if (pesan) setGalat(pesan);
    else onTambah(pilihan);
  };
  return (
    <AppSheet visible={Boolean(produk)} onClose={onClose} title={produk?.nama || produk?.kode || ''} subtitle="Pilih opsi menu" testID="sheet-opsi">
      <View style={{ gap: 16, paddingBottom: 4 }}>
        {grup.map((g) => (
          <View key={g.id} style={{ gap: 8 }}>
            <View className="flex-row items-baseline" style={{ gap: 8 }}>
              <Txt v="judulKartu">{g.nama}</Txt>
              <Txt v="redup" className={g.wajib ? 'text-warning-600' : undefined}>
                {g.wajib ? 'Wajib' : 'Opsional'}
                {g.tipe === 'BANYAK' ? ` · maks ${g.maks}` : ' · pilih satu'}
              </Txt>
            </View>
            <View role={g.tipe === 'SATU' ? 'radiogroup' : 'group'} aria-label={g.nama} style={{ flexDirection: 'row', flexWrap: 'wrap', gap: 8 }}>
              {g.items.map((c) => (
                <Chip
                  key={c.id}
                  testID={`opsi-${c.id}`}
                  label={c.kodeBarang && c.harga > 0 ? `${c.nama} +${formatPrice(c.harga)}` : c.nama}
                  active={pilihan.some((p) => p.itemId === c.id && p.grupId === g.id)}
                  peran={g.tipe === 'BANYAK' ? 'checkbox' : 'radio'}
                  onPress={() => ketuk(g, c)}
                />
              ))}
            </View>
          </View>
        ))}
        {galat ? (
          <Txt testID="opsi-galat" v="sekunder" className="text-error-600" role="alert">
            {galat}
          </Txt>
        ) : null}
        <Button testID="opsi-tambah" label={`Tambah ke keranjang · ${formatPrice(harga)}`} onPress={tambah} />
      </View>
    </AppSheet>
  );
}

// ---- category ----

export function CategoryFilterButton({ kategori, onPress }: { kategori: string; onPress: () => void }) {
  const w = useColors();
  const { isCompact } = useLayout();
  const label = kategori === 'all' ? 'Semua Kategori' : kategori;
  // On a phone the search field needs the row's width for its placeholder: "every category" is then told by the
  // icon alone (and the spoken label), a chosen category keeps a short name.
  const tanpaTeks = isCompact && kategori === 'all';
  return (
    <Tekan
      testID="tombol-kategori"
      role="button"
      accessibilityLabel={`Kategori: ${label}. Ketuk untuk memilih`}
      onPress={onPress}
      className={`flex-row items-center rounded-xl border ${kategori === 'all' ? 'border-outline-100 bg-background-50' : 'border-primary-500 bg-primary-50'}`}
      style={{ gap: 6, paddingHorizontal: 12, minHeight: 44, maxWidth: isCompact ? 132 : 200 }}
    >
      <IkonKategori size={17} color={kategori === 'all' ? w.textMuted : w.brand} />
      {tanpaTeks ? null : (
        <Txt v="tombolKecil" className={kategori === 'all' ? 'text-typography-700' : 'text-primary-700'} numberOfLines={1} style={{ flexShrink: 1 }}>
          {label}
        </Txt>
      )}
      <IkonPanahBawah size={14} color={w.textMuted} />
    </Tekan>
  );
}

export function CategoryPicker({
  visible,
  kategori,
  daftar,
  onClose,
  onPilih,
}: {
  visible: boolean;
  kategori: string;
  daftar: string[];
  onClose: () => void;
  onPilih: (k: string) => void;
}) {
  const w = useColors();
  const [kueri, setKueri] = useState('');
  useEffect(() => {
    if (visible) setKueri('');
  }, [visible]);
  const semua = useMemo(() => [{ v: 'all', l: 'Semua Kategori' }, ...daftar.map((d) => ({ v: d, l: d }))], [daftar]);
  const q = kueri.trim().toLowerCase();
  const tersaring = q ? semua.filter((x) => x.l.toLowerCase().includes(q)) : semua;
  // Before any search the highlight stands on the chosen category, so that Enter right after opening keeps it.
  const awal = q ? 0 : Math.max(0, semua.findIndex((x) => x.v === kategori));
  const { sorot, setSorot } = useNavDaftar(tersaring.length, (i) => tersaring[i] && onPilih(tersaring[i]!.v), onClose, visible, kueri, awal);
  return (
    <AppSheet visible={visible} onClose={onClose} title="Pilih Kategori" testID="sheet-kategori">
      <SearchBar value={kueri} onChangeText={setKueri} placeholder="Cari kategori…" padded={false} autoFocus />
      <View {...peranWeb("listbox")} aria-label="Kategori" style={{ gap: 2, marginTop: 10, paddingBottom: 8 }}>
        {tersaring.map((x, i) => (
          <Tekan
            key={x.v}
            role="option"
            aria-selected={x.v === kategori}
            accessibilityLabel={x.l}
            onPress={() => onPilih(x.v)}
            onHoverIn={() => setSorot(i)}
            style={{ paddingHorizontal: 12, paddingVertical: 12, borderRadius: 12, backgroundColor: sorot === i ? w.surfaceAlt : 'transparent' }}
          >
            <Txt v={x.v === kategori ? 'badanTegas' : 'badan'} className={x.v === kategori ? 'text-primary-600' : undefined}>
              {x.l}
            </Txt>
          </Tekan>
        ))}
        {tersaring.length === 0 ? (
          <Txt v="sekunder" style={{ textAlign: 'center', paddingVertical: 20 }}>
            Kategori tidak ditemukan
          </Txt>
        ) : null}
      </View>
    </AppSheet>
  );
}
