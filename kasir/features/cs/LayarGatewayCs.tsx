// "WhatsApp CS": installs the gateway on this PC for the active store, pairs the store's number by QR,
// shows the connection and removes it again; the bot settings and templates sit below. Without the shell
// only the server's view of the connection is shown.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { View } from 'react-native';
import { useQueryClient } from '@tanstack/react-query';
import { Button, Card, ConfirmSheet, Screen, Txt, useToast } from '@/components/ui';
import { LayarPeta } from '@/components/peta/kait';
import { canOpenAdminMenu, useAksesPenuh } from '@/lib/akses';
import { csGatewayApi } from '@/lib/api';
import { useAuthStore, pesanGalat } from '@/lib/auth';
import { useLayarFokus } from '@/lib/cache/kait';
import { adaShellDesktop } from '@/lib/shell';
import {
  aksiTersedia,
  kartuKoneksiJauh,
  kartuLangkah,
  langkahPairing,
  lepasServerSaja,
  LABEL_AKTIFKAN,
  PenyegarGateway,
  PESAN_LEPAS_BERHASIL,
  PESAN_LEPAS_SEBAGIAN,
  SELANG_DENGAN_SHELL_MS,
  SELANG_TANPA_SHELL_MS,
  type KeadaanAwan,
  type KeadaanGateway,
  type SesiWa,
} from './gateway';
import { keadaanGatewayShell, lepasGatewayShell, pasangGatewayShell } from './shellGateway';
import { KodeQr } from './KodeQr';
import { LencanaNada } from './LencanaNada';
import { CsPengaturanPanel } from './CsPengaturanPanel';

const bacaAwan = async (storeId: string): Promise<KeadaanAwan | null> => {
  try {
    const v = (await csGatewayApi.keadaan(storeId)) as Partial<KeadaanAwan> | null;
    return { terdaftar: v?.terdaftar === true, hidup: v?.hidup === true };
  } catch {
    return null;
  }
};

const bacaSesi = async (storeId: string): Promise<SesiWa | null> => {
  try {
    const v = (await csGatewayApi.status(storeId)) as SesiWa | null;
    return v && typeof v.status === 'string' ? v : null;
  } catch {
    return null;
  }
};

