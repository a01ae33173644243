// Splitting a bill: choose lines (splitting a line by quantity on the server), see the part's figures, and
// the equal-split calculator.
import { useMemo, useState } from 'react';
import { View } from 'react-native';
import { useLocalSearchParams, useRouter } from 'expo-router';
import { keepPreviousData, useQuery, useQueryClient } from '@tanstack/react-query';
import { AppSheet, Button, Card, MoneyRow, Screen, SectionLabel, Txt, useToast } from '@/components/kit';
import { mejaApi } from '@/lib/api';
import { useOnlineStatus } from '@/lib/online';
import { Tekan } from '@/features/kasir/Tekan';
import { useBillMeja, useIzinMeja, useMejaNonaktif, useMuatUlangMeja } from './kait';
import { MejaNonaktif } from './LayarPapan';
import { RincianFigur } from './LayarBill';
import {
  alasanTakBisaDipilih,
  bagiRata,
  galatPerluMuatUlang,
  itemIdsBagian,
  itemTerbuka,
  kunciBill,
  langkahPilihQty,
  namaBill,
  ringkasBagiRata,
  rupiah,
  terapkanPecah,
  type Bill,
  type ItemBill,
  type PreBill,
} from './logika';

export function LayarPisah() {
  const { id = '' } = useLocalSearchParams<{ id: string }>();
  const router = useRouter();
  const toast = useToast();
  const qc = useQueryClient();
  const izin = useIzinMeja();
  const online = useOnlineStatus().online;
  const q = useBillMeja(String(id));
  const nonaktif = useMejaNonaktif(kunciBill(String(id)), q.error);
  const muatUlang = useMuatUlangMeja(String(id));
  const [dipilih, setDipilih] = useState<Set<string>>(new Set());
  const [ambil, setAmbil] = useState<{ item: ItemBill; n: number } | null>(null);
  const [orang, setOrang] = useState(2);
  const [sibuk, setSibuk] = useState(false);
  const bill = q.data;
  const versi = bill?.pesanan.versi;
  const ids = useMemo(() => (bill ? itemIdsBagian(bill.items, dipilih) : []), [bill, dipilih]);
  const bagian = useQuery<PreBill>({
    queryKey: ['meja-pre-bill-bagian', String(id), versi, ids],
    enabled: !!bill && ids.length > 0 && online,
    placeholderData: keepPreviousData,
    retry: false,
    queryFn: async () => (await mejaApi.preBill(String(id), ids)) as PreBill,
  });
  const semua = useQuery<PreBill>({
    queryKey: ['meja-pre-bill', String(id), versi, []],
    enabled: !!bill && online,
    retry: false,
    queryFn: async () => (await mejaApi.preBill(String(id), null)) as PreBill,
  });

  if (nonaktif) return <MejaNonaktif judul="Pisah bill" />;
  const p = bill?.pesanan;
  const judul = p ? `Pisah ${namaBill(p)}` : 'Pisah bill';
  const boleh = izin.pisah && izin.tagih;
  if (!boleh || !online || !bill || !p) {
    return (
      <Screen header={{ title: judul, showBack: true }}>
        <Txt v="sekunder" style={{ padding: 16 }}>
          {!boleh ? 'Jabatan Anda tidak berwenang memisah bill.' : !online ? 'Offline — pisah bill butuh koneksi ke server.' : 'Memuat bill...'}
        </Txt>
      </Screen>
    );
  }
  const terbuka = bill.items.filter((i) => itemTerbuka(i) && !i.indukItemId);
  const dibayar = bill.items.filter((i) => i.nota && !i.indukItemId).length;
  if (terbuka.length === 0) {
    return (
      <Screen header={{ title: judul, showBack: true }}>
        <View style={{ padding: 16, gap: 12 }}>
          <Txt v="judulKartu">{p.status === 'BATAL' ? 'Bill dibatalkan' : 'Semua item sudah ditagih'}</Txt>
          {p.status !== 'BATAL' ? <Txt v="sekunder">{`${dibayar} item sudah dibayar.`}</Txt> : null}
          <Button label="Kembali ke papan meja" onPress={() => router.replace('/(app)/meja')} />
        </View>
      </Screen>
    );
  }

  const ketuk = (i: ItemBill) => {
    if (alasanTakBisaDipilih(i)) return;
    if (dipilih.has(i.id)) {
      const s = new Set(dipilih);
      s.delete(i.id);
      return setDipilih(s);
    }
    if (i.qty > 1) return setAmbil({ item: i, n: i.qty });
    setDipilih(new Set(dipilih).add(i.id));
  };
  const pilihQty = async () => {
    if (!ambil) return;
    const l = langkahPilihQty(ambil.item, ambil.n);
    if (!l) return;
    if (l.jenis === 'penuh') {
      setDipilih(new Set(dipilih).add(ambil.item.id));
      return setAmbil(null);
    }
    setSibuk(true);
    try {
      const j = await mejaApi.pecahItem(p.id, ambil.item.id, { versi: p.versi, qty: l.qty });
      qc.setQueryData<Bill>(kunciBill(p.id), (b) => (b ? terapkanPecah(b, ambil.item.id, j) : b));
      setDipilih(new Set(dipilih).add(j.itemBaru.id));
      setAmbil(null);
    } catch (e) {
      toast.show(galatPerluMuatUlang(e) ? 'Bill sudah berubah di perangkat lain — dimuat ulang.' : (e instanceof Error && e.message) || 'Gagal memproses', galatPerluMuatUlang(e) ? 'info' : 'error');
      setAmbil(null);
    } finally {
      setSibuk(false);
      void muatUlang();
    }
  };
  let rata: { nominal: number; orang: number }[] = [];
  try {
    rata = semua.data ? ringkasBagiRata(bagiRata(rupiah(semua.data.total), orang)) : [];
  } catch {
    rata = [];
  }
  const f = bagian.data;
  const siap = ids.length > 0 && !!f && !bagian.isFetching && !bagian.isPlaceholderData;
  return (
    <Screen testID="layar-pisah" header={{ title: judul, showBack: true }}>
      <View style={{ padding: 16, gap: 16 }}>
        <Card>
          <SectionLabel>Bagian ini · pilih item</SectionLabel>
          <Txt v="redup">{`${dibayar ? `${dibayar} item sudah dibayar. ` : ''}Item ber-jumlah lebih dari satu bisa diambil sebagian.`}</Txt>
          {terbuka.map((i) => {
            const alasan = alasanTakBisaDipilih(i);
            const on = dipilih.has(i.id);
            return (
              <Tekan
                key={i.id}
                testID={`pilih-${i.id}`}
                role="checkbox"
                aria-checked={on}
                accessibilityLabel={`${i.qty} × ${i.nama}`}
                disabled={!!alasan}
                onPress={() => ketuk(i)}
                className={`rounded-xl border ${on ? 'border-primary-500 bg-primary-50' : 'border-outline-200'}`}
                style={{ padding: 10, marginTop: 8, opacity: alasan ? 0.5 : 1 }}
              >
                <View className="flex-row items-center" style={{ gap: 8 }}>
                  <Txt v="badan" style={{ flex: 1 }}>{`${i.qty} × ${i.nama}${i.satuan ? ` (${i.satuan})` : ''}`}</Txt>
                  {alasan ? <Txt v="lencana" className="text-warning-700">{alasan}</Txt> : null}
                </View>
              </Tekan>
            );
          })}
        </Card>
        {ids.length && f ? (
          <Card style={{ opacity: siap ? 1 : 0.6 }}>
            <SectionLabel>{`Rincian bagian ini · ${f.baris.length} item`}</SectionLabel>
            <RincianFigur f={f} />
          </Card>
        ) : null}
        <Card>
          <SectionLabel>Bagi rata</SectionLabel>
          <View className="flex-row items-center" style={{ gap: 12, marginTop: 8 }}>
            <Txt v="labelIsian">Jumlah orang</Txt>
            <Button label="−" size="sm" variant="secondary" fullWidth={false} disabled={orang <= 2} onPress={() => setOrang((n) => Math.max(2, n - 1))} accessibilityLabel="Kurangi orang" />
            <Txt v="nilaiRingkas">{String(orang)}</Txt>
            <Button label="+" size="sm" variant="secondary" fullWidth={false} disabled={orang >= 50} onPress={() => setOrang((n) => Math.min(50, n + 1))} accessibilityLabel="Tambah orang" />
          </View>
          {rata.map((r) => (
            <MoneyRow key={r.nominal} label={`${r.orang} orang ×`} nilai={r.nominal} />
          ))}
          {semua.data?.adaDraft ? <Txt v="redup">Termasuk item yang belum dikirim ke dapur.</Txt> : null}
          <Txt v="redup">Kalkulator saja — tetap satu nota. Tagih seluruh bill dari layar bill.</Txt>
        </Card>
        <Card>
          <MoneyRow label="Bagian ini" nilai={f && ids.length ? rupiah(f.total) : 0} penekanan />
          <View style={{ marginTop: 8 }}>
            <Button
              label={ids.length ? `Tagih bagian ini (${terbuka.filter((i) => ids.includes(i.id)).length} item)` : 'Pilih item untuk ditagih'}
              disabled={!siap || !online}
              testID="tagih-bagian"
              onPress={() => router.push({ pathname: '/(app)/meja-tagih', params: { id: p.id, itemIds: ids.join(',') } })}
            />
          </View>
        </Card>
      </View>
      <AppSheet visible={!!ambil} onClose={() => setAmbil(null)} title={`Ambil ${ambil?.item.nama ?? ''}`} subtitle={`Dari ${ambil?.item.qty ?? 0} untuk bagian ini`} testID="sheet-ambil">
        {ambil ? (
          <View style={{ gap: 12, paddingBottom: 8 }}>
            <View className="flex-row items-center" style={{ gap: 12 }}>
              <Button label="−" size="sm" variant="secondary" fullWidth={false} disabled={ambil.n <= 1} onPress={() => setAmbil({ ...ambil, n: ambil.n - 1 })} accessibilityLabel="Kurangi" />
              <Txt v="nilaiRingkas" testID="qty-ambil">
                {String(ambil.n)}
              </Txt>
              <Button label="+" size="sm" variant="secondary" fullWidth={false} disabled={ambil.n >= ambil.item.qty} onPress={() => setAmbil({ ...ambil, n: ambil.n + 1 })} accessibilityLabel="Tambah" />
            </View>
            {ambil.n < ambil.item.qty ? <Txt v="sekunder">{`Baris dipecah: ${ambil.item.qty - ambil.n} tetap di bill, ${ambil.n} masuk bagian ini.`}</Txt> : null}
            <Button label="Pilih" loading={sibuk} onPress={pilihQty} testID="pilih-qty" />
          </View>
        ) : null}
      </AppSheet>
    </Screen>
  );
}
