// "Terima Barang": one card per line of a purchase note, received cumulatively; marking the note received,
// paying it or booking a dated debt; the note as an A4 document.
import { useMemo, useRef, useState } from 'react';
import { ActivityIndicator, Pressable, TextInput, View } from 'react-native';
import { useLocalSearchParams, useRouter } from 'expo-router';
import { useQueryClient } from '@tanstack/react-query';
import { Button, Card, ConfirmSheet, DatePickerModal, DetailScreen, EmptyState, FormSheet, IkonKalender, LabelIsian, LayarPeta, StatusBadge, Txt, useToast } from '@/components/kit';
import { useColors } from '@/components/theme';
import { purchaseApi } from '@/lib/api';
import { useMasihDiLayar, useQueryLayar } from '@/lib/cache/kait';
import { formatCurrency, formatPrice, tanggalLokal, tanggalSingkat } from '@/lib/format';
import { formatQty, jumlahUntukPayload, skalaAman, tampilStok } from '@/lib/qty';
import { segarkanKatalog } from '@/features/barang/LayarBarang';
import { DocumentActions } from '@/features/perkakas/DocumentActions';
import { buildTableDocumentHtml } from '@/features/perkakas/dokumenHtml';
import { aksiPembayaran, cekTerima, NADA_STATUS } from './logika';
import { dokumenNotaPembelian } from './dokumen';
import { BayarPembelianSheet, HutangPembelianSheet, type TargetBayar, type TargetHutang } from './SheetPembelian';
import { keTersimpan, type BarisPembelian, type DetailPembelian } from './tipe';

const SEGAR = ['purchases', 'stock-admin', 'products'];

function EditorTerima({ nota, baris, onClose }: { nota: string; baris: BarisPembelian | null; onClose: () => void }) {
  const w = useColors();
  const toast = useToast();
  const client = useQueryClient();
  const D = skalaAman(baris?.skalaQty);
  const jumlah = baris ? keTersimpan(baris.jumlah, D) : 0;
  const terima = baris ? keTersimpan(baris.terima, D) : 0;
  const [teks, setTeks] = useState('');
  const [batch, setBatch] = useState('');
  const [exp, setExp] = useState<string | null>(null);
  const [pilih, setPilih] = useState(false);
  const [sibuk, setSibuk] = useState(false);
  const jalan = useRef(false);
  const awal = useRef<string | null>(null);
  const kunci = baris ? `${baris.no}:${baris.kode}` : null;
  if (kunci !== awal.current) {
    awal.current = kunci;
    setTeks(D === 1 ? String(jumlah) : formatQty(jumlah, D, { tanpaRibuan: true }));
    setBatch('');
    setExp(null);
  }
  const cek = baris ? cekTerima({ jumlah, terima, skalaQty: D, batchTracked: baris.batchTracked }, teks, exp !== null) : null;
  const kirim = async () => {
    if (!baris || !cek?.sah || jalan.current) return;
    jalan.current = true;
    setSibuk(true);
    try {
      await purchaseApi.receiveLine(nota, { no: baris.no, kode: baris.kode, terima: jumlahUntukPayload(cek.tersimpan, D), batchNo: batch.trim() || null, expired: exp });
      toast.show('Penerimaan dicatat — stok bertambah', 'success');
      void client.invalidateQueries({ queryKey: ['purchase-detail', nota] });
      for (const k of SEGAR) void client.invalidateQueries({ queryKey: [k] });
      // The cashier sells from the device's catalogue: bring the new stock in.
      void segarkanKatalog();
      onClose();
    } catch (e) {
      toast.show((e as Error)?.message || 'Gagal mengonfirmasi penerimaan', 'error');
    } finally {
      jalan.current = false;
      setSibuk(false);
    }
  };
  const ubah = (t: string) => setTeks(D === 1 ? t.replace(/\D/g, '') : t.replace(/[^\d.,]/g, ''));
  return (
    <>
      <FormSheet
        testID="editor-terima"
        visible={baris !== null}
        onClose={onClose}
        title="Catat penerimaan"
        subtitle={baris ? `${baris.nama} · ${baris.kode}` : undefined}
        submitLabel="Konfirmasi"
        onSubmit={() => void kirim()}
        submitDisabled={!cek?.sah || sibuk}
        busy={sibuk}
      >
        <LabelIsian label={`Total diterima (kumulatif, maks ${tampilStok(jumlah, D)})`} required />
        <TextInput
          testID="terima-jumlah"
          accessibilityLabel="Total diterima"
          value={D === 1 && teks !== '' ? Number(teks).toLocaleString('id-ID') : teks}
          onChangeText={ubah}
          onSubmitEditing={() => void kirim()}
          keyboardType={D === 1 ? 'number-pad' : 'decimal-pad'}
          className="rounded-xl border bg-background-0 text-typography-900"
          style={{ height: 44, paddingHorizontal: 12, borderColor: cek?.galat ? w.error : w.border, marginBottom: 6 }}
        />
        {cek?.galat ? <Txt v="mungil" testID="terima-galat" style={{ color: w.error, marginBottom: 8 }}>{cek.galat}</Txt> : null}
        {terima > 0 ? <Txt v="mungil" style={{ marginBottom: 8 }}>{`Sudah diterima ${tampilStok(terima, D)}; stok naik sebesar selisihnya`}</Txt> : null}
        {baris?.batchTracked ? (
          <View style={{ gap: 8, marginTop: 6 }}>
            <LabelIsian label="Nomor batch" />
            <TextInput
              testID="terima-batch"
              accessibilityLabel="Nomor batch"
              placeholder="opsional"
              placeholderTextColor={w.textFaint}
              value={batch}
              onChangeText={setBatch}
              className="rounded-xl border bg-background-0 text-typography-900"
              style={{ height: 44, paddingHorizontal: 12, borderColor: w.border }}
            />
            <Pressable
              testID="terima-kedaluwarsa"
              role="button"
              accessibilityLabel="Tanggal kedaluwarsa"
              onPress={() => setPilih(true)}
              className="flex-row items-center rounded-xl border bg-background-0 px-3"
              style={{ gap: 8, height: 44, borderColor: exp ? w.border : w.warning }}
            >
              <IkonKalender size={18} color={w.textMuted} />
              <Txt v={exp ? 'badan' : 'sekunder'}>{exp ? tanggalSingkat(exp) : 'Kedaluwarsa (wajib untuk barang berbatch)'}</Txt>
            </Pressable>
          </View>
        ) : null}
      </FormSheet>
      <DatePickerModal
        visible={pilih}
        currentDate={exp}
        minimumDate={tanggalLokal()}
        maximumDate={null}
        onSelect={(t) => {
          setExp(t);
          setPilih(false);
        }}
        onClose={() => setPilih(false)}
      />
    </>
  );
}

