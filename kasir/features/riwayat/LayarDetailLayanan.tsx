// One service sale: its receipt, destinations, synchronisation state, reprint and sharing.
import { useRef, useState } from 'react';
import { View } from 'react-native';
import { useLocalSearchParams } from 'expo-router';
import * as Clipboard from 'expo-clipboard';
import { Button, ButtonRow, Card, EmptyState, MuatHalaman, Screen, Txt, useToast } from '@/components/kit';
import { useAuthStore } from '@/lib/auth';
import { layananHistoryApi } from '@/lib/api';
import { getServiceById, type BarisLayanan, type StatusAntrean } from '@/lib/db';
import { syncSingleService } from '@/lib/sync/kirim';
import { ReceiptPreview } from '@/features/cetak/ReceiptPreview';
import { shareReceiptPdf } from '@/features/cetak/bagikan';
import { bagikanViewSebagaiGambar } from '@/features/cetak/gambar';
import { printerService } from '@/features/cetak/printerService';
import { toPrinterStore } from '@/features/cetak/profil';
import { useReceiptStore } from '@/features/cetak/useReceiptStore';
import { useHakJual } from '@/features/kasir/hak';
import { IkonDokumen, IkonGambar, IkonPrinter, IkonRiwayatDuo, IkonSalin } from '@/features/kasir/ikon';
import { estimasiDiskonLayanan, type BarisLayananRingkas } from '@/features/layanan/estimasi';
import { buildServiceReceipt } from '@/features/layanan/struk';
import { ambilTercatat } from '@/features/layanan/tercatat';
import { AWALAN_SERVER_LAYANAN } from './gabung';
import { LencanaSinkron, waktuEntri } from './tampilan';
import { bacaRekaman } from './detail';
import { useRekamanDetail } from './useRekamanDetail';

interface Rekaman {
  id: string;
  lines: BarisLayananRingkas[];
  nota: string | null;
  metode: string | null;
  pelanggan: string | null;
  diskonPersen: number;
  status: StatusAntrean;
  error: string | null;
  waktu: string;
}

const barisDari = (v: unknown): BarisLayananRingkas[] => (Array.isArray(v) ? v.filter((x) => typeof x === 'object' && x !== null) : []);

const bacaLayanan = (id: string) =>
  bacaRekaman<Rekaman, BarisLayanan>(id, {
    awalan: AWALAN_SERVER_LAYANAN,
    server: (x) => layananHistoryApi.detail(x),
    dariServer: (d) => {
      const baris = barisDari(d.baris);
      return {
        id,
        lines: (baris.length ? baris : [d]).map((l: any) => ({ ...l, qty: l.qty ?? 1 })),
        nota: d.nota ?? null,
        metode: d.metode ?? null,
        pelanggan: d.pelanggan ?? null,
        diskonPersen: 0,
        status: 'SYNCED',
        error: null,
        waktu: d.tanggal ?? '',
      };
    },
    lokal: (x) => ambilTercatat(x) ?? getServiceById(x),
    dariLokal: (row, p) => ({
      id,
      lines: barisDari(p.items),
      nota: row.server_nota,
      metode: p.metode ?? null,
      pelanggan: p.pelanggan ?? null,
      diskonPersen: Number(p.diskonPersen) || 0,
      status: row.status,
      error: row.error,
      waktu: row.created_at,
    }),
  });

