// "Isi Pulsa": a destination number, its operator (from the prefix until chosen by hand), a nominal, and the
// price from the store's credit presets; warns before the same number gets the same nominal twice.
import { useEffect, useMemo, useRef, useState } from 'react';
import { Pressable, View } from 'react-native';
import { AmountInput, AppSheet, Button, Chip, ChipRow, InputIsian, LabelIsian, Txt } from '@/components/kit';
import { useQueryLayar } from '@/lib/cache/kait';
import { layananApi } from '@/lib/api';
import { formatPrice } from '@/lib/format';
import {
  deteksiProvider,
  isiGandaTerakhir,
  LABEL_PROVIDER,
  menitLalu,
  namaPresetPulsa,
  normalisasiNomor,
  pilihHargaPulsa,
  PROVIDER_PULSA,
  validasiIsiPulsa,
  type IsiTerbaru,
  type PresetPulsa,
} from './pulsa';
import type { IsiPulsa } from './useServiceCartStore';

export interface IsiPulsaModalProps {
  visible: boolean;
  presets: readonly PresetPulsa[];
  nominalAwal?: number | null;
  bolehUbahHarga: boolean;
  keranjang: readonly { tujuan: string | null; nominal: number }[];
  onSubmit: (x: IsiPulsa, lagi: boolean) => void;
  onError: (pesan: string) => void;
  onClose: () => void;
}

interface Tujuan {
  tujuan: string;
  provider: string | null;
  nominal_pokok: number;
}

