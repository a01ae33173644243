// A tile of the service catalogue: kind, the "Order" badge of a scheduled service with its two buttons, name,
// and its price (margin kinds) or fee.
//
// A search widened back to the whole catalogue builds every tile in view in one commit, and WebKitGTK lays each
// element out again in that commit: the tile keeps its elements few (the badge is one text, the tile itself the
// row's cell) and its fixed styles compiled once, so they reach the page as shared classes.
import { memo } from 'react';
import { Pressable, StyleSheet, View } from 'react-native';
import { Txt, Uang } from '@/components/kit';
import { isMarginJenis, JENIS_LABEL } from './estimasi';
import { presetBerjadwal, type SumberKlik } from './rute';
import type { PresetLayanan } from './jenis';

const gaya = StyleSheet.create({
  // The tile is the cell of its row: as wide as its share, as tall as its own content (a neighbour with a
  // two-line name does not stretch it).
  kartu: { flex: 1, minWidth: 0, alignSelf: 'flex-start', padding: 12, gap: 8, minHeight: 120 },
  lencanaBaris: { flexDirection: 'row', flexWrap: 'wrap', gap: 6 },
  lencana: { paddingHorizontal: 8, paddingVertical: 2 },
  // A lone badge keeps its own width, as it did in the badge row.
  lencanaSendiri: { paddingHorizontal: 8, paddingVertical: 2, alignSelf: 'flex-start' },
  judul: { flex: 1 },
  // Each button is as wide as its label and the kit's small-button padding (12 px a side), the row's spare width
  // shared between them; a tile too narrow for both side by side puts the second under the first.
  tombolBaris: { flexDirection: 'row', flexWrap: 'wrap', gap: 6 },
  tombol: { flexGrow: 1, flexShrink: 0, flexBasis: 'auto', height: 34, paddingHorizontal: 12, alignItems: 'center', justifyContent: 'center' },
});

function Lencana({ teks, nada, sendiri }: { teks: string; nada: 'brand' | 'info'; sendiri: boolean }) {
  return (
    <Txt
      v="labelMungil"
      className={nada === 'brand' ? 'rounded-full bg-primary-50 text-primary-700' : 'rounded-full bg-info-50 text-info-700'}
      style={sendiri ? gaya.lencanaSendiri : gaya.lencana}
    >
      {teks}
    </Txt>
  );
}

function TombolKartu({ label, tegas, onPress, testID }: { label: string; tegas: boolean; onPress: () => void; testID?: string }) {
  return (
    <Pressable
      testID={testID}
      role="button"
      accessibilityLabel={label}
      onPress={onPress}
      className={tegas ? 'rounded-lg bg-primary-500 dark:bg-primary-300' : 'rounded-lg border border-outline-200 bg-background-0'}
      style={gaya.tombol}
    >
      <Txt v="tombolKecil" className={tegas ? 'text-white' : 'text-typography-700'}>
        {label}
      </Txt>
    </Pressable>
  );
}

/**
 * `onPilih` answers `ubin` with the part tapped: one handler for every tile, so a tile whose own props are unchanged
 * is not built again when the list around it is.
 */
function ServiceCardDalam<U>({
  ubin,
  preset,
  judul,
  harga,
  menagih,
  onPilih,
}: {
  ubin: U;
  preset: PresetLayanan;
  /** The tile's own title (a credit nominal's tile reads "Pulsa <nominal>"). */
  judul?: string;
  harga?: number;
  menagih: boolean;
  onPilih: (ubin: U, sumber: SumberKlik) => void;
}) {
  const jadwal = presetBerjadwal(preset);
  const margin = isMarginJenis(preset.jenis);
  const nama = judul ?? preset.nama;
  const jenis = JENIS_LABEL[preset.jenis] ?? 'Jasa';
  return (
    <Pressable
      testID={`kartu-layanan-${preset.id}`}
      role="button"
      accessibilityLabel={nama}
      onPress={() => onPilih(ubin, 'kartu')}
      className="rounded-2xl border border-outline-200 bg-background-0 active:opacity-80"
      style={gaya.kartu}
    >
      {jadwal ? (
        <View style={gaya.lencanaBaris}>
          <Lencana teks={jenis} nada="brand" sendiri={false} />
          <Lencana teks="Order" nada="info" sendiri={false} />
        </View>
      ) : (
        <Lencana teks={jenis} nada="brand" sendiri />
      )}
      <Txt v="judulKartu" numberOfLines={2} style={gaya.judul}>
        {nama}
      </Txt>
      <View>
        <Txt v="mungil">{margin ? 'Harga' : 'Fee'}</Txt>
        <Uang nilai={harga ?? (margin ? preset.hargajual : preset.fee)} v="uangTegas" className="text-primary-600" />
      </View>
      {jadwal ? (
        <View style={gaya.tombolBaris}>
          <TombolKartu label="Jadwal" tegas={!menagih} onPress={() => onPilih(ubin, 'jadwal')} testID={`jadwal-${preset.id}`} />
          <TombolKartu label="Keranjang" tegas={menagih} onPress={() => onPilih(ubin, 'keranjang')} testID={`keranjang-${preset.id}`} />
        </View>
      ) : null}
    </Pressable>
  );
}

export const ServiceCard = memo(ServiceCardDalam) as typeof ServiceCardDalam;