export function LayarDetailLayanan() {
  const { id } = useLocalSearchParams<{ id?: string }>();
  const toast = useToast();
  const hak = useHakJual();
  const user = useAuthStore((s) => s.user);
  const profil = useReceiptStore();
  const [mengulang, setMengulang] = useState(false);
  const [mencetak, setMencetak] = useState(false);
  const pratinjau = useRef<View>(null);

  const { rekaman: r, galat, muat: baca } = useRekamanDetail(id, bacaLayanan);

  const kepala = { title: 'Detail Layanan', subtitle: 'Rincian transaksi jasa', showBack: true };
  if (r === undefined)
    return (
      <Screen header={kepala} contentStyle={{ padding: 16 }}>
        {galat ? <EmptyState title="Transaksi gagal dimuat" description={galat} action={{ label: 'Coba Lagi', onPress: () => void baca() }} /> : <MuatHalaman />}
      </Screen>
    );
  if (r === null)
    return (
      <Screen header={kepala}>
        <EmptyState
          icon={IkonRiwayatDuo}
          title="Transaksi tidak ditemukan"
          description="Nota jasa ini tidak ada di antrean perangkat maupun di server. Buka kembali dari Riwayat."
        />
      </Screen>
    );

  const adaDiskonBaris = r.lines.some((l) => Number(l.diskon) > 0);
  const struk = buildServiceReceipt(r.lines, {
    nota: r.nota ?? r.id.replace(AWALAN_SERVER_LAYANAN, ''),
    createdAt: r.waktu,
    kasir: user?.name,
    pelanggan: r.pelanggan,
    metode: r.metode,
    diskon: r.diskonPersen > 0 && !adaDiskonBaris ? estimasiDiskonLayanan(r.lines, r.diskonPersen) : 0,
  });
  const nomor = struk.transaction.nota;
  const nama = r.lines.length === 1 ? (r.lines[0]!.nama?.trim() || 'Jasa') : `${r.lines.length} layanan`;
  const tujuan = r.lines.filter((l) => typeof l.tujuan === 'string' && l.tujuan.trim());

  const ulang = async () => {
    setMengulang(true);
    try {
      const h = await syncSingleService(r.id);
      if (h.success) toast.show('Transaksi jasa berhasil disinkronkan', 'success');
      else toast.show(`Gagal sinkron: ${h.error ?? 'unknown error'}`, 'error');
    } finally {
      setMengulang(false);
      await baca();
    }
  };
  const cetak = async () => {
    setMencetak(true);
    try {
      const h = await printerService.printSavedReceipt(toPrinterStore(profil, 'JASA'), struk.transaction, struk.items);
      if (h.ok) toast.show('Struk dikirim ke printer', 'success');
      else toast.show(h.message, h.reason === 'NO_PRINTER' ? 'info' : 'error');
    } finally {
      setMencetak(false);
    }
  };

  return (
    <Screen testID="layar-detail-layanan" header={kepala} contentStyle={{ padding: 16, gap: 14 }} readable>
      <Card style={{ gap: 6 }}>
        <View className="flex-row items-center" style={{ gap: 8, flexWrap: 'wrap' }}>
          <Txt v="kodeBesar" selectable>
            {nomor}
          </Txt>
          <LencanaSinkron status={r.status} />
        </View>
        <Txt v="badanTegas">{nama}</Txt>
        <Txt v="sekunder">{waktuEntri(r.waktu, true, true)}</Txt>
        {r.error ? (
          <Txt v="sekunder" className="text-error-600">
            Error: {r.error}
          </Txt>
        ) : null}
        {r.status === 'FAILED' ? (
          <View style={{ marginTop: 6 }}>
            <Button label="Coba Lagi" loadingLabel="Mencoba lagi..." loading={mengulang} onPress={() => void ulang()} />
          </View>
        ) : null}
      </Card>

      {r.lines.length ? (
        <View style={{ gap: 8 }}>
          {hak.cetakUlang ? (
            <ButtonRow>
              <Button label="Cetak Struk" icon={IkonPrinter} variant="secondary" loading={mencetak} onPress={() => void cetak()} />
              <Button
                label="Bagikan PDF"
                icon={IkonDokumen}
                variant="secondary"
                onPress={() => void shareReceiptPdf(profil, struk.transaction, struk.items, 'JASA').then((h) => !h.ok && h.message && toast.show(h.message, 'error'))}
              />
            </ButtonRow>
          ) : null}
          <ButtonRow>
            <Button
              label="Bagikan Gambar"
              icon={IkonGambar}
              variant="secondary"
              onPress={() => void bagikanViewSebagaiGambar(pratinjau, { dialogTitle: `Struk ${nomor}` }).then((h) => !h.ok && h.message && toast.show(h.message, 'error'))}
            />
            <Button
              label="Salin nota"
              icon={IkonSalin}
              variant="secondary"
              onPress={() => void Clipboard.setStringAsync(nomor).then(() => toast.show('Nomor nota disalin', 'success'), () => toast.show('Gagal menyalin nomor nota', 'error'))}
            />
          </ButtonRow>
        </View>
      ) : null}

      {tujuan.length ? (
        <View style={{ gap: 8 }}>
          <Txt v="labelBagian">Tujuan</Txt>
          <Card style={{ gap: 6 }}>
            {tujuan.map((l, i) => (
              <View key={i}>
                <Txt v="badanTegas">{l.nama?.trim() || 'Jasa'}</Txt>
                <Txt v="sekunder">
                  {l.provider ? `${l.provider} · ` : ''}
                  {l.tujuan}
                </Txt>
              </View>
            ))}
          </Card>
        </View>
      ) : null}

      <View style={{ gap: 8 }}>
        <Txt v="labelBagian">Struk</Txt>
        <ReceiptPreview ref={pratinjau} store={profil} transaction={struk.transaction} items={struk.items} jenis="JASA" />
      </View>
    </Screen>
  );
}
