// The price types of one cart line: "Umum" at its general price, then the product's price-type prices.
import { useEffect, useState } from 'react';
import { Pressable, View } from 'react-native';
import { AppSheet, Txt, Uang } from '@/components/kit';
import { peranWeb } from '@/components/ui/aturan';
import { IkonCentang } from '@/components/ikon';
import { useColors } from '@/components/theme';
import { getPriceTypes, getProductPrices } from '@/lib/db';
import { useNavDaftar } from '@/features/kasir/useNavDaftar';
import type { CartItem } from './jenis';

export interface PilihanHarga {
  kode: string;
  nama: string;
  harga: number;
}

/** "Umum" first; a sales-unit line keeps its unit's own price, the price types being prices of one base unit. */
export function pilihanHargaDari(
  l: Pick<CartItem, 'hargaAsli' | 'unitName'>,
  harga: readonly { kode_tipe: string; harga: number }[],
  tipe: readonly { kode: string; nama: string }[],
): PilihanHarga[] {
  const out: PilihanHarga[] = [{ kode: 'UMUM', nama: 'Umum', harga: l.hargaAsli }];
  if (l.unitName) return out;
  const nama = new Map(tipe.map((t) => [t.kode, t.nama]));
  for (const h of harga)
    if (h.kode_tipe !== 'UMUM' && Number(h.harga) > 0) out.push({ kode: h.kode_tipe, nama: nama.get(h.kode_tipe) || h.kode_tipe, harga: Number(h.harga) });
  return out;
}

export function HargaSheet({ baris, onClose, onPick }: { baris: CartItem | null; onClose: () => void; onPick: (p: PilihanHarga) => void }) {
  const w = useColors();
  const [pilihan, setPilihan] = useState<PilihanHarga[]>([]);
  useEffect(() => {
    if (!baris) return;
    let hidup = true;
    setPilihan(pilihanHargaDari(baris, [], []));
    Promise.all([getProductPrices(baris.kode).catch(() => []), getPriceTypes().catch(() => [])]).then(([h, t]) => {
      if (hidup) setPilihan(pilihanHargaDari(baris, h, t));
    });
    return () => {
      hidup = false;
    };
  }, [baris]);
  // The highlight stands on the line's own price type once its list has arrived: Enter right after opening
  // keeps the price instead of setting the general one.
  const awal = Math.max(0, pilihan.findIndex((p) => p.kode === baris?.priceType));
  const { sorot, setSorot } = useNavDaftar(pilihan.length, (i) => pilihan[i] && onPick(pilihan[i]), onClose, Boolean(baris), undefined, awal);
  return (
    <AppSheet visible={Boolean(baris)} onClose={onClose} title="Tipe Harga" subtitle={baris?.nama} testID="sheet-tipe-harga">
      <View {...peranWeb("listbox")} aria-label="Tipe harga" style={{ gap: 2, paddingBottom: 8 }}>
        {pilihan.map((p, i) => {
          const aktif = baris?.priceType === p.kode;
          return (
            <Pressable
              key={p.kode}
              role="option"
              aria-selected={aktif}
              accessibilityLabel={`${p.nama}, ${p.harga}`}
              onPress={() => onPick(p)}
              onHoverIn={() => setSorot(i)}
              className="flex-row items-center"
              style={{ gap: 10, paddingHorizontal: 12, paddingVertical: 12, borderRadius: 12, backgroundColor: sorot === i ? w.surfaceAlt : 'transparent' }}
            >
              <Txt v={aktif ? 'badanTegas' : 'badan'} className={aktif ? 'text-primary-600' : undefined} style={{ flex: 1 }}>
                {p.nama}
              </Txt>
              <Uang nilai={p.harga} v="uang" />
              <View style={{ width: 18 }}>{aktif ? <IkonCentang size={18} color={w.brand} /> : null}</View>
            </Pressable>
          );
        })}
      </View>
    </AppSheet>
  );
}
