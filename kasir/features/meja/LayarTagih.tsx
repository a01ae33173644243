// Charging a bill, whole or a part: the server's figures fix the amount; the device picks method and cash, and
// keeps one charge id across a lost answer so a second press charges once.
import { useMemo, useRef, useState } from 'react';
import { View } from 'react-native';
import { useLocalSearchParams, useRouter } from 'expo-router';
import { keepPreviousData, useQuery, useQueryClient } from '@tanstack/react-query';
import { AmountInput, Button, Card, Chip, ChipRow, ListSkeleton, MoneyRow, Screen, SectionLabel, Txt, Uang, useToast } from '@/components/kit';
import { mejaApi } from '@/lib/api';
import { adalahApiError } from '@/lib/api/errors';
import { useAuthStore } from '@/lib/auth';
import { useOnlineStatus } from '@/lib/online';
import { getCashSessionId, idKlien } from '@/lib/perangkat';
import { printerService } from '@/features/cetak/printerService';
import { toPrinterStore } from '@/features/cetak/profil';
import { useReceiptStore } from '@/features/cetak/useReceiptStore';
import { CheckoutSuccessDialog } from '@/features/pembayaran/CheckoutSuccessDialog';
import { METODE_BAWAAN, quickAmounts } from '@/features/pembayaran/logika';
import { useBillMeja, useIzinMeja, useMejaNonaktif, useMuatUlangMeja } from './kait';
import { MejaNonaktif } from './LayarPapan';
import { namaPelayan, RincianFigur } from './LayarBill';
import { billTerbuka, galatPerluMuatUlang, kunciBill, namaBill, rupiah, type PreBill } from './logika';
import { idSetelahGagal, labelPajakTagih, PESAN_TAGIH_MUAT_ULANG, type HasilTagih } from './tagih';

