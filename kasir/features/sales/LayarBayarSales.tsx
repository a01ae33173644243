// The field sale's payment: the customer, the method and its fields, then the sale is queued (and sent at once
// when online) and its receipt offered for printing.
import { useRef, useState } from 'react';
import { View } from 'react-native';
import { useLocalSearchParams, useRouter, type Href } from 'expo-router';
import { useQueryClient } from '@tanstack/react-query';
import { Button, Card, Chip, ChipRow, Field, FieldGroup, Screen, Txt, Uang, haptics, useToast } from '@/components/kit';
import { formatAmountInput, formatCurrency, parseAmountInput, tanggalLokal } from '@/lib/format';
import { useAuthStore } from '@/lib/auth';
import * as db from '@/lib/db';
import { isOnline } from '@/lib/sync/penuh';
import { syncPendingSalesTx } from '@/lib/sync';
import { CheckoutSuccessDialog } from '@/features/pembayaran/CheckoutSuccessDialog';
import { printerService } from '@/features/cetak/printerService';
import { KartuTotal } from './LayarJualSales';
import {
  adalahKredit,
  bangunTransaksi,
  cekPembayaran,
  dataStruk,
  notaUsulan,
  pesanSetelahSimpan,
  ringkas,
  tampilNota,
  type DataStruk,
  type MetodeSales,
} from './logika';
import { useSalesCartStore } from './useSalesCartStore';

/** The last catalogue number a sale proposed: it is proposed once only. */
export const META_NOTA_TERPAKAI = 'sales_nota_terpakai';

const METODE: { v: MetodeSales; label: string }[] = [
  { v: 'TUNAI', label: 'Tunai' },
  { v: 'TRANSFER', label: 'Transfer' },
  { v: 'TEMPO', label: 'Tempo' },
  { v: 'SEBAGIAN', label: 'Sebagian' },
];

interface Selesai {
  struk: DataStruk;
  sisaHutang: number | null;
}

