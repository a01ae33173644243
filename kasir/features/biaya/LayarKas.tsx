// "Laci Kasir": this device's drawer — open it with a float, record cash movements, close it against a count.
// Every answer of the server is the drawer's new state; closing asks first, since a close cannot be undone.
import { useEffect, useState } from 'react';
import { View } from 'react-native';
import { useQueryClient } from '@tanstack/react-query';
import {
  AmountInput, Button, Card, Chip, ChipRow, ConfirmSheet, DetailScreen, Field, LayarPeta, MoneyRow, Txt, useToast,
} from '@/components/kit';
import { useColors } from '@/components/theme';
import { kasApi } from '@/lib/api';
import { pesanGalat } from '@/lib/auth';
import { useQueryLayar } from '@/lib/cache/kait';
import { setCashSessionId } from '@/lib/perangkat';
import { JENIS_MUTASI, catatanAtauKosong, pesanTutupLaci, ringkasTutupLaci, type JenisMutasi } from './logika';

interface KeadaanLaci {
  sesi: { id: string; dibukaPada: string; kasir?: string | null } | null;
  saldo: {
    modalAwal?: number;
    tunaiPenjualan?: number;
    dampakLayanan?: number;
    mutasi?: number;
    saldoHarapan?: number;
    nonTunai?: number;
  } | null;
  sesiLain?: { dibukaPada: string } | null;
}

const KUNCI = ['kas-aktif'];
const waktu = (iso?: string | null) => (iso ? new Date(iso).toLocaleString('id-ID', { dateStyle: 'medium', timeStyle: 'short' }) : '—');
const angka = (v: unknown) => (typeof v === 'number' && Number.isFinite(v) ? v : Number(v) || 0);