export function IsiPulsaModal(p: IsiPulsaModalProps) {
  const [nomor, setNomor] = useState('');
  const [provider, setProvider] = useState<string | null>(null);
  const [manual, setManual] = useState(false);
  const [nominal, setNominal] = useState(0);
  const [lainnya, setLainnya] = useState(false);
  const [modal, setModal] = useState(0);
  const [harga, setHarga] = useState(0);

  const tujuanQ = useQueryLayar({
    queryKey: ['layanan-tujuan', 'PULSA'],
    queryFn: () => layananApi.tujuan('PULSA'),
    enabled: p.visible,
    staleTime: 0,
    retry: false,
  });
  const diambil = useRef(Date.now());
  useEffect(() => {
    if (tujuanQ.dataUpdatedAt) diambil.current = tujuanQ.dataUpdatedAt;
  }, [tujuanQ.dataUpdatedAt]);
  const riwayat = (tujuanQ.data ?? {}) as { nomor?: Tujuan[]; terbaru?: IsiTerbaru[] };

  useEffect(() => {
    if (!p.visible) return;
    setNomor('');
    setProvider(null);
    setManual(false);
    const awal = p.nominalAwal ?? 0;
    setNominal(awal > 0 ? awal : 0);
    setLainnya(false);
  }, [p.visible, p.nominalAwal]);

  const nominalAda = useMemo(
    () => [...new Set(p.presets.filter((x) => x.jenis === 'PULSA' && x.aktif !== false).map((x) => x.nominal_pokok))].sort((a, b) => a - b),
    [p.presets],
  );
  const cocok = pilihHargaPulsa(p.presets, provider, nominal);
  useEffect(() => {
    setModal(cocok?.modal ?? 0);
    setHarga(cocok?.hargajual ?? 0);
  }, [cocok?.id, cocok?.modal, cocok?.hargajual]);

  const ketik = (t: string) => {
    const n = normalisasiNomor(t);
    setNomor(n);
    if (!manual) setProvider(deteksiProvider(n));
  };
  const saran =
    nomor.length >= 3 ? (riwayat.nomor ?? []).filter((x) => x.tujuan.startsWith(nomor) && x.tujuan !== nomor).slice(0, 4) : [];

  const kunciTabel = !p.bolehUbahHarga && Boolean(cocok);
  const diubah = p.bolehUbahHarga && Boolean(provider) && nominal > 0 && harga > 0 && (!cocok || cocok.hargajual !== harga || cocok.modal !== modal);
  let ganda: string | null = null;
  if (nomor.length >= 10 && nominal > 0) {
    const label = `${nomor} · ${formatPrice(nominal)}`;
    if (p.keranjang.some((k) => k.tujuan === nomor && k.nominal === nominal)) ganda = `${label} sudah ada di keranjang.`;
    else {
      const detik = isiGandaTerakhir(riwayat.terbaru ?? [], nomor, nominal, Math.max(0, Math.round((Date.now() - diambil.current) / 1000)));
      if (detik !== null) ganda = `${label} sudah diisi ${menitLalu(detik)} menit lalu. Pastikan bukan isi ganda.`;
    }
  }

  const kirim = (lagi: boolean) => {
    const galat = validasiIsiPulsa({ nomor, provider, nominal, modal, hargajual: harga });
    if (galat) return p.onError(galat);
    p.onSubmit({ nomor, provider, nominal, modal, hargajual: harga, nama: namaPresetPulsa(provider, nominal), produkId: cocok?.id ?? null }, lagi);
    if (lagi) {
      setNomor('');
      setProvider(null);
      setManual(false);
    }
  };

  return (
    <AppSheet visible={p.visible} onClose={p.onClose} title="Isi Pulsa" testID="isi-pulsa">
      <View style={{ gap: 14 }}>
        <View style={{ gap: 6 }}>
          <LabelIsian label="Nomor tujuan" required />
          <InputIsian testID="nomor-pulsa" value={nomor} onChangeText={ketik} placeholder="08xx atau +62" inputMode="tel" accessibilityLabel="Nomor tujuan" />
          {saran.length ? (
            <View style={{ gap: 4 }}>
              {saran.map((s) => (
                <Pressable
                  key={s.tujuan}
                  role="button"
                  testID={`saran-${s.tujuan}`}
                  onPress={() => {
                    setNomor(s.tujuan);
                    if (s.provider) {
                      setProvider(s.provider);
                      setManual(true);
                    }
                    if (!(nominal > 0) && s.nominal_pokok > 0) setNominal(s.nominal_pokok);
                  }}
                  className="rounded-lg border border-outline-200 bg-background-50"
                  style={{ paddingHorizontal: 12, paddingVertical: 8 }}
                >
                  <Txt v="sekunder">{`${s.tujuan}${s.provider && s.provider in LABEL_PROVIDER ? ` · ${LABEL_PROVIDER[s.provider as keyof typeof LABEL_PROVIDER]}` : ''}`}</Txt>
                </Pressable>
              ))}
            </View>
          ) : null}
        </View>
        <View style={{ gap: 6 }}>
          <LabelIsian label="Provider" required />
          <ChipRow wrap label="Provider">
            {PROVIDER_PULSA.map((x) => (
              <Chip
                key={x}
                testID={`provider-${x}`}
                label={LABEL_PROVIDER[x]}
                active={provider === x}
                onPress={() => {
                  setProvider(x);
                  setManual(true);
                }}
              />
            ))}
          </ChipRow>
        </View>
        <View style={{ gap: 6 }}>
          <LabelIsian label="Nominal" required />
          <ChipRow wrap label="Nominal">
            {nominalAda.map((n) => (
              <Chip key={n} testID={`nominal-${n}`} label={formatPrice(n)} active={!lainnya && nominal === n} onPress={() => { setLainnya(false); setNominal(n); }} />
            ))}
            <Chip label="Nominal lainnya" active={lainnya || (nominal > 0 && !nominalAda.includes(nominal))} onPress={() => { setLainnya(true); setNominal(0); }} />
          </ChipRow>
          {lainnya || !nominalAda.length ? <AmountInput value={nominal} onChangeValue={setNominal} accessibilityLabel="Nominal lainnya" testID="nominal-lain" /> : null}
        </View>
        <View className="flex-row" style={{ gap: 8 }}>
          <View style={{ flex: 1, gap: 4 }}>
            <LabelIsian label="Modal" />
            <AmountInput value={modal} onChangeValue={setModal} editable={!kunciTabel} accessibilityLabel="Modal" testID="modal-pulsa" />
          </View>
          <View style={{ flex: 1, gap: 4 }}>
            <LabelIsian label="Harga jual" required />
            <AmountInput value={harga} onChangeValue={setHarga} editable={!kunciTabel} accessibilityLabel="Harga jual" testID="harga-pulsa" />
          </View>
        </View>
        {kunciTabel ? <Txt v="mungil">Harga mengikuti tabel — Anda tidak berwenang mengubahnya.</Txt> : null}
        <Txt v="sekunder" testID="margin-pulsa">
          {`Margin ${formatPrice(harga - modal)}${cocok ? ` · harga dari tabel ${cocok.provider ? 'provider' : 'umum'}` : ' · belum ada di tabel harga'}`}
        </Txt>
        {cocok?.harga_contoh ? <Txt v="mungil" className="text-warning-700">Harga contoh dari paket standar — minta pemilik memeriksa modalnya.</Txt> : null}
        {diubah ? <Txt v="mungil">{`Harga ${namaPresetPulsa(provider, nominal)} akan diperbarui otomatis setelah transaksi tersinkron.`}</Txt> : null}
        {ganda ? (
          <View testID="peringatan-ganda" className="rounded-xl border border-warning-300 bg-warning-50" style={{ padding: 10 }}>
            <Txt v="sekunder" className="text-warning-800">{ganda}</Txt>
          </View>
        ) : null}
        <View style={{ gap: 8 }}>
          <Button label="Tambah ke keranjang" onPress={() => kirim(false)} testID="tambah-pulsa" />
          <Button label="Tambah & isi lagi" variant="secondary" onPress={() => kirim(true)} testID="tambah-pulsa-lagi" />
        </View>
      </View>
    </AppSheet>
  );
}