export function LayarTagih() {
  const { id = '', itemIds = '' } = useLocalSearchParams<{ id: string; itemIds?: string }>();
  const router = useRouter();
  const toast = useToast();
  const qc = useQueryClient();
  const izin = useIzinMeja();
  const online = useOnlineStatus().online;
  const user = useAuthStore((s) => s.user);
  const profil = useReceiptStore();
  const q = useBillMeja(String(id));
  const nonaktif = useMejaNonaktif(kunciBill(String(id)), q.error);
  const muatUlang = useMuatUlangMeja(String(id));
  const ids = useMemo(() => String(itemIds || '').split(',').filter(Boolean), [itemIds]);
  const bill = q.data;
  const versi = bill?.pesanan.versi;
  const figur = useQuery<PreBill>({
    queryKey: ['meja-pre-bill', String(id), versi, ids],
    enabled: !!bill && online,
    placeholderData: keepPreviousData,
    retry: false,
    queryFn: async () => (await mejaApi.preBill(String(id), ids.length ? ids : null)) as PreBill,
  });
  const [metode, setMetode] = useState<string>('TUNAI');
  const [bayar, setBayar] = useState(0);
  const [sibuk, setSibuk] = useState(false);
  const [hasil, setHasil] = useState<HasilTagih | null>(null);
  const [mencetak, setMencetak] = useState(false);
  const kunci = useRef(idKlien());
  // A charge that got no answer may have been recorded (and closed the bill): the next press sends that same
  // request again, whatever the reloaded bill now says, and the server answers the recorded charge.
  const [tertunda, setTertunda] = useState<Record<string, unknown> | null>(null);

  if (nonaktif) return <MejaNonaktif judul="Tagih bill" />;
  const f = figur.data;
  const segar = !!f && !figur.isPlaceholderData && !figur.isFetching && f.versi === versi;
  const sebagian = ids.length > 0;
  const p = bill?.pesanan;
  const judul = p ? `${sebagian ? 'Tagih sebagian' : 'Tagih'} ${namaBill(p)}` : 'Tagih bill';
  const adaDraft = !!bill && bill.items.some((i) => i.status === 'DRAFT');
  const catatan = !online
    ? 'Offline — tagih bill butuh koneksi ke server.'
    : !izin.tagih
      ? 'Jabatan Anda tidak berwenang menagih bill.'
      : sebagian && !izin.pisah
        ? 'Jabatan Anda tidak berwenang memisah bill.'
        : adaDraft
          ? 'Masih ada item yang belum dikirim ke dapur. Kirim dulu dari layar bill.'
          : null;
  const total = f ? rupiah(f.total) : 0;
  const tunai = metode === 'TUNAI';
  const dibayar = tunai ? bayar : total;
  const bisa = tertunda
    ? online && !sibuk
    : !!p && billTerbuka(p) && segar && (f?.itemIds.length ?? 0) > 0 && !catatan && dibayar >= total && !sibuk;

  const tagih = async () => {
    if (!bisa || !p) return;
    if (!tertunda && !f) return;
    setSibuk(true);
    const body = tertunda ?? {
      versi: f!.versi ?? p.versi,
      id: kunci.current,
      itemIds: f!.itemIds,
      paymentMethod: metode,
      paymentAmount: dibayar,
      sesiId: await getCashSessionId(),
      createdAt: new Date().toISOString(),
    };
    try {
      const h = (await mejaApi.tagih(p.id, body)) as HasilTagih;
      kunci.current = idKlien();
      setTertunda(null);
      setHasil(h);
    } catch (e) {
      kunci.current = idSetelahGagal(kunci.current, e, idKlien);
      setTertunda(kunci.current === body.id ? body : null);
      if (galatPerluMuatUlang(e)) {
        toast.show(PESAN_TAGIH_MUAT_ULANG, 'info');
      } else if (adalahApiError(e)) {
        toast.show(e.message || 'Gagal menagih', 'error');
      } else {
        toast.show(`${(e instanceof Error && e.message) || 'Gagal menagih'} — ketuk Tagih lagi, tagihan tidak akan dobel.`, 'error');
      }
    } finally {
      setSibuk(false);
      void muatUlang();
      void qc.invalidateQueries({ queryKey: ['meja-pre-bill', String(id)] });
    }
  };

  const cetak = async () => {
    if (!hasil || !p) return;
    setMencetak(true);
    try {
      const r = await printerService.printSavedReceipt(
        toPrinterStore(profil),
        {
          nota: hasil.nota,
          kasir: namaPelayan(user?.name),
          createdAt: new Date().toISOString(),
          subtotal: rupiah(hasil.subtotal),
          discount: 0,
          tax: rupiah(hasil.pajak),
          total: rupiah(hasil.total),
          paymentAmount: rupiah(hasil.dibayar),
          kembalian: rupiah(hasil.kembalian),
          biaya: rupiah(hasil.biaya),
          biayaNama: 'Service',
          labelPajak: labelPajakTagih(hasil, f ?? null),
          pembulatan: rupiah(hasil.pembulatan),
          metode,
          jenisOrder: p.jenis,
          mejaLabel: p.mejaKode || p.label,
        },
        hasil.baris.map((b) => ({ nama: b.nama + (b.satuan ? ` (${b.satuan})` : ''), qty: b.qty, harga: rupiah(b.harga), catatan: b.catatan })),
        { openDrawer: metode === 'TUNAI' },
      );
      toast.show(r.ok ? 'Struk terkirim ke printer' : r.message, r.ok ? 'success' : 'error');
    } finally {
      setMencetak(false);
    }
  };

  const tutup = () => {
    const h = hasil;
    setHasil(null);
    if (h && !h.lunas) {
      toast.show('Bagian ini lunas — sisa bill masih terbuka.', 'info', { lintasLayar: true });
      router.replace({ pathname: '/(app)/meja-bill', params: { id: String(id) } });
    } else router.replace('/(app)/meja');
  };

  return (
    <Screen testID="layar-tagih" header={{ title: judul, showBack: true }}>
      <View style={{ padding: 16, gap: 16 }}>
        {!bill ? <ListSkeleton /> : null}
        {p && !billTerbuka(p) && !hasil && !tertunda ? (
          <Card>
            <Txt v="judulKartu">{p.status === 'BATAL' ? 'Bill dibatalkan' : 'Bill sudah ditagih'}</Txt>
          </Card>
        ) : null}
        {catatan ? (
          <Txt v="sekunder" className="text-warning-700" testID="catatan-tagih">
            {catatan}
          </Txt>
        ) : null}
        {f ? (
          <Card style={{ opacity: segar ? 1 : 0.6 }}>
            <SectionLabel>{`Rincian - ${f.baris.length} baris`}</SectionLabel>
            {f.baris.map((b, i) => (
              <View key={i} className="flex-row" style={{ gap: 8, paddingVertical: 4 }}>
                <Txt v="badan" style={{ flex: 1 }}>{`${b.qty} × ${b.nama}${b.satuan ? ` (${b.satuan})` : ''}`}</Txt>
                <Uang nilai={rupiah(b.jumlah)} v="uangKecil" />
              </View>
            ))}
            <RincianFigur f={f} />
          </Card>
        ) : figur.error ? (
          <Txt className="text-error-600">{(figur.error as Error).message}</Txt>
        ) : null}
        <Card>
          <SectionLabel>Metode pembayaran</SectionLabel>
          <ChipRow>
            {METODE_BAWAAN.map((m) => (
              <Chip key={m} label={m === 'TUNAI' ? 'Tunai' : m === 'TRANSFER' ? 'Transfer' : 'QRIS'} active={metode === m} onPress={() => setMetode(m)} testID={`metode-${m}`} />
            ))}
          </ChipRow>
          {metode === 'QRIS' ? <Txt v="redup">Konfirmasi setelah pembayaran masuk. Tidak menambah saldo laci.</Txt> : null}
          {tunai ? (
            <View style={{ gap: 8, marginTop: 8 }}>
              <Txt v="labelIsian">Jumlah bayar</Txt>
              <AmountInput value={bayar} onChangeValue={setBayar} accessibilityLabel="Jumlah bayar" testID="jumlah-bayar" />
              <View className="flex-row flex-wrap" style={{ gap: 8 }}>
                {quickAmounts(total).map((j) => (
                  <Button key={j.nilai} label={j.pas ? 'Uang pas' : 'Rp ' + j.nilai.toLocaleString('id-ID')} size="sm" variant="secondary" fullWidth={false} onPress={() => setBayar(j.nilai)} />
                ))}
              </View>
              {bayar < total ? <MoneyRow label="Kurang" nilai={total - bayar} tone="error" /> : <MoneyRow label="Kembalian" nilai={bayar - total} />}
            </View>
          ) : (
            <View style={{ gap: 4, marginTop: 8 }}>
              <Txt v="badanTegas">{`Dibayar pas · ${metode === 'TRANSFER' ? 'Transfer' : 'QRIS'}`}</Txt>
              <Txt v="redup">Non-tunai — tanpa kembalian, tidak menambah saldo laci.</Txt>
            </View>
          )}
        </Card>
        <Card>
          <MoneyRow label="Total" nilai={total} penekanan />
          <View style={{ marginTop: 8 }}>
            <Button label="Tagih & terbitkan nota" loading={sibuk} loadingLabel="Menagih..." disabled={!bisa} onPress={tagih} testID="tagih-terbitkan" />
          </View>
        </Card>
      </View>
      <CheckoutSuccessDialog
        visible={!!hasil}
        nota={hasil?.nota ?? ''}
        total={rupiah(hasil?.total)}
        kembalian={rupiah(hasil?.kembalian)}
        printing={mencetak}
        onPrint={cetak}
        onClose={tutup}
      />
    </Screen>
  );
}