export function LayarKas() {
  const w = useColors();
  const toast = useToast();
  const qc = useQueryClient();
  // The restored cache may predate the last open or close (it is saved at intervals): the screen asks again
  // each time it opens and shows the kept state meanwhile.
  const q = useQueryLayar({ queryKey: KUNCI, queryFn: () => kasApi.aktif() as Promise<KeadaanLaci>, staleTime: 30_000, refetchOnMount: 'always' });
  const [catatan, setCatatan] = useState('');
  const [sibuk, setSibuk] = useState(false);
  const [modal, setModal] = useState(0);
  const [jenis, setJenis] = useState<JenisMutasi>('SETOR');
  const [nominal, setNominal] = useState(0);
  const [fisik, setFisik] = useState(0);
  const [tanya, setTanya] = useState(false);

  const data = q.data;
  useEffect(() => {
    if (data) void setCashSessionId(data.sesi?.id ?? null);
  }, [data]);
  const galat = q.isError ? q.error : null;
  useEffect(() => {
    if (galat) toast.show(pesanGalat(galat, 'Gagal memuat status laci'), 'error');
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [galat]);

  const terapkan = async (k: KeadaanLaci) => {
    await qc.cancelQueries({ queryKey: KUNCI });
    await setCashSessionId(k.sesi?.id ?? null);
    qc.setQueryData(KUNCI, k);
  };

  const jalankan = async (kerja: () => Promise<void>, gagal: string) => {
    if (sibuk) return;
    setSibuk(true);
    try {
      await kerja();
      setCatatan('');
    } catch (e) {
      toast.show(pesanGalat(e, gagal), 'error');
    } finally {
      setSibuk(false);
    }
  };

  const buka = () =>
    jalankan(async () => {
      await terapkan((await kasApi.buka(modal, catatanAtauKosong(catatan))) as KeadaanLaci);
      toast.show('Laci dibuka.', 'success');
    }, 'Gagal membuka laci');

  const mutasi = () => {
    if (!(nominal > 0)) return toast.show('Nominal mutasi harus lebih dari nol.', 'info');
    return jalankan(async () => {
      await terapkan((await kasApi.mutasi(jenis, nominal, catatanAtauKosong(catatan))) as KeadaanLaci);
      setNominal(0);
      toast.show('Mutasi kas dicatat.', 'success');
    }, 'Gagal mencatat mutasi');
  };

  const tutup = () =>
    jalankan(async () => {
      setTanya(false);
      const r = (await kasApi.tutup(fisik, catatanAtauKosong(catatan))) as { selisih?: number };
      await terapkan({ sesi: null, saldo: null, sesiLain: data?.sesiLain ?? null });
      setFisik(0);
      const p = pesanTutupLaci(angka(r?.selisih));
      toast.show(p.teks, p.nada);
    }, 'Gagal menutup laci');

  const s = data?.saldo;
  const harapan = angka(s?.saldoHarapan);
  const catatanField = (placeholder: string, testID: string) => (
    <Field label="Catatan" placeholder={placeholder} value={catatan} onChangeText={setCatatan} testID={testID} />
  );

  return (
    <LayarPeta nama="Laci Kasir">
      <DetailScreen
        testID="layar-kas"
        title="Laci Kasir"
        subtitle="Buka, catat, lalu hitung"
        modul="kas"
        loading={q.isPending}
        error={q.isError && !data ? galat : undefined}
        onRetry={() => void q.refetch()}
      >
        {data && !data.sesi ? (
          <Card testID="kartu-buka-laci" style={{ gap: 12 }}>
            <Txt v="judulKartu">Buka Laci</Txt>
            <Txt v="sekunder">
              Belum ada laci terbuka di perangkat ini. Transaksi tetap bisa diproses tanpa membuka laci — hanya saja uangnya tidak terhitung di sesi mana pun.
            </Txt>
            {data.sesiLain ? (
              <Txt v="sekunder" testID="kas-sesi-lain" style={{ color: w.warning }}>
                {`Anda masih punya laci terbuka di dashboard web (dibuka ${waktu(data.sesiLain.dibukaPada)}). Transaksi dari perangkat ini akan tercatat ke laci itu. Buka laci di sini hanya bila perangkat ini memegang uang tunai sendiri.`}
              </Txt>
            ) : null}
            <Txt v="labelMungil">Modal awal</Txt>
            <AmountInput size="lg" value={modal} onChangeValue={setModal} accessibilityLabel="Modal awal" testID="kas-modal" />
            {catatanField('mis. shift pagi', 'kas-catatan-buka')}
            <Button label="Buka Laci" loading={sibuk} disabled={sibuk} onPress={() => void buka()} testID="kas-buka" />
          </Card>
        ) : null}
        {data?.sesi ? (
          <>
            <Card testID="kartu-laci-terbuka" style={{ gap: 4 }}>
              <Txt v="judulKartu">{`Dibuka ${waktu(data.sesi.dibukaPada)} oleh ${data.sesi.kasir || '—'}`}</Txt>
              <MoneyRow label="Modal awal" nilai={angka(s?.modalAwal)} />
              <MoneyRow label="Penjualan tunai" nilai={angka(s?.tunaiPenjualan)} />
              <MoneyRow label="Layanan / jasa kas" nilai={angka(s?.dampakLayanan)} />
              <MoneyRow label="Setor / ambil / biaya" nilai={angka(s?.mutasi)} />
              <MoneyRow label="Seharusnya di laci" nilai={harapan} penekanan />
              <MoneyRow label="Non-tunai (di luar laci)" nilai={angka(s?.nonTunai)} />
            </Card>
            <Card testID="kartu-mutasi-kas" style={{ gap: 12 }}>
              <Txt v="judulKartu">Catat Mutasi Kas</Txt>
              <ChipRow wrap label="Jenis mutasi">
                {JENIS_MUTASI.map((j) => (
                  <Chip key={j.value} label={j.label} active={jenis === j.value} onPress={() => setJenis(j.value)} testID={`mutasi-${j.value}`} />
                ))}
              </ChipRow>
              <AmountInput value={nominal} onChangeValue={setNominal} accessibilityLabel="Nominal mutasi" testID="kas-nominal" />
              {catatanField('mis. setor ke brankas', 'kas-catatan-mutasi')}
              <Button label="Catat Mutasi" variant="secondary" disabled={sibuk} onPress={() => void mutasi()} testID="kas-mutasi" />
            </Card>
            <Card testID="kartu-tutup-laci" style={{ gap: 12 }}>
              <Txt v="judulKartu">Tutup Laci</Txt>
              <Txt v="sekunder">Hitung uang fisik di laci, lalu masukkan totalnya. Selisih dicatat apa adanya — menutup laci tidak mengubah transaksi apa pun.</Txt>
              <AmountInput size="lg" value={fisik} onChangeValue={setFisik} accessibilityLabel="Uang fisik di laci" testID="kas-fisik" />
              {catatanField('Penjelasan bila ada selisih', 'kas-catatan-tutup')}
              <Button label="Tutup Laci" variant="danger" loading={sibuk} disabled={sibuk} onPress={() => setTanya(true)} testID="kas-tutup" />
            </Card>
          </>
        ) : null}
        <View style={{ height: 8 }} />
      </DetailScreen>
      <ConfirmSheet
        visible={tanya}
        onClose={() => setTanya(false)}
        title="Tutup laci?"
        message={ringkasTutupLaci(harapan, fisik)}
        confirmLabel="Tutup Laci"
        destructive
        busy={sibuk}
        onConfirm={() => void tutup()}
      />
    </LayarPeta>
  );
}
