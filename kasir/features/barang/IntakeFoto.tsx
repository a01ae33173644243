// "Dari foto": one product photo goes to the assistant, which proposes a new product; the user completes the
// proposal in the sheet and records it through the assistant's own confirmation, so the server checks it the
// same way as a proposal in the chat.
import { useEffect, useRef, useState } from 'react';
import { ActivityIndicator, Image, View } from 'react-native';
import * as ImagePicker from 'expo-image-picker';
import { AppSheet, Button, Chip, Field, HeaderAction, IkonKamera, Txt, useToast } from '@/components/kit';
import { useColors } from '@/components/theme';
import { useAuthStore } from '@/lib/auth';
import { bentukLampiran, buildPageContext } from '@/features/asisten/logika';
import { useAsistenStore } from '@/features/asisten/useAsistenStore';
import {
  BIDANG_INTAKE, INSTRUKSI_FOTO, KUNCI_BOLEH_DIUBAH, PESAN_TERSIMPAN, bacaNilai, hasilBacaFoto, hasilSimpanFoto, kesiapanIntake, nilaiTeks,
  placeholderIntake,
} from './intake';

type Fase = { fase: 'idle' } | { fase: 'kirim'; pratinjau: string } | { fase: 'usulan'; id: string; pratinjau: string } | { fase: 'galat'; teks: string };

const JUDUL: Record<Fase['fase'], { judul: string; sub?: string }> = {
  idle: { judul: 'Barang dari foto', sub: 'Kovra membaca nama, kategori, dan merek dari fotonya' },
  kirim: { judul: 'Barang dari foto', sub: 'Kovra membaca nama, kategori, dan merek dari fotonya' },
  usulan: { judul: 'Barang baru dari foto', sub: 'Periksa & lengkapi sebelum disimpan' },
  galat: { judul: 'Belum bisa dibaca' },
};

export const PESAN_IZIN_INTAKE = { kamera: 'Izin akses kamera ditolak.', galeri: 'Izin akses galeri ditolak.' } as const;

const idAkhir = () => useAsistenStore.getState().pesan.at(-1)?.id ?? null;

/** The header action; the sheet sits in the screen's body so a layout change (a narrower window) keeps it open. */
export function TombolIntakeFoto({ onPress }: { onPress: () => void }) {
  return <HeaderAction icon={IkonKamera} label="Tambah barang dari foto" teks="Dari foto" testID="aksi-dari-foto" onPress={onPress} />;
}

