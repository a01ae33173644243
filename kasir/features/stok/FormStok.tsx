// The stock-in and stock-out forms: lines from StockCart, sent at once or kept on the device.
import { useCallback, useEffect, useMemo, useState } from 'react';
import { View } from 'react-native';
import { useRouter } from 'expo-router';
import { useQueryClient } from '@tanstack/react-query';
import { Button, ConfirmSheet, Field, FormScreen, IkonKotak, Section, SelectField, Txt, useToast } from '@/components/kit';
import { stockMoveApi } from '@/lib/api';
import { useAuthStore } from '@/lib/auth';
import { useMasihDiLayar, useQueryLayar } from '@/lib/cache/kait';
import { kodeWajibKedaluwarsaTerkini } from '@/lib/db';
import { barisQtySah, jumlahBaris } from '@/lib/qty';
import { kirimAtauAntre } from '@/lib/sync';
import { bacaIngatan, ingatanBerlaku, simpanIngatan } from '@/features/barang/logika';
import { segarkanKatalog } from '@/features/barang/LayarBarang';
import { StockCart } from './StockCart';
import { useBarisAwal } from './useBarisAwal';
import { ALASAN_KELUAR, PESAN_ANTRE, cekKedaluwarsa, pesanKurangiStok, totalQtyKeluar, type BarisStok } from './logika';

// The toast is drawn before the form is emptied and left: removing fifty lines and showing the screen behind
// takes a few hundred milliseconds in WebKitGTK, and the toast used to wait for all of it. A hidden page draws
// no frames, so the wait is bounded.
// Two frames: the toast is committed before the first and painted with it, whatever order the renderer's task
// and the first frame come in.
function setelahDigambar(): Promise<void> {
  return new Promise((r) => {
    const batas = setTimeout(r, 150);
    requestAnimationFrame(() => requestAnimationFrame(() => { clearTimeout(batas); r(); }));
  });
}

function useSelesai(kunci: string) {
  const client = useQueryClient();
  const router = useRouter();
  const masihDiLayar = useMasihDiLayar();
  return useCallback(async () => {
    for (const k of [kunci, 'stock-admin', 'products', 'stock-cart-search']) void client.invalidateQueries({ queryKey: [k] });
    // The product list reads the device's catalogue: pull the new stock in before it is shown again.
    void segarkanKatalog(() => client.invalidateQueries({ queryKey: ['products'] }));
    // The toast came first: a screen opened in between (the list of notes, say) is not the one to leave.
    if (masihDiLayar() && router.canGoBack()) router.back();
  }, [client, router, kunci, masihDiLayar]);
}

export function FormStokMasuk() {
  const toast = useToast();
  const toko = useAuthStore((s) => s.storeId);
  const [baris, setBaris] = useState<BarisStok[]>([]);
  const [pilihan, setPilihan] = useState<string | null>(null);
  const [simpan, setSimpan] = useState(false);
  useBarisAwal(setBaris, false);
  const selesai = useSelesai('stock-in');
  const sup = useQueryLayar({ queryKey: ['stock-suppliers'], queryFn: async () => ((await stockMoveApi.suppliers()) ?? []) as { kode: string; nama: string }[], staleTime: 300_000 });
  const daftar = useMemo(() => (Array.isArray(sup.data) ? sup.data : []), [sup.data]);
  const kode = daftar.map((s) => s.kode);
  const supplier = pilihan ?? ingatanBerlaku(bacaIngatan(toko, 'supplier'), kode) ?? (kode.includes('UMUM') ? 'UMUM' : null);
  const kosong = sup.isSuccess && daftar.length === 0;
  const bisa = (supplier !== null || kosong) && baris.length > 0 && baris.every((b) => barisQtySah(b));
  // Which lines need an expiry is asked as soon as the lines change (once per burst of changes in one task), so
  // that the save finds it answered or on its way (asked again there if a product changed since).
  const kodeBaris = baris.map((b) => b.kode).join('\n');
  useEffect(() => {
    if (!kodeBaris) return;
    const t = setTimeout(() => void kodeWajibKedaluwarsaTerkini(kodeBaris.split('\n')).catch(() => {}), 0);
    return () => clearTimeout(t);
  }, [kodeBaris]);

  const kirim = async () => {
    if (!bisa || simpan) return;
    // A lot without its expiry is refused here too, so an offline note never waits for a refusal.
    let wajib = new Set<string>();
    try {
      wajib = new Set(await kodeWajibKedaluwarsaTerkini(baris.map((b) => b.kode)));
    } catch {
      /* the line flags still apply */
    }
    const salah = cekKedaluwarsa(baris, wajib);
    if (salah) return toast.show(salah, 'error');
    setSimpan(true);
    try {
      const r = await kirimAtauAntre('STOK_MASUK', {
        supplier: kosong ? null : supplier,
        cart: baris.map((b) => ({ kode: b.kode, nama: b.nama, jumlah: jumlahBaris(b), batchNo: b.batchNo?.trim() || null, expired: b.expired || null })),
      });
      if (supplier) simpanIngatan(toko, 'supplier', supplier);
      toast.show(r.mode === 'antre' ? PESAN_ANTRE : 'Stok masuk dicatat', 'success', { lintasLayar: true });
      await setelahDigambar();
      setBaris([]);
      await selesai();
    } catch (e) {
      toast.show((e as Error)?.message || 'Gagal mencatat stok masuk', 'error');
    } finally {
      setSimpan(false);
    }
  };

  return (
    <FormScreen testID="form-stok-masuk" title="Catat Stok Masuk" subtitle="Tambah jumlah barang yang ada" titleIcon={IkonKotak} error={sup.isError ? sup.error : undefined} onRetry={() => void sup.refetch()}>
      <Section label="Supplier">
        <SelectField
          testID="isian-supplier"
          label="Supplier"
          required
          value={supplier}
          options={daftar.map((s) => ({ value: s.kode, label: s.nama }))}
          placeholder={sup.isLoading ? 'Memuat…' : 'Pilih supplier'}
          onChange={setPilihan}
          hint={kosong ? 'Belum ada supplier — stok dicatat atas supplier "Umum".' : undefined}
        />
      </Section>
      <Section label="Barang">
        <StockCart lines={baris} onChange={setBaris} withBatch arah="MASUK" />
      </Section>
      <View style={{ marginTop: 8 }}>
        <Button testID="simpan-stok-masuk" size="lg" label={`Simpan Stok Masuk (${baris.length} barang)`} loading={simpan} disabled={!bisa} onPress={() => void kirim()} />
      </View>
    </FormScreen>
  );
}

