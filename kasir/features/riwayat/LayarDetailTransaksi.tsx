// One goods sale: the receipt preview, its synchronisation state, reprint, PDF, image, copy its number,
// and, for a sale the server refused, retry or (for a user who may manage the cashier) discard.
import { useRef, useState } from 'react';
import { View } from 'react-native';
import { useLocalSearchParams, useRouter } from 'expo-router';
import * as Clipboard from 'expo-clipboard';
import { Button, ButtonRow, Card, ConfirmSheet, EmptyState, MuatHalaman, Screen, Txt, useToast } from '@/components/kit';
import { useAuthStore } from '@/lib/auth';
import { useMasihDiLayar } from '@/lib/cache/kait';
import { posHistoryApi } from '@/lib/api';
import { buangTransaksiMati, getTransactionById, type BarisTransaksi, type StatusAntrean } from '@/lib/db';
import { formatPrice } from '@/lib/format';
import { syncSingleTransaction } from '@/lib/sync/kirim';
import { ReceiptPreview } from '@/features/cetak/ReceiptPreview';
import { shareReceiptPdf } from '@/features/cetak/bagikan';
import { bagikanViewSebagaiGambar } from '@/features/cetak/gambar';
import { printerService } from '@/features/cetak/printerService';
import { toPrinterStore } from '@/features/cetak/profil';
import { useReceiptStore } from '@/features/cetak/useReceiptStore';
import { useHakJual } from '@/features/kasir/hak';
import { IkonDokumen, IkonGambar, IkonPrinter, IkonRiwayatDuo, IkonSalin } from '@/features/kasir/ikon';
import { barisStrukDari, namaKasir, transaksiStrukDari } from '@/features/pembayaran/logika';
import { deriveTransactionTotals } from '@/lib/qty';
import { AWALAN_SERVER } from './gabung';
import { bacaRekaman, recordDariServer } from './detail';
import { useRekamanDetail } from './useRekamanDetail';
import { LencanaSinkron, waktuEntri } from './tampilan';

export const PENJELASAN_MATI =
  'Server menolak transaksi ini dan tidak akan mengulanginya sendiri. Perbaiki penyebabnya (mis. harga barang di Kelola Barang) lalu tekan Coba Lagi. Bila memang tidak bisa dikirim, buang dari perangkat — salin nota dulu bila perlu dicatat manual.';

interface Rekaman {
  id: string;
  payload: Record<string, any>;
  nota: string;
  notaServer: string | null;
  status: StatusAntrean;
  error: string | null;
  waktu: string;
  jamDiketahui: boolean;
  kasir: string | null;
}

const bacaTransaksi = (id: string) =>
  bacaRekaman<Rekaman, BarisTransaksi>(id, {
    awalan: AWALAN_SERVER,
    server: (x) => posHistoryApi.detail(x),
    dariServer: (d) => ({ id, ...recordDariServer(d) }),
    lokal: getTransactionById,
    dariLokal: (row, payload) => ({
      id,
      payload,
      nota: row.nota,
      notaServer: row.server_nota,
      status: row.status,
      error: row.error,
      waktu: row.created_at,
      jamDiketahui: true,
      kasir: null,
    }),
  });

