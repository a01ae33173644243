// The receipt on screen: the HTML receipt's content on a paper-white card, which stays white in the dark
// theme because it stands for the printed slip.
import { forwardRef } from 'react';
import { Image, StyleSheet, Text, View } from 'react-native';
import { tampilDariWire } from '@/lib/qty';
import { FONTS, LIGHT } from '@/components/theme';
import type { ReceiptItem, ReceiptTransaction } from './jenis';
import { barisPenutup, pelangganStruk, pengaturanStruk, type JenisStruk, type ReceiptStoreProfile } from './profil';
import { jumlahBarisStruk, potonganBaris, TANDA_CETAK_ULANG, totalItemStruk } from './struk';
import { angkaStruk, jamPanjang, tanggalBisnis, teksPembulatan, tglPanjang, waktuStruk } from './tata';

export interface ReceiptPreviewProps {
  store: ReceiptStoreProfile | null | undefined;
  transaction: ReceiptTransaction;
  items: readonly ReceiptItem[];
  reprint?: boolean;
  jenis?: JenisStruk;
  testID?: string;
}

const teksAda = (v: unknown): v is string => typeof v === 'string' && v.trim() !== '';
const angka = (v: unknown) => (typeof v === 'number' && Number.isFinite(v) ? v : 0);

function Baris({ kiri, kanan, tegas, besar, kecil }: { kiri: string; kanan: string; tegas?: boolean; besar?: boolean; kecil?: boolean }) {
  const gaya = [s.mono, kecil && s.monoKecil, tegas && s.tegas, besar && s.besar];
  return (
    <View style={s.baris}>
      <Text style={[...gaya, s.kiri]}>{kiri}</Text>
      <Text style={[...gaya, s.kanan]}>{kanan}</Text>
    </View>
  );
}

const Garis = ({ jenis }: { jenis: 'ganda' | 'putus' | 'penuh' }) => <View style={[s.garis, s[jenis]]} />;

