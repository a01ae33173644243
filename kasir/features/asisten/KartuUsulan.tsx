// A proposal of the assistant: what would be recorded, with the guessed values marked, a pending choice, the
// warning, and the one button that records it. Nothing is saved before that button is pressed. Given its fields
// (the panel does; the voice HUD does not), the values can be corrected first: each typed value goes into the
// proposal at once, so the button records exactly what the fields show, and it stays off while a required value
// is missing or a typed number cannot be read.
import { useState } from 'react';
import { View } from 'react-native';
import { Button, Chip, InputIsian, Txt } from '@/components/kit';
import { useColors } from '@/components/theme';
import type { RingkasUsulan } from './logika';
import { bacaIsian, kesiapanUsulan, teksIsian, type BidangIsian } from './isianUsulan';

export const CATATAN_TEBAKAN = '* diisi otomatis dari data toko — periksa sebelum menyimpan.';
export const CATATAN_BELUM_SIMPAN = 'Belum tersimpan sampai Anda menekan tombol di bawah.';

export interface IsianKartu {
  bidang: readonly BidangIsian[];
  /** The proposal's current arguments. */
  args: Record<string, unknown>;
  onUbah: (kunci: string, nilai: string | number) => void;
}

export function KartuUsulan({
  ringkas,
  sibuk = false,
  onPilih,
  onSimpan,
  onBatal,
  isian,
}: {
  ringkas: RingkasUsulan;
  sibuk?: boolean;
  onPilih: (nilai: string) => void;
  onSimpan: () => void;
  onBatal?: () => void;
  isian?: IsianKartu;
}) {
  const w = useColors();
  const [mengubah, setMengubah] = useState(false);
  const [teks, setTeks] = useState<Record<string, string>>({});
  const bidang = isian?.bidang ?? [];
  const bisaUbah = bidang.length > 0;
  const labelIsian = new Set(mengubah ? bidang.map((b) => b.label) : []);
  const baris = ringkas.baris.filter((b) => !labelIsian.has(b.label));
  const adaTebakan = baris.some((b) => b.ditebak);
  const pilihan = ringkas.pilihan;
  const kesiapan = isian ? kesiapanUsulan(bidang, isian.args, mengubah ? teks : {}) : null;
  const mulaiUbah = () => {
    setTeks(Object.fromEntries(bidang.map((b) => [b.kunci, teksIsian(isian?.args[b.kunci])])));
    setMengubah(true);
  };
  // A chosen value replaces whatever was typed into that field before.
  const pilih = (o: string) => {
    if (pilihan) setTeks(({ [pilihan.bidang]: _lama, ...sisa }) => sisa);
    onPilih(o);
  };
  const ketik = (b: BidangIsian, t: string) => {
    setTeks((s) => ({ ...s, [b.kunci]: t }));
    const v = bacaIsian(b, t);
    if (v !== undefined) isian?.onUbah(b.kunci, v);
  };
  return (
    <View testID="kartu-usulan" role="group" aria-label={ringkas.judul} style={{ backgroundColor: w.warnBg, borderColor: w.warnBorder, borderWidth: 1, borderRadius: 12, padding: 12, gap: 6, marginTop: 6 }}>
      <Txt v="judulKartu" style={{ color: w.warnText }}>
        {ringkas.judul}
      </Txt>
      {mengubah
        ? bidang.map((b) => (
            // A row like the summary's: the label at the left, the field where the value stood.
            <View key={b.kunci} style={{ flexDirection: 'row', alignItems: 'center', gap: 8 }}>
              <Txt v="sekunder" style={{ width: '38%' }}>
                {b.label}
                {b.wajib ? <Txt v="sekunder" style={{ color: w.error }}>{' *'}</Txt> : null}
              </Txt>
              <View style={{ flex: 1, minWidth: 0 }}>
                <InputIsian
                  testID={`usulan-isian-${b.kunci}`}
                  accessibilityLabel={b.label}
                  ribuan={b.bulat}
                  keyboardType={b.jenis === 'angka' ? 'numeric' : 'default'}
                  placeholder={b.jenis === 'angka' ? '0' : `Isi ${b.label.toLowerCase()}`}
                  editable={!sibuk}
                  value={teks[b.kunci] ?? teksIsian(isian?.args[b.kunci])}
                  onChangeText={(t) => ketik(b, t)}
                  style={{ paddingVertical: 6, fontSize: 13 }}
                />
              </View>
            </View>
          ))
        : null}
      {baris.map((b) => (
        <View key={b.label} style={{ flexDirection: 'row', justifyContent: 'space-between', gap: 12 }}>
          <Txt v="sekunder">{b.label}</Txt>
          <Txt v="badanTegas" numberOfLines={2} style={{ flexShrink: 1, textAlign: 'right' }}>
            {b.nilai}
            {b.ditebak ? <Txt v="badanTegas" style={{ color: w.warning }}>{' *'}</Txt> : null}
          </Txt>
        </View>
      ))}
      {adaTebakan ? <Txt v="redup">{CATATAN_TEBAKAN}</Txt> : null}
      {pilihan ? (
        <View style={{ gap: 6 }}>
          <Txt v="sekunder">{`Pilih ${pilihan.label.toLowerCase()}:`}</Txt>
          <View style={{ flexDirection: 'row', flexWrap: 'wrap', gap: 6 }}>
            {pilihan.opsi.map((o) => (
              <Chip key={o} label={o} aksesLabel={`${pilihan.label}: ${o}`} disabled={sibuk} onPress={() => pilih(o)} />
            ))}
          </View>
        </View>
      ) : null}
      {ringkas.peringatan ? (
        <Txt v="sekunder" style={{ color: w.error }}>
          {ringkas.peringatan}
        </Txt>
      ) : null}
      {kesiapan ? (
        <Txt v="sekunder" testID="usulan-kesiapan" role="alert" style={{ color: w.warnText }}>
          {kesiapan}
        </Txt>
      ) : null}
      <Txt v="redup">{CATATAN_BELUM_SIMPAN}</Txt>
      <View style={{ flexDirection: 'row', justifyContent: 'flex-end', flexWrap: 'wrap', gap: 8 }}>
        {onBatal ? <Button label="Batal" size="sm" variant="ghost" fullWidth={false} onPress={onBatal} disabled={sibuk} /> : null}
        {bisaUbah ? (
          <Button
            label={mengubah ? 'Selesai ubah' : 'Ubah isian'}
            size="sm"
            variant="ghost"
            fullWidth={false}
            onPress={mengubah ? () => setMengubah(false) : mulaiUbah}
            disabled={sibuk}
            testID="usulan-ubah"
          />
        ) : null}
        <Button label={ringkas.tombol} size="sm" fullWidth={false} onPress={onSimpan} disabled={sibuk || Boolean(pilihan) || kesiapan !== null} testID="usulan-simpan" />
      </View>
    </View>
  );
}