export function LayarDetailTransaksi() {
  const { id } = useLocalSearchParams<{ id?: string }>();
  const router = useRouter();
  const toast = useToast();
  const masihDiLayar = useMasihDiLayar();
  const hak = useHakJual();
  const user = useAuthStore((s) => s.user);
  const profil = useReceiptStore();
  const [mengulang, setMengulang] = useState(false);
  const [mencetak, setMencetak] = useState(false);
  const [konfirmasi, setKonfirmasi] = useState(false);
  const [membuang, setMembuang] = useState(false);
  const pratinjau = useRef<View>(null);

  const { rekaman, galat, muat: baca } = useRekamanDetail(id, bacaTransaksi);

  if (rekaman === undefined)
    return (
      <Screen header={{ title: 'Detail Transaksi', subtitle: 'Rincian struk', showBack: true }} contentStyle={{ padding: 16 }}>
        {galat ? <EmptyState title="Transaksi gagal dimuat" description={galat} action={{ label: 'Coba Lagi', onPress: () => void baca() }} /> : <MuatHalaman />}
      </Screen>
    );
  if (rekaman === null)
    return (
      <Screen testID="detail-tidak-ada" header={{ title: 'Detail Transaksi', subtitle: 'Rincian struk', showBack: true }}>
        <EmptyState
          icon={IkonRiwayatDuo}
          title="Transaksi tidak ditemukan"
          description="Nota ini tidak ada di antrean perangkat maupun di server. Buka kembali dari Riwayat."
        />
      </Screen>
    );

  const nomor = rekaman.notaServer ?? rekaman.nota;
  const kasir = namaKasir(rekaman.kasir ?? user?.name);
  const trx = transaksiStrukDari(rekaman.payload, { nota: nomor, kasir, createdAt: rekaman.waktu });
  const baris = barisStrukDari(rekaman.payload);
  const total = deriveTransactionTotals(rekaman.payload).total;
  const gagal = rekaman.status === 'FAILED' || rekaman.status === 'DEAD';

  const ulang = async () => {
    setMengulang(true);
    try {
      const r = await syncSingleTransaction(rekaman.id);
      if (r.success) toast.show(`Transaksi ${nomor} berhasil disinkronkan`, 'success');
      else toast.show(`Gagal sinkron ${nomor}: ${r.error ?? 'unknown error'}`, 'error');
    } finally {
      setMengulang(false);
      await baca();
    }
  };
  const cetakUlang = async () => {
    setMencetak(true);
    try {
      const r = await printerService.printSavedReceipt(toPrinterStore(profil), trx, baris, { reprint: true });
      if (r.ok) toast.show('Struk dikirim ulang ke printer', 'success');
      else toast.show(r.message, r.reason === 'NO_PRINTER' ? 'info' : 'error');
    } finally {
      setMencetak(false);
    }
  };
  const buang = async () => {
    setMembuang(true);
    try {
      if (await buangTransaksiMati(rekaman.id)) {
        toast.show(`Transaksi ${nomor} dibuang dari perangkat`, 'success', { lintasLayar: true });
        setKonfirmasi(false);
        // A screen opened while the device discarded it is not the one to leave; back here, the sale reads as gone.
        if (!masihDiLayar()) return;
        if (router.canGoBack()) router.back();
        else router.replace('/(app)/history');
      } else {
        setKonfirmasi(false);
        await baca();
      }
    } finally {
      setMembuang(false);
    }
  };

  return (
    <Screen testID="layar-detail-transaksi" header={{ title: 'Detail Transaksi', subtitle: 'Rincian struk', showBack: true }} contentStyle={{ padding: 16, gap: 14 }} readable>
      <Card style={{ gap: 6 }}>
        <View className="flex-row items-center" style={{ gap: 8, flexWrap: 'wrap' }}>
          <Txt testID="detail-nota" v="kodeBesar" selectable>
            {nomor}
          </Txt>
          <LencanaSinkron status={rekaman.status} />
        </View>
        {rekaman.notaServer && rekaman.notaServer !== rekaman.nota ? <Txt v="redup">struk: {rekaman.nota}</Txt> : null}
        <Txt v="sekunder">{waktuEntri(rekaman.waktu, rekaman.jamDiketahui, true)}</Txt>
        {rekaman.error ? (
          <Txt testID="detail-error" v="sekunder" className="text-error-600">
            Error: {rekaman.error}
          </Txt>
        ) : null}
        {rekaman.status === 'DEAD' ? (
          <View className="rounded-xl bg-background-error" style={{ padding: 10, marginTop: 4 }}>
            <Txt testID="penjelasan-mati" v="sekunder" className="text-error-700">
              {PENJELASAN_MATI}
            </Txt>
          </View>
        ) : null}
        {gagal ? (
          <View style={{ gap: 8, marginTop: 6 }}>
            <Button testID="detail-ulang" label="Coba Lagi" loadingLabel="Mencoba lagi..." loading={mengulang} onPress={() => void ulang()} />
            {rekaman.status === 'DEAD' && hak.kelolaKasir ? (
              <Button testID="buang-transaksi" label="Buang transaksi" variant="danger" onPress={() => setKonfirmasi(true)} />
            ) : null}
          </View>
        ) : null}
      </Card>

      <View style={{ gap: 8 }}>
        {hak.cetakUlang ? (
          <ButtonRow>
            <Button testID="cetak-ulang" label="Cetak Ulang" icon={IkonPrinter} variant="secondary" loading={mencetak} onPress={() => void cetakUlang()} />
            <Button
              label="Bagikan PDF"
              icon={IkonDokumen}
              variant="secondary"
              onPress={() =>
                void shareReceiptPdf(profil, trx, baris).then((r) => {
                  if (!r.ok && r.message) toast.show(r.message, 'error');
                })
              }
            />
          </ButtonRow>
        ) : null}
        <ButtonRow>
          <Button
            label="Bagikan Gambar"
            icon={IkonGambar}
            variant="secondary"
            onPress={() =>
              void bagikanViewSebagaiGambar(pratinjau, { dialogTitle: `Struk ${nomor}` }).then((r) => {
                if (!r.ok && r.message) toast.show(r.message, 'error');
              })
            }
          />
          <Button
            testID="salin-nota"
            label="Salin nota"
            icon={IkonSalin}
            variant="secondary"
            onPress={() =>
              void Clipboard.setStringAsync(nomor).then(
                () => toast.show('Nomor nota disalin', 'success'),
                () => toast.show('Gagal menyalin nomor nota', 'error'),
              )
            }
          />
        </ButtonRow>
      </View>

      <View style={{ gap: 8 }}>
        <Txt v="labelBagian">Struk</Txt>
        <ReceiptPreview ref={pratinjau} store={profil} transaction={trx} items={baris} testID="pratinjau-struk" />
      </View>

      <ConfirmSheet
        visible={konfirmasi}
        onClose={() => setKonfirmasi(false)}
        onConfirm={() => void buang()}
        busy={membuang}
        destructive
        title="Buang transaksi ini?"
        message={`Transaksi ${nomor} (Rp ${formatPrice(total)}) tidak pernah diterima server, jadi stok dan omzet toko TIDAK mencatatnya. Setelah dibuang ia hilang dari perangkat ini dan tidak bisa dikembalikan.`}
        confirmLabel="Ya, buang"
      />
    </Screen>
  );
}
