// "Tambah Item": an extra item a talent adds to the running order, charged together with it. The price
// follows the catalogue; a transfer or withdrawal takes its principal instead of a quantity.
import { useEffect, useState } from 'react';
import { View } from 'react-native';
import { AmountInput, AppSheet, Button, Chip, ChipRow, InputIsian, LabelIsian, Txt } from '@/components/kit';
import { formatPrice } from '@/lib/format';
import { isMarginJenis, JENIS_LABEL } from './estimasi';
import type { PresetLayanan } from './jenis';
import { bacaItemOrder, presetItemOrder } from './order';

export interface ItemOrderBaru {
  produkId: string;
  qty?: number;
  harga?: number;
  catatan: string | null;
}

export interface OrderItemModalProps {
  open: boolean;
  judul?: string;
  presets: readonly PresetLayanan[];
  busy?: boolean;
  onSubmit: (item: ItemOrderBaru) => void;
  onError: (pesan: string) => void;
  onClose: () => void;
}

export function OrderItemModal(p: OrderItemModalProps) {
  const pilihan = presetItemOrder(p.presets);
  const [produkId, setProdukId] = useState<string | null>(null);
  const [qty, setQty] = useState('1');
  const [pokok, setPokok] = useState(0);
  const [alasan, setAlasan] = useState('');
  useEffect(() => {
    if (!p.open) return;
    setProdukId(null);
    setQty('1');
    setPokok(0);
    setAlasan('');
  }, [p.open]);
  const preset = pilihan.find((x) => x.id === produkId) ?? null;

  const kirim = () => {
    const r = bacaItemOrder(preset, qty, pokok, alasan);
    if ('galat' in r) return p.onError(r.galat);
    p.onSubmit(r.item);
  };

  return (
    <AppSheet visible={p.open} onClose={p.onClose} title="Tambah Item" subtitle={p.judul} testID="item-order">
      <View style={{ gap: 12 }}>
        <View style={{ gap: 4 }}>
          <LabelIsian label="Layanan" required />
          {pilihan.length ? (
            <ChipRow wrap label="Layanan">
              {pilihan.map((x) => (
                <Chip
                  key={x.id}
                  label={`${x.nama} · ${isMarginJenis(x.jenis) ? formatPrice(x.hargajual) : `${JENIS_LABEL[x.jenis] ?? x.jenis}, fee ${formatPrice(x.fee)}`}`}
                  active={produkId === x.id}
                  onPress={() => setProdukId(x.id)}
                  testID={`item-preset-${x.id}`}
                />
              ))}
            </ChipRow>
          ) : (
            <Txt v="sekunder">Belum ada preset layanan</Txt>
          )}
        </View>
        {preset && !isMarginJenis(preset.jenis) ? (
          <View style={{ gap: 4 }}>
            <LabelIsian label="Nominal Pokok" required />
            <AmountInput value={pokok} onChangeValue={setPokok} accessibilityLabel="Nominal Pokok" testID="item-pokok" />
          </View>
        ) : (
          <View style={{ gap: 4 }}>
            <LabelIsian label="Jumlah" required />
            <InputIsian value={qty} onChangeText={setQty} inputMode="decimal" accessibilityLabel="Jumlah" testID="item-qty" />
          </View>
        )}
        <View style={{ gap: 4 }}>
          <LabelIsian label="Alasan" />
          <InputIsian value={alasan} onChangeText={setAlasan} placeholder="Opsional" multiline testID="item-alasan" />
        </View>
        <Txt v="mungil">Harga mengikuti katalog. Item ini ikut ditagihkan bersama order.</Txt>
        <Button label="Tambah Item" loading={p.busy} onPress={kirim} testID="item-kirim" />
      </View>
    </AppSheet>
  );
}
