// The speech measurement screen: reads the script aloud to the device's own recogniser (not the server's
// transcription), scores each attempt and summarises accuracy, latency and errors.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { View } from 'react-native';
import * as Clipboard from 'expo-clipboard';
import { Button, Card, Screen, SectionLabel, Txt, useToast } from '@/components/kit';
import { useColors } from '@/components/theme';
import { opsiASR } from '@/lib/suara';
import { PESAN_IZIN_MIK } from './hasil';
import {
  bacaProbe,
  catatPercobaan,
  kelasPengenal,
  LOCALE_UJI,
  nilaiPercobaan,
  ringkas,
  ringkasKemampuan,
  SKRIP_UKUR,
  type Kemampuan,
  type ModeUji,
  type Percobaan,
  type ProbePerangkat,
  type SpeechRecognitionLike,
} from './ukur';

const persen = (x: number | null) => (x === null ? '—' : `${Math.round(x * 100)}%`);

function Baris({ label, nilai }: { label: string; nilai: string }) {
  return (
    <View style={{ flexDirection: 'row', justifyContent: 'space-between', gap: 12 }}>
      <Txt v="sekunder">{label}</Txt>
      <Txt v="nilaiRingkas" style={{ flexShrink: 1, textAlign: 'right' }}>
        {nilai}
      </Txt>
    </View>
  );
}

async function mintaMikrofon(): Promise<boolean> {
  const md = (globalThis as { navigator?: Navigator }).navigator?.mediaDevices;
  if (!md?.getUserMedia) return false;
  try {
    const s = await md.getUserMedia({ audio: true });
    for (const t of s.getTracks()) t.stop();
    return true;
  } catch {
    return false;
  }
}