export const ReceiptPreview = forwardRef<View, ReceiptPreviewProps>(function ReceiptPreview(
  { store, transaction: trx, items, reprint, jenis = 'BARANG', testID },
  ref,
) {
  const waktu = waktuStruk(trx.createdAt);
  const pelanggan = pelangganStruk(pengaturanStruk(store), trx.pelanggan);
  const metode = teksAda(trx.metode) ? trx.metode.trim() : null;
  const adaHutang = typeof trx.sisaHutang === 'number' && Number.isFinite(trx.sisaHutang);
  return (
    <View
      ref={ref}
      collapsable={false}
      style={s.kertas}
      testID={testID}
      accessible
      accessibilityRole="summary"
      accessibilityLabel={`Pratinjau struk ${trx.nota}`}
    >
      <View style={s.kepala}>
        {teksAda(store?.avatarUrl) ? (
          <Image source={{ uri: store.avatarUrl }} style={s.logo} resizeMode="contain" accessibilityIgnoresInvertColors />
        ) : null}
        <Text style={s.nama}>{(teksAda(store?.nama) ? store.nama.trim() : 'Toko Retail').toUpperCase()}</Text>
        {teksAda(store?.tagline) ? <Text style={[s.info, s.miring]}>{store.tagline}</Text> : null}
        {teksAda(store?.alamat) ? <Text style={s.info}>{store.alamat}</Text> : null}
        {teksAda(store?.notelp) ? <Text style={s.info}>{store.notelp}</Text> : null}
      </View>
      <Garis jenis="ganda" />
      {reprint ? <Text style={[s.mono, s.tegas, s.tengah]}>{TANDA_CETAK_ULANG}</Text> : null}
      <Baris kiri={trx.nota} kanan={trx.kasir} />
      <Baris kiri={tglPanjang(waktu)} kanan={jamPanjang(waktu)} />
      {pelanggan ? <Baris kiri="Pelanggan" kanan={pelanggan} /> : null}
      <Garis jenis="putus" />
      {items.map((it, i) => {
        const potongan = potonganBaris(it);
        return (
          <View key={i} style={s.item}>
            <Text style={[s.mono, s.tegas]}>{it.nama}</Text>
            <Baris kiri={`${tampilDariWire(it.qty)} x ${angkaStruk(angka(it.harga))}`} kanan={angkaStruk(jumlahBarisStruk(it))} kecil />
            {potongan > 0 ? <Baris kiri="Diskon" kanan={angkaStruk(-potongan)} kecil /> : null}
          </View>
        );
      })}
      <Garis jenis="putus" />
      <Baris kiri="Total Item" kanan={totalItemStruk(items)} />
      <Baris kiri="Subtotal" kanan={angkaStruk(trx.subtotal)} tegas />
      {angka(trx.discount) > 0 ? <Baris kiri="Diskon" kanan={'-' + angkaStruk(trx.discount)} /> : null}
      {angka(trx.biaya) > 0 ? <Baris kiri={teksAda(trx.biayaNama) ? trx.biayaNama.trim() : 'Biaya'} kanan={'+' + angkaStruk(trx.biaya)} /> : null}
      {angka(trx.tax) > 0 ? <Baris kiri={teksAda(trx.labelPajak) ? trx.labelPajak.trim() : 'Pajak (PPN)'} kanan={'+' + angkaStruk(trx.tax)} /> : null}
      {angka(trx.pembulatan) !== 0 ? <Baris kiri="Pembulatan" kanan={teksPembulatan(angka(trx.pembulatan))} /> : null}
      <Baris kiri="Grand Total" kanan={angkaStruk(trx.total)} tegas besar />
      <Garis jenis="penuh" />
      {metode ? <Baris kiri="Metode" kanan={metode} /> : null}
      <Baris kiri={metode ? 'Bayar' : 'Tunai'} kanan={angkaStruk(trx.paymentAmount)} />
      {adaHutang ? (
        <>
          <Baris kiri="Sisa Hutang" kanan={angkaStruk(trx.sisaHutang)} />
          {teksAda(trx.jatuhTempo) ? <Baris kiri="Jatuh Tempo" kanan={tanggalBisnis(trx.jatuhTempo)} /> : null}
        </>
      ) : (
        <Baris kiri="Kembali" kanan={angkaStruk(trx.kembalian)} />
      )}
      {teksAda(trx.catatan) ? (
        <>
          <Garis jenis="putus" />
          <Text style={[s.mono, s.monoKecil]}>Catatan: {trx.catatan.trim()}</Text>
        </>
      ) : null}
      <Garis jenis="putus" />
      {barisPenutup(pengaturanStruk(store), jenis).map((b, i) => (
        <Text key={i} style={[s.info, s.tengah]}>
          {b}
        </Text>
      ))}
    </View>
  );
});

const s = StyleSheet.create({
  kertas: {
    backgroundColor: LIGHT.bg,
    borderColor: LIGHT.border,
    borderWidth: 1,
    borderRadius: 12,
    paddingHorizontal: 16,
    paddingVertical: 18,
    width: '100%',
    maxWidth: 360,
    alignSelf: 'center',
  },
  kepala: { alignItems: 'center', gap: 2 },
  logo: { width: 48, height: 48, marginBottom: 4 },
  nama: { fontFamily: FONTS.bodyBold, fontSize: 13, lineHeight: 18, color: LIGHT.text, textAlign: 'center' },
  info: { fontFamily: FONTS.body, fontSize: 9, lineHeight: 13, color: LIGHT.text, textAlign: 'center' },
  miring: { fontStyle: 'italic' },
  tengah: { textAlign: 'center' },
  mono: { fontFamily: FONTS.mono, fontSize: 10, lineHeight: 15, color: LIGHT.text },
  monoKecil: { fontSize: 9, lineHeight: 13, color: LIGHT.textMuted },
  tegas: { fontFamily: FONTS.monoBold, color: LIGHT.text },
  besar: { fontSize: 12, lineHeight: 17 },
  baris: { flexDirection: 'row', justifyContent: 'space-between', gap: 8 },
  kiri: { flexShrink: 1 },
  kanan: { textAlign: 'right' },
  item: { marginVertical: 2 },
  garis: { alignSelf: 'stretch', marginVertical: 6 },
  ganda: { height: 4, borderTopWidth: 1, borderBottomWidth: 1, borderColor: LIGHT.text },
  putus: { borderTopWidth: 1, borderStyle: 'dashed', borderColor: LIGHT.textMuted },
  penuh: { borderTopWidth: 1, borderColor: LIGHT.text },
});