export function LayarGatewayCs() {
  const toast = useToast();
  const qc = useQueryClient();
  const fokus = useLayarFokus();
  const storeId = useAuthStore((s) => s.storeId);
  const akses = useAksesPenuh();
  const bolehUbah = canOpenAdminMenu(akses, 'SETTINGS', 3);
  const bolehBaca = canOpenAdminMenu(akses, 'SETTINGS', 1);
  const adaShell = adaShellDesktop();

  const [shell, setShell] = useState<KeadaanGateway | null>(null);
  const [awan, setAwan] = useState<KeadaanAwan | null>(null);
  const [sesi, setSesi] = useState<SesiWa | null>(null);
  const [sibuk, setSibuk] = useState<string | null>(null);
  const [konfirmasi, setKonfirmasi] = useState(false);

  const storeRef = useRef(storeId);
  storeRef.current = storeId;

  const penyegar = useMemo(
    () =>
      new PenyegarGateway(async (berlaku) => {
        const toko = storeRef.current;
        if (!toko) return;
        const s = await keadaanGatewayShell();
        if (!berlaku()) return;
        setShell(s);
        if (s && !s.tersedia) return;
        const a = await bacaAwan(toko);
        if (!berlaku()) return;
        setAwan(a);
        // The menus' inbox flag reads the same state: it follows at once instead of after its own minute.
        if (a) qc.setQueryData(['cs-keadaan', toko], a);
        if (a?.terdaftar && a.hidup) {
          const ses = await bacaSesi(toko);
          if (!berlaku()) return;
          setSesi(ses);
        } else {
          setSesi(null);
        }
      }),
    [qc],
  );

  useEffect(() => {
    if (!fokus) return;
    penyegar.segera();
    const t = setInterval(() => penyegar.detak(), adaShell ? SELANG_DENGAN_SHELL_MS : SELANG_TANPA_SHELL_MS);
    return () => {
      clearInterval(t);
      penyegar.hentikan();
    };
  }, [fokus, storeId, adaShell, penyegar]);

  const langkah = langkahPairing({ shell: storeId ? shell : null, cloud: awan, sesi: sesi?.status ?? null, storeId });
  const kartu = adaShell ? kartuLangkah(langkah) : kartuKoneksiJauh(awan, sesi?.status ?? null);
  const aksi = aksiTersedia({ adaShell, langkah, bolehUbah, shell, cloud: awan });

  const jalankan = useCallback(
    async (nama: string, kerja: () => Promise<string | null>, cadangan: string) => {
      if (sibuk) return;
      setSibuk(nama);
      try {
        const pesan = await kerja();
        if (pesan) toast.show(pesan, pesan === PESAN_LEPAS_SEBAGIAN ? 'info' : 'success');
        penyegar.segera();
      } catch (e) {
        toast.show(pesanGalat(e, cadangan), 'error');
      } finally {
        setSibuk(null);
      }
    },
    [sibuk, toast, penyegar],
  );

  const aktifkan = () =>
    void jalankan(
      'aktifkan',
      async () => {
        if (!storeId) throw new Error('Belum ada toko yang dipilih.');
        // Held only for this call: the registration goes from the answer straight into the shell.
        const r = (await csGatewayApi.daftar(storeId)) as { storeId: string; token: string; webhookSecret: string };
        await pasangGatewayShell({ storeId: r.storeId, token: r.token, webhookSecret: r.webhookSecret });
        penyegar.tandaiAksi();
        return 'Gateway WhatsApp dipasang di PC ini';
      },
      'Gagal mengaktifkan WhatsApp CS',
    );

  const hubungkan = () =>
    void jalankan(
      'hubungkan',
      async () => {
        if (!storeId) throw new Error('Belum ada toko yang dipilih.');
        const r = (await csGatewayApi.hubungkan(storeId)) as SesiWa;
        penyegar.tandaiAksi();
        setSesi(r && typeof r.status === 'string' ? r : null);
        return null;
      },
      'Gagal memulai pairing',
    );

  const lepas = () => {
    setKonfirmasi(false);
    const hanyaServer = lepasServerSaja(shell, awan);
    void jalankan(
      'lepas',
      async () => {
        if (!storeId) throw new Error('Belum ada toko yang dipilih.');
        // The session ends while the gateway still runs; then the registration; then this PC's copy.
        let serverGagal = false;
        await csGatewayApi.putuskan(storeId).catch(() => (serverGagal = true));
        await csGatewayApi.cabut(storeId).catch(() => (serverGagal = true));
        if (!hanyaServer) await lepasGatewayShell();
        penyegar.tandaiAksi();
        setSesi(null);
        return serverGagal ? PESAN_LEPAS_SEBAGIAN : PESAN_LEPAS_BERHASIL;
      },
      'Gagal melepas WhatsApp CS',
    );
  };

  const nomor = kartu.tersambung ? sesi?.linkedNumber : null;
  const qr = adaShell && langkah === 'MENUNGGU_SCAN' && sesi?.qr ? sesi.qr : null;

  return (
    <LayarPeta nama="WhatsApp CS">
      <Screen
        testID="layar-cs-whatsapp"
        readable
        header={{
          title: 'WhatsApp CS',
          subtitle: adaShell ? 'Nomor toko untuk melayani pelanggan' : 'Bot & template — pemindaian di PC toko',
          showBack: true,
        }}
        contentStyle={{ padding: 16, gap: 16 }}
      >
        <Card testID="kartu-status-cs">
          <View style={{ flexDirection: 'row', alignItems: 'center', justifyContent: 'space-between', gap: 8, marginBottom: 10 }}>
            <Txt v="judulKartu" role="heading" aria-level={2}>
              Status
            </Txt>
            <LencanaNada label={kartu.label} tone={kartu.tone} testID="lencana-status-cs" />
          </View>
          <Txt v="sekunder" testID="keterangan-status-cs">
            {kartu.keterangan}
          </Txt>
          {nomor ? (
            <Txt v="badanTegas" style={{ marginTop: 8 }} testID="nomor-cs">
              {`Nomor: ${nomor}`}
            </Txt>
          ) : null}
        </Card>

        {qr ? (
          <Card testID="kartu-qr-cs">
            <KodeQr nilai={qr} />
            <Txt v="redup" style={{ textAlign: 'center', marginTop: 12 }}>
              Kode diperbarui otomatis. Jangan tutup aplikasi ini selama memindai.
            </Txt>
          </Card>
        ) : null}

        {aksi.length > 0 ? (
          <View style={{ gap: 10 }}>
            {aksi.includes('aktifkan') ? (
              <Button
                label={LABEL_AKTIFKAN}
                loading={sibuk === 'aktifkan'}
                loadingLabel="Mengaktifkan…"
                disabled={sibuk !== null}
                onPress={aktifkan}
                testID="cs-aktifkan"
              />
            ) : null}
            {aksi.includes('hubungkan') ? (
              <Button
                label="Hubungkan WhatsApp"
                loading={sibuk === 'hubungkan'}
                loadingLabel="Menyiapkan kode…"
                disabled={sibuk !== null}
                onPress={hubungkan}
                testID="cs-hubungkan"
              />
            ) : null}
            {aksi.includes('lepas') ? (
              <Button
                label="Lepas dari PC ini"
                variant="outline"
                loading={sibuk === 'lepas'}
                disabled={sibuk !== null}
                onPress={() => setKonfirmasi(true)}
                testID="cs-lepas"
              />
            ) : null}
          </View>
        ) : null}

        {storeId && bolehBaca ? <CsPengaturanPanel storeId={storeId} bolehUbah={bolehUbah} /> : null}
      </Screen>
      <ConfirmSheet
        visible={konfirmasi}
        onClose={() => setKonfirmasi(false)}
        onConfirm={lepas}
        title="Lepas WhatsApp CS dari PC ini?"
        message="Nomor WhatsApp toko diputus dan gateway dihapus dari PC ini. Pelanggan tidak lagi dibalas sampai dipasang ulang (perlu scan QR lagi)."
        confirmLabel="Lepas"
        destructive
      />
    </LayarPeta>
  );
}
