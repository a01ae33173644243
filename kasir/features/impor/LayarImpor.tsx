// "Impor Barang": pick a file, let the server analyse it, check or change which column is which field, apply.
import { useEffect, useRef, useState } from 'react';
import { View } from 'react-native';
import { useNavigation, useRouter } from 'expo-router';
import { useQueryClient } from '@tanstack/react-query';
import { Button, Card, IkonKotak, Screen, SelectField, Txt, Uang, useToast } from '@/components/kit';
import { useColors } from '@/components/theme';
import { imporBarangApi } from '@/lib/api';
import { segarkanKatalog } from '@/features/barang/LayarBarang';
import {
  OPSI_ABAIKAN, OPSI_TARGET, bisaDiimpor, catatanHasilImpor, galatTampil, kolomPerluPeriksa, pemetaanDari, pesanHasilImpor, pesanUkuranBerkas,
  ubahPemetaan, type AnalisaImpor, type HasilImpor, type Pemetaan,
} from './logika';
import { pilihBerkasImpor, type BerkasImpor } from './pilihBerkas';

type Sibuk = 'analisa' | 'terapkan' | null;

export function LayarImpor() {
  const w = useColors();
  const toast = useToast();
  const router = useRouter();
  const client = useQueryClient();
  const [berkas, setBerkas] = useState<BerkasImpor | null>(null);
  const [analisa, setAnalisa] = useState<AnalisaImpor | null>(null);
  const [pemetaan, setPemetaan] = useState<Pemetaan | null>(null);
  const [hasil, setHasil] = useState<HasilImpor | null>(null);
  const [galat, setGalat] = useState<string | null>(null);
  const [sibuk, setSibuk] = useState<Sibuk>(null);

  // The screen stays mounted as a tab out of sight: an import that ended is over once the user leaves it, so the
  // next visit starts from an empty file choice instead of the last result. A file still being mapped is kept.
  const nav = useNavigation();
  const selesai = useRef(false);
  selesai.current = hasil !== null;
  useEffect(
    () =>
      nav.addListener('blur', () => {
        if (!selesai.current) return;
        setBerkas(null);
        setAnalisa(null);
        setPemetaan(null);
        setHasil(null);
        setGalat(null);
      }),
    [nav],
  );

  const analisis = async (b: BerkasImpor, p: Pemetaan | null) => {
    setSibuk('analisa');
    setGalat(null);
    try {
      const j = await imporBarangApi.kirim('analisa', { uri: b.uri, type: b.tipe }, p);
      if (j?.analisa) {
        setAnalisa(j.analisa);
        setPemetaan(p ?? pemetaanDari(j.analisa));
      }
    } catch (e) {
      setAnalisa(null);
      setGalat((e as Error)?.message || 'Berkas tidak bisa dibaca.');
    } finally {
      setSibuk(null);
    }
  };

  const pilih = async () => {
    let b: BerkasImpor | null;
    try {
      b = await pilihBerkasImpor();
    } catch (e) {
      toast.show((e as Error)?.message || 'Gagal membuka pemilih berkas.', 'error');
      return;
    }
    if (!b) return;
    const ukuran = pesanUkuranBerkas(b.ukuran);
    if (ukuran) {
      setGalat(ukuran);
      return;
    }
    setBerkas(b);
    setHasil(null);
    setPemetaan(null);
    await analisis(b, null);
  };

  const terapkan = async () => {
    if (!berkas || !pemetaan) return;
    setSibuk('terapkan');
    setGalat(null);
    try {
      const j = await imporBarangApi.kirim('terapkan', { uri: berkas.uri, type: berkas.tipe }, pemetaan);
      if (j?.hasil) {
        setHasil(j.hasil);
        toast.show(pesanHasilImpor(j.hasil), 'success');
        // The product list reads the device's catalogue: pull the new products before it is shown.
        await segarkanKatalog(() => client.invalidateQueries());
      }
    } catch (e) {
      setGalat((e as Error)?.message || 'Impor gagal.');
    } finally {
      setSibuk(null);
    }
  };

  const r = analisa?.ringkasan;
  const g = galatTampil(analisa?.galat ?? [], r?.bermasalah ?? 0);
  return (
    <Screen testID="layar-impor" readable header={{ title: 'Impor Barang', subtitle: 'Dari Excel, CSV, atau JSON aplikasi lain', titleIcon: IkonKotak, showBack: true }} contentStyle={{ padding: 16, gap: 12 }}>
      {hasil ? (
        <Card testID="hasil-impor" style={{ gap: 8 }}>
          <Txt v="judulKartu">{`${hasil.disisipkan} barang diimpor`}</Txt>
          {hasil.dilewati > 0 ? <Txt v="sekunder">{`${hasil.dilewati} dilewati karena sudah ada.`}</Txt> : null}
          {hasil.bermasalah > 0 ? <Txt v="sekunder">{`${hasil.bermasalah} baris bermasalah dilewati.`}</Txt> : null}
          {catatanHasilImpor(hasil).map((c) => (
            <Txt key={c} v="sekunder">{c}</Txt>
          ))}
          <Button label="Lihat Kelola Barang" onPress={() => router.replace('/(app)/products')} />
        </Card>
      ) : (
        <>
          <Card style={{ gap: 10 }}>
            <Txt v="judulKartu">Pilih berkas</Txt>
            <Txt v="sekunder">Hanya nama barang yang wajib. Kolom yang tidak ada diisi nilai bawaan, dan barang yang sudah ada di toko tidak pernah ditimpa.</Txt>
            <Button testID="pilih-berkas" label={sibuk === 'analisa' ? 'Membaca berkas…' : berkas ? 'Ganti berkas' : 'Pilih berkas'} variant="secondary" disabled={sibuk !== null} onPress={() => void pilih()} />
            {berkas ? <Txt v="badan" testID="nama-berkas">{berkas.nama + (analisa?.lembar ? ` · lembar "${analisa.lembar}"` : '')}</Txt> : null}
            {galat ? <Txt v="sekunder" testID="galat-impor" style={{ color: w.error }}>{galat}</Txt> : null}
          </Card>
          {analisa ? (
            <>
              {analisa.perluKonfirmasi ? <Txt v="sekunder" style={{ color: w.warning }}>Sebagian kolom hanya ditebak. Periksa pemetaan di bawah sebelum mengimpor.</Txt> : null}
              <Card testID="kolom-berkas" style={{ gap: 4 }}>
                <Txt v="judulKartu" style={{ marginBottom: 8 }}>Kolom di berkas</Txt>
                {analisa.pemetaan.map((k) => (
                  <SelectField
                    key={k.indeks}
                    testID={`kolom-${k.indeks}`}
                    label={k.header}
                    value={pemetaan?.[k.indeks] ?? OPSI_ABAIKAN}
                    options={OPSI_TARGET}
                    editable={sibuk === null}
                    hint={(kolomPerluPeriksa(k) ? '⚠ Periksa — ' : '') + ((k.contoh ?? []).length ? (k.contoh ?? []).join(' · ') : '(kosong)')}
                    onChange={(v) => {
                      const p = ubahPemetaan(pemetaan ?? pemetaanDari(analisa), k.indeks, v);
                      setPemetaan(p);
                      if (berkas) void analisis(berkas, p);
                    }}
                  />
                ))}
              </Card>
              <Card testID="ringkasan-impor" style={{ gap: 6 }}>
                <Txt v="judulKartu">Ringkasan</Txt>
                {analisa.fatal ? (
                  <Txt v="sekunder" style={{ color: w.error }}>{analisa.fatal}</Txt>
                ) : (
                  <>
                    {(r?.siap ?? 0) > 0 ? <Txt v="badanTegas">{`${r!.siap} barang siap diimpor`}</Txt> : null}
                    {(r?.dilewatiAda ?? 0) > 0 ? <Txt v="sekunder">{`${r!.dilewatiAda} dilewati karena sudah ada di toko`}</Txt> : null}
                    {(r?.bermasalah ?? 0) > 0 ? <Txt v="sekunder">{`${r!.bermasalah} baris bermasalah (dilewati)`}</Txt> : null}
                    {(analisa.peringatan ?? []).map((p) => (
                      <Txt key={p} v="sekunder" style={{ color: w.warning }}>{p}</Txt>
                    ))}
                    {(analisa.pratinjau ?? []).map((p, i) => (
                      <View key={`${p.kode}-${i}`} style={{ flexDirection: 'row', alignItems: 'center', gap: 8, paddingVertical: 4 }}>
                        <View style={{ flex: 1 }}>
                          <Txt v="badan" numberOfLines={1}>{p.nama}</Txt>
                          <Txt v="mungil">{`${p.kode} · ${p.kategori} · stok ${p.stok}`}</Txt>
                        </View>
                        {p.perluHarga ? <Txt v="mungil" style={{ color: w.warning }}>perlu harga</Txt> : <Uang nilai={p.hargajual} />}
                      </View>
                    ))}
                    {g.baris.length ? <Txt v="badanTegas" style={{ marginTop: 6 }}>Baris bermasalah:</Txt> : null}
                    {g.baris.map((x) => (
                      <Txt key={x} v="mungil">{x}</Txt>
                    ))}
                    {g.lainnya ? <Txt v="mungil">{g.lainnya}</Txt> : null}
                  </>
                )}
              </Card>
              <Button testID="impor-terapkan" size="lg" label={sibuk === 'terapkan' ? 'Mengimpor…' : `Impor ${r?.siap ?? 0} barang`} disabled={!bisaDiimpor(analisa) || sibuk !== null} onPress={() => void terapkan()} />
            </>
          ) : null}
        </>
      )}
    </Screen>
  );
}