function KartuBaris({ b, boleh, onCatat }: { b: BarisPembelian; boleh: boolean; onCatat: () => void }) {
  const w = useColors();
  const D = skalaAman(b.skalaQty);
  const jumlah = keTersimpan(b.jumlah, D);
  const terima = keTersimpan(b.terima, D);
  const sisa = Math.max(0, jumlah - terima);
  const penuh = sisa === 0;
  return (
    <Card testID={`baris-terima-${b.no}`} style={{ gap: 8, padding: 12 }}>
      <View style={{ flexDirection: 'row', gap: 8, alignItems: 'flex-start' }}>
        <View style={{ flex: 1 }}>
          <Txt v="badanTegas" numberOfLines={2}>{b.nama}</Txt>
          <Txt v="mungil">{`${b.kode} · ${formatPrice(b.harga)}/${b.satuan || 'pcs'}`}</Txt>
        </View>
        <View style={{ alignItems: 'flex-end' }}>
          <Txt v="badanTegas" style={penuh ? { color: w.success } : undefined}>{`${tampilStok(terima, D)} / ${tampilStok(jumlah, D)}`}</Txt>
          <Txt v="mungil">{penuh ? 'penuh' : `sisa ${tampilStok(sisa, D)}`}</Txt>
        </View>
      </View>
      {boleh && !penuh ? <Button testID={`catat-terima-${b.no}`} variant="outline" size="sm" label="Catat penerimaan" onPress={onCatat} /> : null}
    </Card>
  );
}