export function FormStokKeluar() {
  const toast = useToast();
  const [baris, setBaris] = useState<BarisStok[]>([]);
  const [alasan, setAlasan] = useState<string | null>(null);
  const [ket, setKet] = useState('');
  const [tanya, setTanya] = useState(false);
  const [simpan, setSimpan] = useState(false);
  useBarisAwal(setBaris, false);
  const selesai = useSelesai('stock-out');
  const R = totalQtyKeluar(baris);
  const bisa = alasan !== null && baris.length > 0 && baris.every((b) => barisQtySah(b));

  const kirim = async () => {
    if (!bisa || simpan) return;
    setSimpan(true);
    try {
      const r = await kirimAtauAntre('STOK_KELUAR', {
        reasonType: alasan,
        description: ket.trim(),
        cart: baris.map((b) => ({ kode: b.kode, nama: b.nama, jumlah: jumlahBaris(b) })),
      });
      toast.show(r.mode === 'antre' ? PESAN_ANTRE : 'Stok keluar dicatat', 'success', { lintasLayar: true });
      await setelahDigambar();
      setTanya(false);
      setBaris([]);
      await selesai();
    } catch (e) {
      setTanya(false);
      toast.show((e as Error)?.message || 'Gagal mencatat stok keluar', 'error');
    } finally {
      setSimpan(false);
    }
  };

  return (
    <FormScreen testID="form-stok-keluar" title="Catat Stok Keluar" subtitle="Mengurangi stok — bukan penjualan" titleIcon={IkonKotak}>
      <Section label="Alasan">
        <SelectField testID="isian-alasan" label="Alasan" required value={alasan} options={ALASAN_KELUAR.map((a) => ({ value: a.value, label: a.label, ...('hint' in a ? { hint: a.hint } : {}) }))} placeholder="Pilih alasan" onChange={setAlasan} />
        <Field testID="isian-keterangan-keluar" label="Keterangan" placeholder="opsional — mis. dipakai untuk display toko" value={ket} onChangeText={setKet} />
      </Section>
      <Section label="Barang">
        <StockCart lines={baris} onChange={setBaris} arah="KELUAR" />
      </Section>
      <View style={{ marginTop: 8 }}>
        <Button testID="simpan-stok-keluar" size="lg" variant="danger" label={`Simpan Stok Keluar (${baris.length} barang, ${R} qty)`} disabled={!bisa} loading={simpan} onPress={() => setTanya(true)} />
      </View>
      <ConfirmSheet
        visible={tanya}
        onClose={() => setTanya(false)}
        onConfirm={() => void kirim()}
        busy={simpan}
        destructive
        title="Kurangi stok?"
        message={pesanKurangiStok(baris.length, R, alasan ?? '')}
        confirmLabel="Ya, keluarkan"
      />
    </FormScreen>
  );
}