export function LayarUkurSuara() {
  const w = useColors();
  const toast = useToast();
  const [probe, setProbe] = useState<ProbePerangkat | null>(null);
  const [kemampuan, setKemampuan] = useState<Kemampuan | null>(null);
  const [mode, setMode] = useState<ModeUji>('daring');
  const [posisi, setPosisi] = useState(0);
  const [hasil, setHasil] = useState<Percobaan[]>([]);
  const [merekam, setMerekam] = useState(false);
  const [sementara, setSementara] = useState('');
  const [unduhan, setUnduhan] = useState<string | null>(null);
  const pengenal = useRef<SpeechRecognitionLike | null>(null);

  const periksa = useCallback(async () => {
    setProbe(null);
    setKemampuan(null);
    const p = await bacaProbe();
    const k = ringkasKemampuan(p, LOCALE_UJI);
    setProbe(p);
    setKemampuan(k);
    setMode(k.tingkat === 'luring-siap' ? 'luring' : 'daring');
  }, []);
  useEffect(() => {
    void periksa();
    return () => pengenal.current?.abort();
  }, [periksa]);

  const butir = SKRIP_UKUR[posisi];
  const rekam = async () => {
    if (merekam) {
      pengenal.current?.stop();
      return;
    }
    const K = kelasPengenal();
    if (!K) return;
    if (!(await mintaMikrofon())) {
      toast.show(PESAN_IZIN_MIK, 'error');
      return;
    }
    const o = opsiASR({ luring: mode === 'luring' });
    const r = new K();
    r.lang = o.lang;
    r.interimResults = o.interimResults;
    r.continuous = o.continuous;
    if (o.requiresOnDeviceRecognition) r.processLocally = true;
    const mulai = Date.now();
    const b = butir;
    const m = mode;
    let tercatat = false;
    // The first final result, an error or an end without a result: exactly one attempt.
    const catat = (transkrip: string, galat: string | null) => {
      if (tercatat) return;
      tercatat = true;
      setHasil((h) => catatPercobaan(h, nilaiPercobaan(b, { transkrip, ms: Date.now() - mulai, mode: m, galat })));
      setPosisi(Math.min(SKRIP_UKUR.length - 1, SKRIP_UKUR.indexOf(b) + 1));
      setSementara('');
    };
    r.onresult = (e) => {
      const hasilAkhir = e.results[e.results.length - 1];
      const t = hasilAkhir?.[0]?.transcript ?? '';
      if (hasilAkhir?.isFinal) catat(t, null);
      else setSementara(t);
    };
    r.onerror = (e) => catat('', e.error || 'galat');
    r.onend = () => {
      catat('', 'tanpa-hasil');
      setMerekam(false);
      pengenal.current = null;
    };
    pengenal.current = r;
    setMerekam(true);
    try {
      r.start();
    } catch (e) {
      r.onerror?.({ error: e instanceof Error ? e.name : 'galat' });
      r.onend?.();
    }
  };

  const unduh = async () => {
    const K = kelasPengenal();
    try {
      const ok = await K?.install?.({ langs: [LOCALE_UJI], processLocally: true });
      setUnduhan(`${ok ? 'berhasil' : 'gagal'}: ${ok ? `Model ${LOCALE_UJI} terpasang.` : `Model ${LOCALE_UJI} tidak terpasang.`}`);
    } catch (e) {
      setUnduhan(`gagal: ${e instanceof Error ? e.message : String(e)}`);
    }
    void periksa();
  };

  const r = useMemo(() => ringkas(hasil), [hasil]);
  const galat = Object.entries(r.galat).map(([k, n]) => `${k} × ${n}`).join(', ');
  const salin = async () => {
    const isi = { pada: new Date().toISOString(), probe, kemampuan, ringkasan: r, hasil };
    try {
      await Clipboard.setStringAsync(JSON.stringify(isi, null, 2));
      toast.show('Hasil disalin', 'success');
    } catch {
      toast.show('Gagal menyalin hasil', 'error');
    }
  };
  const bolehAlih = !merekam && (mode === 'luring' || Boolean(kemampuan?.bolehUjiLuring));
  const adaPengenal = Boolean(probe?.tersedia);

  return (
    <Screen testID="layar-suara-ukur" readable header={{ title: 'Ukur Suara', subtitle: 'Instrumen — bukan fitur', showBack: true }}>
      <View style={{ gap: 12 }}>
        <Card>
          <View style={{ gap: 8 }}>
            <SectionLabel>Kemampuan perangkat</SectionLabel>
            <Baris label="Tingkat" nilai={kemampuan?.tingkat ?? '…'} />
            <Txt v="badan" testID="ukur-alasan">
              {kemampuan?.alasan ?? 'Membaca kemampuan perangkat…'}
            </Txt>
            <Baris label="Layanan bawaan" nilai={probe?.layananBawaan || '—'} />
            <Baris label="Paket model luring" nilai={probe?.layanan.some((x) => /on-?device|luring/i.test(x)) ? 'ada' : 'tidak ada'} />
            <Baris label="Locale terpasang" nilai={probe?.localeTerpasang.join(', ') || '—'} />
            <View style={{ flexDirection: 'row', gap: 8, flexWrap: 'wrap' }}>
              <Button label="Periksa ulang" variant="secondary" size="sm" fullWidth={false} onPress={() => void periksa()} />
              {kemampuan?.tingkat === 'luring-bisa-diunduh' ? (
                <Button label="Unduh model luring" variant="outline" size="sm" fullWidth={false} onPress={() => void unduh()} />
              ) : null}
            </View>
            {unduhan ? <Txt v="sekunder">{unduhan}</Txt> : null}
          </View>
        </Card>

        <Card>
          <View style={{ gap: 8 }}>
            <SectionLabel>{`Butir ${posisi + 1} dari ${SKRIP_UKUR.length}`}</SectionLabel>
            <Txt v="judulBagian" testID="ukur-frasa">
              {butir.frasa}
            </Txt>
            <Txt v="sekunder">
              {`${butir.jenis === 'angka' ? `dinilai sebagai nilai ${butir.harap}` : 'dinilai sebagai teks'}${butir.catatan ? ` · ${butir.catatan}` : ''}`}
            </Txt>
            {sementara ? <Txt v="badan" style={{ color: w.textMuted }}>{`${sementara}…`}</Txt> : null}
            <Button
              label={merekam ? 'Berhenti' : `Rekam (${mode})`}
              variant={merekam ? 'danger' : 'primary'}
              disabled={!adaPengenal}
              onPress={() => void rekam()}
            />
            <View style={{ flexDirection: 'row', gap: 8 }}>
              <View style={{ flex: 1 }}>
                <Button
                  label={mode === 'daring' ? 'Uji luring' : 'Uji daring'}
                  variant="secondary"
                  size="sm"
                  disabled={!bolehAlih}
                  onPress={() => setMode((x) => (x === 'daring' ? 'luring' : 'daring'))}
                />
              </View>
              <View style={{ flex: 1 }}>
                <Button label="Sebelumnya" variant="secondary" size="sm" disabled={posisi === 0 || merekam} onPress={() => setPosisi((i) => Math.max(0, i - 1))} />
              </View>
              <View style={{ flex: 1 }}>
                <Button
                  label="Lewati"
                  variant="secondary"
                  size="sm"
                  disabled={merekam}
                  onPress={() => setPosisi((i) => Math.min(SKRIP_UKUR.length - 1, i + 1))}
                />
              </View>
            </View>
          </View>
        </Card>

        <Card>
          <View style={{ gap: 8 }}>
            <SectionLabel>{`Ringkasan (${hasil.length} percobaan)`}</SectionLabel>
            <Baris label="Akurasi angka" nilai={persen(r.jenis.angka.akurasi)} />
            <Baris label="Akurasi perintah" nilai={persen(r.jenis.perintah.akurasi)} />
            <Baris label="Akurasi nama produk" nilai={persen(r.jenis.produk.akurasi)} />
            <Baris label="Latensi p50 / p90" nilai={`${r.latensi.p50 ?? '—'} / ${r.latensi.p90 ?? '—'} ms`} />
            <Baris label="Luring / daring" nilai={`${r.mode.luring.total} / ${r.mode.daring.total}`} />
            {galat ? <Baris label="Galat" nilai={galat} /> : null}
            <View style={{ flexDirection: 'row', gap: 8 }}>
              <View style={{ flex: 1 }}>
                <Button label="Salin hasil (JSON)" variant="secondary" size="sm" disabled={!hasil.length} onPress={() => void salin()} />
              </View>
              <View style={{ flex: 1 }}>
                <Button
                  label="Kosongkan"
                  variant="secondary"
                  size="sm"
                  disabled={!hasil.length || merekam}
                  onPress={() => {
                    setHasil([]);
                    setPosisi(0);
                  }}
                />
              </View>
            </View>
          </View>
        </Card>

        <Card>
          <View style={{ gap: 6 }}>
            <SectionLabel>Rincian</SectionLabel>
            {hasil.length === 0 ? <Txt v="sekunder">Belum ada percobaan.</Txt> : null}
            {hasil.map((h) => (
              <Txt key={h.butirId} v="badan" testID={`ukur-rincian-${h.butirId}`}>
                {`${h.cocok ? '✓' : '✗'} ${h.butirId} ${h.galat ? `galat: ${h.galat}` : `“${h.transkrip}” → ${h.terbaca ?? '—'}`} · ${h.ms} ms · ${h.mode}`}
              </Txt>
            ))}
          </View>
        </Card>
      </View>
    </Screen>
  );
}