export function IntakeFoto({ buka, onTutup, onSaved }: { buka: boolean; onTutup: () => void; onSaved: () => unknown }) {
  const w = useColors();
  const toast = useToast();
  const levels = useAuthStore((s) => s.menuLevels) as Record<string, number> | null;
  const maturity = useAuthStore((s) => s.menuMaturity);
  const [fase, setFase] = useState<Fase>({ fase: 'idle' });
  const [teks, setTeks] = useState<Record<string, string>>({});
  const sibuk = useAsistenStore((s) => s.sedangMemuat);
  const pesan = useAsistenStore((s) => (fase.fase === 'usulan' ? s.pesan.find((p) => p.id === fase.id) : undefined));
  const usulan = pesan?.usulan;
  // Every opening of the sheet is one round; an answer that comes after the sheet was closed belongs to none.
  const putaran = useRef(0);
  const terpasang = useRef(true);
  useEffect(
    () => () => {
      terpasang.current = false;
    },
    [],
  );

  const tutup = () => {
    putaran.current++;
    onTutup();
    setFase({ fase: 'idle' });
  };

  const ambil = async (sumber: 'kamera' | 'galeri') => {
    const ini = putaran.current;
    const izin = sumber === 'kamera' ? await ImagePicker.requestCameraPermissionsAsync() : await ImagePicker.requestMediaLibraryPermissionsAsync();
    if (!izin.granted) {
      toast.show(PESAN_IZIN_INTAKE[sumber], 'error');
      return;
    }
    const opsi: ImagePicker.ImagePickerOptions = { mediaTypes: ['images'], quality: 0.7, base64: true };
    const r = sumber === 'kamera' ? await ImagePicker.launchCameraAsync(opsi) : await ImagePicker.launchImageLibraryAsync(opsi);
    const a = r.canceled ? null : r.assets?.[0];
    if (!a || ini !== putaran.current || !terpasang.current) return;
    const h = bentukLampiran({ uri: a.uri, mimeType: a.mimeType, base64: a.base64, fileName: a.fileName, byteLength: a.fileSize });
    if (!h.ok) {
      toast.show(h.pesan, 'error');
      return;
    }
    setFase({ fase: 'kirim', pratinjau: h.lampiran.pratinjau });
    const store = useAsistenStore.getState();
    const sebelum = idAkhir();
    store.setLampiran(h.lampiran);
    await store.kirim(buildPageContext({ pathname: '/products', levels: levels ?? {}, maturity }), INSTRUKSI_FOTO);
    if (ini !== putaran.current || !terpasang.current) return;
    const hasil = hasilBacaFoto(useAsistenStore.getState().pesan, sebelum);
    if (hasil.fase === 'galat') {
      setFase(hasil);
      return;
    }
    const args = useAsistenStore.getState().pesan.find((p) => p.id === hasil.id)?.usulan?.args ?? {};
    setTeks(Object.fromEntries(BIDANG_INTAKE.map((b) => [b.kunci, nilaiTeks(args[b.kunci])])));
    setFase({ fase: 'usulan', id: hasil.id, pratinjau: h.lampiran.pratinjau });
  };

  const ketik = (kunci: string, t: string) => {
    if (fase.fase !== 'usulan') return;
    setTeks((s) => ({ ...s, [kunci]: t }));
    const b = BIDANG_INTAKE.find((x) => x.kunci === kunci)!;
    const v = bacaNilai(b, t);
    if (v !== undefined) useAsistenStore.getState().ubahUsulan(fase.id, kunci, v, KUNCI_BOLEH_DIUBAH);
  };

  const simpan = async () => {
    if (fase.fase !== 'usulan') return;
    const ini = putaran.current;
    const sebelum = idAkhir();
    // A refused save keeps the proposal in the sheet: the user corrects what the server named and saves again.
    await useAsistenStore.getState().konfirmasiUsulan(fase.id, { kanal: 'ketik', ulangSaatDitolak: true });
    if (!terpasang.current) return;
    const gagal = hasilSimpanFoto(useAsistenStore.getState().pesan, sebelum);
    if (gagal !== null) {
      toast.show(gagal, 'error');
      return;
    }
    toast.show(PESAN_TERSIMPAN, 'success');
    if (ini === putaran.current) tutup();
    await onSaved();
  };

  const kesiapan = usulan ? kesiapanIntake(usulan.args, Boolean(usulan.pilihan)) : null;
  const judul = JUDUL[fase.fase];
  const pratinjau = fase.fase === 'kirim' || fase.fase === 'usulan' ? fase.pratinjau : null;

  return (
    <AppSheet visible={buka} onClose={tutup} title={judul.judul} subtitle={judul.sub} testID="sheet-intake-foto">
        {fase.fase === 'idle' ? (
          <View style={{ gap: 8 }}>
            <Button label="Ambil foto" variant="secondary" onPress={() => void ambil('kamera')} />
            <Button label="Pilih dari galeri" variant="secondary" onPress={() => void ambil('galeri')} />
          </View>
        ) : null}
        {fase.fase === 'kirim' ? (
          <View testID="intake-kirim" style={{ flexDirection: 'row', alignItems: 'center', gap: 12, padding: 12, borderRadius: 14, borderWidth: 1, borderColor: w.border, backgroundColor: w.surfaceAlt }}>
            {pratinjau ? <Image source={{ uri: pratinjau }} style={{ width: 64, height: 64, borderRadius: 10 }} accessibilityLabel="Foto barang" /> : null}
            <ActivityIndicator color={w.brand} />
            <Txt v="badanTegas" style={{ flexShrink: 1 }}>
              Kovra membaca foto…
            </Txt>
          </View>
        ) : null}
        {fase.fase === 'galat' ? (
          <View style={{ gap: 12 }}>
            <Txt v="badan" testID="intake-galat">
              {fase.teks}
            </Txt>
            <Button label="Tutup" variant="secondary" onPress={tutup} />
          </View>
        ) : null}
        {fase.fase === 'usulan' ? (
          <View style={{ gap: 4 }} testID="intake-usulan">
            {pratinjau ? <Image source={{ uri: pratinjau }} style={{ width: 88, height: 88, borderRadius: 14, marginBottom: 8 }} accessibilityLabel="Foto barang" /> : null}
            {usulan?.peringatan ? (
              <Txt v="sekunder" style={{ color: w.error, marginBottom: 8 }}>
                {usulan.peringatan}
              </Txt>
            ) : null}
            {BIDANG_INTAKE.map((b) => (
              <Field
                key={b.kunci}
                testID={`intake-${b.kunci}`}
                label={b.label}
                required={'wajib' in b && b.wajib}
                hint={'hint' in b ? b.hint : undefined}
                placeholder={placeholderIntake(b)}
                keyboardType={b.jenis === 'angka' ? 'numeric' : 'default'}
                editable={!sibuk && Boolean(usulan)}
                value={teks[b.kunci] ?? ''}
                onChangeText={(t) => ketik(b.kunci, t)}
              />
            ))}
            {usulan?.pilihan ? (
              <View style={{ gap: 6, marginBottom: 8 }}>
                <Txt v="sekunder">{usulan.pilihan.label}</Txt>
                <View style={{ flexDirection: 'row', flexWrap: 'wrap', gap: 6 }}>
                  {usulan.pilihan.opsi.map((o) => (
                    <Chip
                      key={o}
                      label={o}
                      aksesLabel={`${usulan.pilihan!.label}: ${o}`}
                      disabled={sibuk}
                      onPress={() => {
                        const bidang = usulan.pilihan!.bidang;
                        useAsistenStore.getState().pilihUsulan(fase.id, o);
                        if (bidang in teks) setTeks((s) => ({ ...s, [bidang]: o }));
                      }}
                    />
                  ))}
                </View>
              </View>
            ) : null}
            {kesiapan ? (
              <Txt v="sekunder" testID="intake-kesiapan" style={{ color: w.warnText, marginBottom: 8 }}>
                {kesiapan}
              </Txt>
            ) : null}
            <View style={{ flexDirection: 'row', justifyContent: 'flex-end', gap: 8, marginTop: 4 }}>
              <Button label="Batal" variant="ghost" fullWidth={false} onPress={tutup} />
              <Button
                label={sibuk ? 'Menyimpan…' : 'Simpan barang'}
                fullWidth={false}
                testID="intake-simpan"
                disabled={sibuk || !usulan || kesiapan !== null}
                onPress={() => void simpan()}
              />
            </View>
          </View>
        ) : null}
    </AppSheet>
  );
}