export function LayarBayarSales() {
  const router = useRouter();
  const toast = useToast();
  const qc = useQueryClient();
  const { nota } = useLocalSearchParams<{ nota?: string }>();
  const c = useSalesCartStore();
  const r = ringkas(c.items, c.metode === 'SEBAGIAN' ? c.bayarAwal : 0);
  const [sibuk, setSibuk] = useState(false);
  const [selesai, setSelesai] = useState<Selesai | null>(null);
  const [cetak, setCetak] = useState(false);
  const jalan = useRef(false);

  const proses = async () => {
    if (jalan.current) return;
    const s = useSalesCartStore.getState();
    const alasan = cekPembayaran(s);
    if (alasan) {
      toast.show(alasan, 'error');
      return;
    }
    jalan.current = true;
    setSibuk(true);
    try {
      const usul = notaUsulan(typeof nota === 'string' ? nota : '', await db.getSyncMeta(META_NOTA_TERPAKAI));
      if (usul) await db.setSyncMeta(META_NOTA_TERPAKAI, usul);
      const t = bangunTransaksi(s, usul);
      const id = `sales-${Date.now()}`;
      const { user, storeName } = useAuthStore.getState();
      await db.insertPendingSalesTx(id, t, undefined, user ? { id: user.id, nama: user.name } : null);
      const online = await isOnline().catch(() => false);
      if (online) await syncPendingSalesTx().catch(() => null);
      const baris = await db.getSalesTxById(id);
      const hasil = pesanSetelahSimpan(online, baris?.status);
      toast.show(hasil.pesan, hasil.jenis === 'galat' ? 'error' : hasil.jenis === 'info' ? 'info' : 'success');
      const struk = dataStruk(t, { namaToko: storeName, namaUser: user?.name });
      // Sent at once: the receipt carries the number the server gave it.
      if (baris?.status === 'SYNCED' && baris.nota) struk.transaction.nota = baris.nota;
      setSelesai({ struk, sisaHutang: struk.transaction.sisaHutang });
      useSalesCartStore.getState().clear();
      haptics.success();
      void qc.invalidateQueries({ queryKey: ['sales-local-queue'] });
      void qc.invalidateQueries({ queryKey: ['sales-dashboard'] });
      if (baris?.status === 'SYNCED') void qc.invalidateQueries({ queryKey: ['sales-transactions'] });
    } catch (e) {
      haptics.error();
      toast.show(e instanceof Error && e.message ? e.message : 'Gagal menyimpan transaksi', 'error');
    } finally {
      jalan.current = false;
      setSibuk(false);
    }
  };

  const cetakStruk = async () => {
    if (!selesai) return;
    setCetak(true);
    try {
      const { store, transaction, items } = selesai.struk;
      const h = await printerService.printSavedReceipt(store, transaction, items);
      if (h.ok) toast.show('Struk terkirim ke printer', 'success');
      else toast.show(h.message, h.reason === 'NO_PRINTER' ? 'info' : 'error');
    } finally {
      setCetak(false);
    }
  };

  const tutup = () => {
    setSelesai(null);
    router.replace('/(sales)/transactions' as Href);
  };

  const kredit = adalahKredit(c.metode);
  return (
    <Screen
      testID="layar-sales-bayar"
      header={{ title: 'Pembayaran', subtitle: `${tampilNota(typeof nota === 'string' ? nota : '')} · ${formatCurrency(r.totalJual)}`, showBack: true }}
      readable
      contentStyle={{ padding: 16, gap: 4 }}
    >
      <Field label="Nama Pelanggan" placeholder="opsional" value={c.pelanggan} onChangeText={c.setPelanggan} testID="isian-pelanggan" />
      <FieldGroup label="Metode Pembayaran" required>
        <ChipRow label="Metode Pembayaran" wrap>
          {METODE.map((m) => (
            <Chip key={m.v} label={m.label} active={c.metode === m.v} onPress={() => c.setMetode(m.v)} testID={`metode-${m.v}`} />
          ))}
        </ChipRow>
      </FieldGroup>
      {c.metode === 'TRANSFER' ? <Field label="Nama Bank" placeholder="cth. BCA, Mandiri" value={c.bank} onChangeText={c.setBank} testID="isian-bank" /> : null}
      {c.metode === 'SEBAGIAN' ? (
        <>
          <Field
            label="Bayar Awal"
            required
            keyboardType="number-pad"
            placeholder="0"
            value={c.bayarAwal ? formatAmountInput(String(c.bayarAwal)) : ''}
            onChangeText={(t) => c.setBayarAwal(parseAmountInput(t))}
            testID="isian-bayar-awal"
          />
          <FieldGroup label="Metode Bayar Awal">
            <ChipRow label="Metode Bayar Awal">
              {(['TUNAI', 'TRANSFER'] as const).map((m) => (
                <Chip key={m} label={m} active={c.metodeBayarAwal === m} onPress={() => c.setMetodeBayarAwal(m)} />
              ))}
            </ChipRow>
          </FieldGroup>
          <Card style={{ flexDirection: 'row', justifyContent: 'space-between', marginBottom: 14 }}>
            <Txt v="sekunder">Sisa Hutang</Txt>
            <Uang testID="sisa-hutang" nilai={r.sisaHutang} v="uangBesar" />
          </Card>
        </>
      ) : null}
      {kredit ? (
        <Field
          label="Jatuh Tempo (yyyy-mm-dd)"
          placeholder={tanggalLokal()}
          value={c.jatuhTempo}
          onChangeText={c.setJatuhTempo}
          autoCapitalize="none"
          testID="isian-jatuh-tempo"
        />
      ) : null}
      <Field label="Catatan" placeholder="opsional" multiline numberOfLines={3} value={c.keterangan} onChangeText={c.setKeterangan} testID="isian-catatan" />
      <KartuTotal jual={r.totalJual} setor={r.wajibSetor} komisi={r.komisi} />
      <View style={{ marginTop: 12 }}>
        <Button testID="proses-transaksi" label="Proses Transaksi" size="lg" loading={sibuk} onPress={() => void proses()} />
      </View>
      <CheckoutSuccessDialog
        visible={selesai !== null}
        nota={selesai?.struk.transaction.nota ?? ''}
        total={selesai?.struk.transaction.total ?? 0}
        kembalian={selesai?.sisaHutang ?? 0}
        secondaryLabel={selesai?.sisaHutang !== null && selesai?.sisaHutang !== undefined ? 'Sisa Hutang' : 'Kembalian'}
        printing={cetak}
        onPrint={() => void cetakStruk()}
        onClose={tutup}
      />
    </Screen>
  );
}
