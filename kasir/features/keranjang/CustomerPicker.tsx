// Choosing the sale's customer from the customers kept on the device.
import { useEffect, useRef, useState } from 'react';
import { Pressable, View } from 'react-native';
import { AppSheet, SearchBar, Txt } from '@/components/kit';
import { peranWeb } from '@/components/ui/aturan';
import { useColors } from '@/components/theme';
import { searchCustomers } from '@/lib/db';
import { useNavDaftar } from '@/features/kasir/useNavDaftar';

export interface PelangganLokal {
  kode: string;
  nama: string | null;
  kode_tipe_harga: string | null;
}

export const TUNDA_CARI_PELANGGAN_MS = 200;

function Baris({ judul, sub, sorot, onPress, onHover, testID }: { judul: string; sub: string; sorot: boolean; onPress: () => void; onHover: () => void; testID?: string }) {
  const w = useColors();
  const ref = useRef<View>(null);
  // The highlighted row is kept in sight (it can start on a customer far down the list).
  useEffect(() => {
    if (sorot) (ref.current as unknown as { scrollIntoView?: (o: object) => void } | null)?.scrollIntoView?.({ block: 'nearest' });
  }, [sorot]);
  return (
    <Pressable
      ref={ref}
      testID={testID}
      role="option"
      aria-selected={sorot}
      accessibilityLabel={`${judul}, ${sub}`}
      onPress={onPress}
      onHoverIn={onHover}
      style={{ paddingHorizontal: 12, paddingVertical: 11, borderRadius: 12, backgroundColor: sorot ? w.surfaceAlt : 'transparent' }}
    >
      <Txt v="badanTegas" numberOfLines={1}>
        {judul}
      </Txt>
      <Txt v="redup" numberOfLines={1}>
        {sub}
      </Txt>
    </Pressable>
  );
}

export function CustomerPicker({
  visible,
  terpilih,
  onClose,
  onPick,
}: {
  visible: boolean;
  /** The code of the sale's customer, null for the walk-in customer. */
  terpilih?: string | null;
  onClose: () => void;
  onPick: (c: PelangganLokal | null) => void;
}) {
  const [kueri, setKueri] = useState('');
  const [daftar, setDaftar] = useState<PelangganLokal[]>([]);
  useEffect(() => {
    if (!visible) return;
    let hidup = true;
    const t = setTimeout(() => {
      searchCustomers(kueri, 50)
        .then((r) => hidup && setDaftar(r))
        .catch(() => hidup && setDaftar([]));
    }, TUNDA_CARI_PELANGGAN_MS);
    return () => {
      hidup = false;
      clearTimeout(t);
    };
  }, [kueri, visible]);
  useEffect(() => {
    if (visible) setKueri('');
  }, [visible]);
  const pilih = (i: number) => onPick(i === 0 ? null : (daftar[i - 1] ?? null));
  // Before any search the highlight stands on the sale's customer, once the list holding it has arrived.
  const awal = kueri.trim() || !terpilih ? 0 : daftar.findIndex((c) => c.kode === terpilih) + 1;
  const { sorot, setSorot } = useNavDaftar(daftar.length + 1, pilih, onClose, visible, kueri, awal);
  return (
    <AppSheet visible={visible} onClose={onClose} title="Pilih Pelanggan" testID="sheet-pelanggan">
      <SearchBar value={kueri} onChangeText={setKueri} placeholder="Cari nama atau kode pelanggan…" padded={false} autoFocus />
      <View {...peranWeb("listbox")} aria-label="Pelanggan" style={{ marginTop: 10, gap: 2 }}>
        <Baris judul="Pelanggan Umum" sub="Tanpa nama — bawaan transaksi kasir" sorot={sorot === 0} onPress={() => pilih(0)} onHover={() => setSorot(0)} />
        {daftar.map((c, i) => (
          <Baris
            key={c.kode}
            testID={`pelanggan-${c.kode}`}
            judul={c.nama || c.kode}
            sub={c.kode + (c.kode_tipe_harga ? ` · tipe harga ${c.kode_tipe_harga}` : '')}
            sorot={sorot === i + 1}
            onPress={() => pilih(i + 1)}
            onHover={() => setSorot(i + 1)}
          />
        ))}
        {daftar.length === 0 ? (
          <Txt v="sekunder" className="text-typography-500" style={{ textAlign: 'center', paddingVertical: 20, paddingHorizontal: 12 }}>
            {kueri.trim()
              ? 'Pelanggan tidak ditemukan di data yang tersimpan di perangkat.'
              : 'Belum ada pelanggan tersimpan. Sinkronkan katalog dari Pengaturan.'}
          </Txt>
        ) : null}
      </View>
    </AppSheet>
  );
}