export function LayarTerimaBarang() {
  const { nota: param } = useLocalSearchParams<{ nota?: string }>();
  const nota = typeof param === 'string' ? param : '';
  const router = useRouter();
  const masihDiLayar = useMasihDiLayar();
  const w = useColors();
  const toast = useToast();
  const client = useQueryClient();
  const q = useQueryLayar({ queryKey: ['purchase-detail', nota], queryFn: () => purchaseApi.detail(nota) as Promise<DetailPembelian>, enabled: nota !== '', staleTime: 30_000 });
  const [edit, setEdit] = useState<BarisPembelian | null>(null);
  const [tanya, setTanya] = useState(false);
  const [tandai, setTandai] = useState(false);
  const [bayar, setBayar] = useState<TargetBayar | null>(null);
  const [hutang, setHutang] = useState<TargetHutang | null>(null);
  const d = q.data;
  const p = d?.purchase;
  const boleh = Boolean(d?.can.receive && p?.bisaTerima);
  const aksi = d ? aksiPembayaran(d) : null;
  const sisa = p ? Math.max(0, (Number(p.total) || 0) - (Number(p.sudahbayar) || 0)) : 0;
  const pemasok = p ? p.supplierName || p.supplierKode || 'Tanpa supplier' : '';
  const dokumen = useMemo(() => (d ? dokumenNotaPembelian(d) : null), [d]);

  const selesai = async () => {
    if (tandai) return;
    setTandai(true);
    try {
      await purchaseApi.complete(nota);
      toast.show('Nota ditandai selesai diterima', 'success', { lintasLayar: true });
      setTanya(false);
      void client.invalidateQueries({ queryKey: ['purchase-detail', nota] });
      for (const k of SEGAR) void client.invalidateQueries({ queryKey: [k] });
      if (masihDiLayar() && router.canGoBack()) router.back();
    } catch (e) {
      toast.show((e as Error)?.message || 'Gagal menandai selesai', 'error');
    } finally {
      setTandai(false);
    }
  };

  return (
    <LayarPeta nama="Terima Barang">
      <DetailScreen
        testID="layar-terima-barang"
        title="Terima Barang"
        subtitle={nota}
        modul="purchases"
        loading={q.isPending && nota !== ''}
        error={q.isError && !q.data ? q.error : undefined}
        onRetry={() => void q.refetch()}
        action={dokumen ? <DocumentActions compact buildHtml={() => ({ html: buildTableDocumentHtml(dokumen.input), fileName: dokumen.fileName, title: dokumen.title })} /> : undefined}
      >
        {!p || !d ? (
          <EmptyState title="Pembelian tidak ditemukan" />
        ) : (
          <>
            <Card testID="kepala-pembelian" style={{ gap: 6 }}>
              <View style={{ flexDirection: 'row', alignItems: 'center', gap: 8 }}>
                <Txt v="judulKartu" style={{ flex: 1 }} numberOfLines={1}>{pemasok}</Txt>
                <StatusBadge testID="status-pembelian" label={p.status} tone={NADA_STATUS[p.status] ?? 'neutral'} />
              </View>
              <Txt v="sekunder">{`${tanggalSingkat(p.tanggal)} · kasir ${p.kasir || '—'}`}</Txt>
              <Txt v="badan" testID="ringkas-bayar">{`Total ${formatCurrency(p.total)} · dibayar ${formatCurrency(p.sudahbayar)}`}</Txt>
              {p.diterimaOleh ? (
                <Txt v="sekunder" style={{ color: w.success }}>{`Sudah ditandai selesai diterima oleh ${p.diterimaOleh}`}</Txt>
              ) : !d.can.receive ? (
                <Txt v="sekunder">Anda hanya dapat melihat. Menerima barang butuh hak ubah pada menu Pembelian.</Txt>
              ) : null}
            </Card>
            <Txt v="labelBagian">{`Barang (${d.items.length})`}</Txt>
            {d.items.map((b) => (
              <KartuBaris key={`${b.no}:${b.kode}`} b={b} boleh={boleh} onCatat={() => setEdit(b)} />
            ))}
            {boleh ? (
              <Button
                testID="tandai-selesai"
                variant={d.semuaDiterima ? 'primary' : 'secondary'}
                label={d.semuaDiterima ? 'Tandai selesai diterima' : 'Tandai selesai (ada baris belum penuh)'}
                onPress={() => setTanya(true)}
              />
            ) : null}
            {aksi?.bayar || aksi?.kredit ? (
              <View style={{ flexDirection: 'row', gap: 8 }}>
                {aksi.bayar ? (
                  <View style={{ flex: 1 }}>
                    <Button testID="buka-bayar" label={aksi.labelBayar} onPress={() => setBayar({ nota: p.nota, supplierName: p.supplierName, sisa })} />
                  </View>
                ) : null}
                {aksi.kredit ? (
                  <View style={{ flex: 1 }}>
                    <Button testID="buka-hutang" variant="outline" label="Kredit / hutang" onPress={() => setHutang({ nota: p.nota, supplierName: p.supplierName, sisa, jatuhTempo: null })} />
                  </View>
                ) : null}
              </View>
            ) : null}
            {q.isFetching && !q.isPending ? <ActivityIndicator color={w.brand} /> : null}
          </>
        )}
      </DetailScreen>
      <EditorTerima nota={nota} baris={edit} onClose={() => setEdit(null)} />
      <ConfirmSheet
        visible={tanya}
        onClose={() => setTanya(false)}
        onConfirm={() => void selesai()}
        busy={tandai}
        destructive={!d?.semuaDiterima}
        title="Tandai nota selesai diterima?"
        message={
          d?.semuaDiterima
            ? `${nota}: semua baris sudah diterima penuh. Setelah ditandai, nota tidak bisa diterima lagi dari perangkat mana pun.`
            : `${nota}: masih ada baris yang belum diterima penuh. Menandai selesai mengunci nota — sisa yang belum datang TIDAK akan bisa dicatat lagi.`
        }
        confirmLabel="Tandai selesai"
      />
      <BayarPembelianSheet target={bayar} banks={d?.banks ?? []} onClose={() => setBayar(null)} />
      <HutangPembelianSheet target={hutang} onClose={() => setHutang(null)} />
    </LayarPeta>
  );
}
