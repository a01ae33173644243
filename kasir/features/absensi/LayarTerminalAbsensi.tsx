// "Terminal Absensi": the store's attendance terminals with their one-time pairing codes, the photo switch and
// the staff's kiosk PINs.
import { useState } from 'react';
import { View } from 'react-native';
import { useQueryClient } from '@tanstack/react-query';
import { useQueryLayar } from '@/lib/cache/kait';
import { STALE_SINGKAT_MS } from '@/lib/cache';
import { attendanceTerminalApi } from '@/lib/api';
import { AppSheet, Button, Card, ConfirmSheet, Field, FormSheet, MuatHalaman, Screen, SelectField, ToggleField, Txt, useToast } from '@/components/kit';
import { useColors } from '@/components/theme';
import { FONTS } from '@/components/theme/teks';
import { bolehSimpanPin, isianPin, kartuTerminal, MODE_LOKASI, pesanGagal, terminalTerlihat, waktuSingkat, type TerminalAbsen } from './aturan';
import { Bagian } from './bagian';

interface SetelanTerminal {
  fotoWajib: boolean;
  geofenceConfigured: boolean;
  terminals: TerminalAbsen[];
  karyawan: { userId: string; nama: string; pinAktif: boolean; terkunciSampai: string | null }[];
}

const OPSI_MODE = MODE_LOKASI.map((m) => ({ value: m.value, label: m.label }));

export function LayarTerminalAbsensi() {
  const toast = useToast();
  const qc = useQueryClient();
  const w = useColors();
  const q = useQueryLayar({ queryKey: ['attendance-terminals'], queryFn: () => attendanceTerminalApi.get() as Promise<SetelanTerminal>, staleTime: STALE_SINGKAT_MS });
  const d = q.data;
  const [sibuk, setSibuk] = useState<string | null>(null);
  const [baru, setBaru] = useState(false);
  const [label, setLabel] = useState('');
  const [mode, setMode] = useState<string>('ENFORCE');
  const [kode, setKode] = useState<{ kode: string; berlakuSampai: string; label?: string } | null>(null);
  const [tanya, setTanya] = useState<null | { jenis: 'pindah' | 'cabut'; t: TerminalAbsen }>(null);
  const [pinUntuk, setPinUntuk] = useState<SetelanTerminal['karyawan'][number] | null>(null);
  const [pin, setPin] = useState('');

  const ubah = async (kunci: string, intent: string, isi: Record<string, unknown> = {}) => {
    setSibuk(kunci);
    try {
      const j: any = await attendanceTerminalApi.intent(intent, isi);
      if (typeof j?.message === 'string' && j.message) toast.show(j.message, 'success');
      setBaru(false);
      setTanya(null);
      setPinUntuk(null);
      setPin('');
      if (typeof j?.kode === 'string') setKode({ kode: j.kode, berlakuSampai: j.berlakuSampai, label: j.terminal?.label });
      await qc.invalidateQueries({ queryKey: ['attendance-terminals'] });
      if (intent === 'terminal-create') setLabel('');
    } catch (e) {
      toast.show(pesanGagal(e), 'error');
    } finally {
      setSibuk(null);
    }
  };

  const kini = Date.now();
  const terminals = terminalTerlihat(d?.terminals ?? []);

  return (
    <Screen testID="layar-terminal-absensi" header={{ title: 'Terminal Absensi', subtitle: 'Absen di HP/tablet toko & PIN karyawan', showBack: true }} readable contentStyle={{ padding: 16, gap: 24 }}>
      {!d ? (
        <MuatHalaman />
      ) : (
        <>
          <View>
              <ToggleField
                label="Wajibkan foto wajah saat absen di terminal"
                value={d.fotoWajib}
                editable={sibuk !== 'foto'}
                onChange={(v) => void ubah('foto', 'setelan-foto', { fotoWajib: v })}
                hint={`Foto wajah saat absen · ${d.fotoWajib ? 'Kamera depan terminal mengambil foto bukti (disimpan 90 hari).' : 'Mati — karyawan cukup kode karyawan & PIN.'}`}
              />
          </View>

          <Bagian judul="Terminal" tambah={() => setBaru(true)} labelTambah="Tambah terminal" testID="bagian-terminal">
            {!d.geofenceConfigured ? (
              <Txt v="sekunder" style={{ color: w.warnText }}>
                {'Titik lokasi toko belum diatur (Manajemen Shift) — mode "Wajib di lokasi toko" belum memeriksa jarak.'}
              </Txt>
            ) : null}
            {terminals.length === 0 ? <Txt v="sekunder">Belum ada terminal. Tambahkan untuk karyawan yang tidak memasang aplikasi.</Txt> : null}
            {terminals.map((t) => {
              const k = kartuTerminal(t, kini);
              return (
                <Card key={t.id} testID="kartu-terminal" style={{ gap: 10 }}>
                  <View style={{ flexDirection: 'row', alignItems: 'center', gap: 8 }}>
                    <Txt v="judulKartu" style={{ flex: 1 }} numberOfLines={1}>
                      {t.label}
                    </Txt>
                    <View style={{ paddingHorizontal: 10, paddingVertical: 3, borderRadius: 999, backgroundColor: k.terpasang ? w.okBg : w.warnBg }}>
                      <Txt style={{ color: k.terpasang ? w.okText : w.warnText, fontFamily: FONTS.bodySemiBold, fontSize: 12 }}>{k.status}</Txt>
                    </View>
                  </View>
                  <Txt v="sekunder" testID="terminal-baris">
                    {k.baris}
                  </Txt>
                  <SelectField label="Lokasi" value={t.locationMode} options={OPSI_MODE} onChange={(v) => v !== t.locationMode && void ubah(`mode-${t.id}`, 'terminal-update', { id: t.id, locationMode: v })} />
                  <View style={{ flexDirection: 'row', gap: 8 }}>
                    <View style={{ flex: 1 }}>
                      <Button
                        label={k.tombol}
                        variant="secondary"
                        loading={sibuk === `kode-${t.id}`}
                        onPress={() => (k.terpasang ? setTanya({ jenis: 'pindah', t }) : void ubah(`kode-${t.id}`, 'terminal-reissue', { id: t.id }))}
                        testID="terminal-kode"
                      />
                    </View>
                    <View style={{ flex: 1 }}>
                      <Button label="Cabut" variant="danger" onPress={() => setTanya({ jenis: 'cabut', t })} testID="terminal-cabut" />
                    </View>
                  </View>
                </Card>
              );
            })}
          </Bagian>

          <Bagian judul="PIN karyawan" testID="bagian-pin">
            {d.karyawan.map((k) => {
              const terkunci = k.terkunciSampai && Date.parse(k.terkunciSampai) > kini;
              return (
                <Card key={k.userId} testID="kartu-pin" style={{ flexDirection: 'row', alignItems: 'center', gap: 12, paddingVertical: 12 }}>
                  <View style={{ flex: 1, minWidth: 0 }}>
                    <Txt v="judulKartu" numberOfLines={1}>
                      {k.nama}
                    </Txt>
                    <Txt v="sekunder" numberOfLines={1}>{`${k.userId} · ${terkunci ? `terkunci s.d. ${waktuSingkat(k.terkunciSampai)}` : k.pinAktif ? 'PIN aktif' : 'belum ada PIN'}`}</Txt>
                  </View>
                  <View style={{ flexShrink: 0, width: 96 }}>
                    <Button label={k.pinAktif ? 'Ganti' : 'Atur'} size="sm" variant="outline" accessibilityLabel={`Atur PIN ${k.nama}`} onPress={() => setPinUntuk(k)} />
                  </View>
                </Card>
              );
            })}
            <Txt v="redup">PIN 6 digit, tidak berulang/berurutan/tanggal lahir. 5× salah mengunci 15 menit; mengatur ulang PIN membuka kunci.</Txt>
          </Bagian>
        </>
      )}

      <FormSheet
        visible={baru}
        onClose={() => setBaru(false)}
        title="Terminal baru"
        submitLabel="Buat & tampilkan kode"
        loadingLabel="Membuat…"
        submitDisabled={!label.trim()}
        busy={sibuk === 'baru'}
        onSubmit={() => void ubah('baru', 'terminal-create', { label: label.trim(), locationMode: mode })}
        testID="lembar-terminal"
      >
        <Field label="Nama terminal" required value={label} onChangeText={setLabel} placeholder="mis. Tablet kasir depan" testID="terminal-nama" />
        <SelectField label="Lokasi" value={mode} options={OPSI_MODE} onChange={setMode} testID="terminal-mode" />
      </FormSheet>

      <AppSheet visible={kode !== null} onClose={() => setKode(null)} title={`Kode pemasangan${kode?.label ? ` · ${kode.label}` : ''}`} testID="lembar-kode">
        <Txt selectable testID="kode-pasang" style={{ fontSize: 44, lineHeight: 56, letterSpacing: 10, fontFamily: FONTS.monoBold, color: w.text, textAlign: 'center', marginVertical: 12 }}>
          {kode?.kode}
        </Txt>
        <Txt v="sekunder">
          {`Berlaku s.d. ${waktuSingkat(kode?.berlakuSampai)}, sekali pakai. Buka aplikasi di perangkat toko, ke layar masuk, pilih "Jadikan perangkat ini terminal absensi", lalu ketik kode ini — tanpa masuk akun di sana.`}
        </Txt>
      </AppSheet>

      <ConfirmSheet
        visible={tanya !== null}
        onClose={() => setTanya(null)}
        title={tanya?.jenis === 'cabut' ? 'Cabut terminal?' : 'Pindahkan terminal?'}
        message={
          tanya?.jenis === 'cabut'
            ? `${tanya.t.label} langsung tidak bisa dipakai absen. Riwayat absensi tetap tersimpan.`
            : `Perangkat "${tanya?.t.deviceLabel || tanya?.t.label}" dilepas dan harus dipasangkan ulang dengan kode baru.`
        }
        confirmLabel={tanya?.jenis === 'cabut' ? 'Cabut' : 'Terbitkan kode'}
        destructive={tanya?.jenis === 'cabut'}
        busy={sibuk === 'tanya'}
        onConfirm={() => tanya && void ubah('tanya', tanya.jenis === 'cabut' ? 'terminal-revoke' : 'terminal-reissue', { id: tanya.t.id })}
      />

      <AppSheet visible={pinUntuk !== null} onClose={() => { setPinUntuk(null); setPin(''); }} title={`PIN absensi · ${pinUntuk?.nama ?? ''}`} testID="lembar-pin">
        <Field label="PIN baru (6 digit)" value={pin} onChangeText={(t) => setPin(isianPin(t))} secureTextEntry keyboardType="number-pad" maxLength={6} hint="Sampaikan langsung ke karyawannya" testID="pin-baru" />
        <View style={{ gap: 8 }}>
          <Button label="Simpan PIN" disabled={!bolehSimpanPin(pin)} loading={sibuk === 'pin'} onPress={() => pinUntuk && void ubah('pin', 'pin-set', { userId: pinUntuk.userId, pin })} testID="pin-simpan" />
          {pinUntuk?.pinAktif ? <Button label="Hapus PIN" variant="danger" loading={sibuk === 'pin-hapus'} onPress={() => void ubah('pin-hapus', 'pin-remove', { userId: pinUntuk.userId })} testID="pin-hapus" /> : null}
        </View>
      </AppSheet>
    </Screen>
  );
}
