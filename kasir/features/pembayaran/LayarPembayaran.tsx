// The payment screen: method, amount paid with quick amounts and change, loyalty, prescription, date and
// note; "Bayar & Simpan" queues the sale and opens the success dialog, from which the receipt prints.
import { memo, useCallback, useEffect, useMemo, useRef, useState, useSyncExternalStore } from 'react';
import { Image, Pressable, TextInput, View } from 'react-native';
import { useRouter } from 'expo-router';
import { format } from 'date-fns';
import { id as localeId } from 'date-fns/locale';
import { AmountInput, Button, Chip, DatePickerModal, InputIsian, Txt, Uang, usePintasan, useToast, type PetaPintasan } from '@/components/kit';
import { IkonKalender } from '@/components/ikon';
import { useColors } from '@/components/theme';
import { useAuthStore } from '@/lib/auth';
import { useQueryLayar, useLayarFokus } from '@/lib/cache/kait';
import { getPaymentMethods, getSyncMeta } from '@/lib/db';
import { posApi } from '@/lib/api';
import { formatPrice } from '@/lib/format';
import { tampilDariWire } from '@/lib/qty';
import { isCashMethod, printerService, PESAN_TANPA_PRINTER } from '@/features/cetak/printerService';
import { toPrinterStore } from '@/features/cetak/profil';
import { useReceiptStore } from '@/features/cetak/useReceiptStore';
import { CartSection, CartShell, ringkasanDari } from '@/features/keranjang/CartShell';
import { klaimDiskonLoyalitas } from '@/features/keranjang/hitung';
import { BATAS_CATATAN_TRANSAKSI, useCartStore } from '@/features/keranjang/useCartStore';
import { useHakJual } from '@/features/kasir/hak';
import { IkonBayar, IkonKeranjangDuo, IkonLaci } from '@/features/kasir/ikon';
import { pakaiPesananCounter } from '@/features/cetak/pesanan';
import { HINT_BAYAR } from './hint';
import { DialogSuksesBayar } from './CheckoutSuccessDialog';
import { adalahQris, METODE_BAWAAN, parseStoreQris, QRIS_META_KEY, quickAmounts } from './logika';
import { useBayar, type Nilai, type SimpananSukses, type TandaTertulis } from './useBayar';

function tanggalPanjang(t: string): string {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(t);
  return m ? format(new Date(Number(m[1]), Number(m[2]) - 1, Number(m[3])), 'dd MMMM yyyy', { locale: localeId }) : t;
}

function hasilCetak(toast: ReturnType<typeof useToast>, r: { ok: boolean; reason?: string; message?: string }): boolean {
  if (r.ok) return true;
  toast.show(r.message ?? PESAN_TANPA_PRINTER, r.reason === 'NO_PRINTER' ? 'info' : 'error');
  return false;
}

export function LayarPembayaran() {
  const w = useColors();
  const router = useRouter();
  const toast = useToast();
  const fokus = useLayarFokus();
  const hak = useHakJual();
  const user = useAuthStore((s) => s.user);
  const profil = useReceiptStore();
  const [metode, setMetode] = useState<string[]>([...METODE_BAWAAN]);
  const [qris, setQris] = useState<{ url: string; label?: string } | null>(null);
  const [pilihTanggal, setPilihTanggal] = useState(false);
  const [membukaLaci, setMembukaLaci] = useState(false);
  const { bayar, siapkanNota, sibuk, sukses, tertulis, notaDuga, lupakanSukses } = useBayar({ bolehBayar: hak.checkout, namaPengguna: user?.name ?? null, layananMejaMode: profil.layananMejaMode });
  // Behind the success dialog the screen keeps showing the sale just paid: the store's cart is emptied while
  // the dialog is up, and that change is what renders the screen then.
  const langsung = useCartStore();
  const rekaman = sukses.baca();
  const s = rekaman?.keranjang ?? langsung;
  const t = rekaman?.totalKeranjang ?? langsung.totals();
  const rows = ringkasanDari(t);
  const tunai = isCashMethod(s.paymentMethod);

  // The amount takes the keys each time the screen is shown, not only when it is first built: WebKitGTK
  // kept the focus in the cashier's (now hidden) search field on a second sale, and the cashier's Enter and
  // digits went there.
  const jumlahRef = useRef<TextInput>(null);
  useEffect(() => {
    if (!fokus) {
      jumlahRef.current?.blur();
      return;
    }
    const h = setTimeout(() => jumlahRef.current?.focus(), 0);
    return () => clearTimeout(h);
  }, [fokus]);

  // Set-up: the store's methods (the defaults when it has none), its QRIS picture, and the numbers the sale
  // will be numbered from.
  useEffect(() => {
    if (!fokus) return;
    siapkanNota();
    getPaymentMethods()
      .then((m) => {
        if (!m.length) return;
        setMetode(m);
        const c = useCartStore.getState();
        if (!m.includes(c.paymentMethod)) c.setPaymentMethod(m[0]!);
      })
      .catch(() => {});
    getSyncMeta(QRIS_META_KEY)
      .then((v) => setQris(parseStoreQris(v)))
      .catch(() => setQris(null));
  }, [fokus, siapkanNota]);

  // A method that is not cash is paid exactly.
  useEffect(() => {
    if (!tunai) useCartStore.getState().setPaymentAmount(t.grandTotal);
  }, [tunai, s.paymentMethod, t.grandTotal]);

  const loyal = useQueryLayar({
    queryKey: ['pos-loyalitas', s.customerId],
    queryFn: () => posApi.loyalitas(s.customerId!, 'BARANG'),
    enabled: Boolean(s.customerId),
    retry: false,
    staleTime: 60_000,
  });
  const tawaran = s.customerId && (loyal.data as { memenuhi?: boolean } | undefined)?.memenuhi ? (loyal.data as { diskonPersen: number; alasan?: string }) : null;
  const diterapkan = klaimDiskonLoyalitas(s.diskonLoyalitas, s.globalDiskonPersen) === 'LOYALITAS';

  // F9 and the command key with S pay while this screen has the focus and no dialog or overlay is open.
  const bayarRef = useRef(bayar);
  bayarRef.current = bayar;
  const petaBayar = useMemo<PetaPintasan>(() => {
    const aksi = () => {
      if (sukses.baca()) return false;
      void bayarRef.current();
    };
    return { f9: aksi, 'mod+s': aksi };
  }, [sukses]);
  usePintasan(petaBayar, fokus);

  const kurang = s.paymentAmount < t.grandTotal;
  const cepat = useMemo(() => quickAmounts(t.grandTotal), [t.grandTotal]);

  const bukaLaci = async () => {
    if (membukaLaci) return;
    setMembukaLaci(true);
    try {
      hasilCetak(toast, await printerService.openCashDrawer());
    } finally {
      setMembukaLaci(false);
    }
  };
  const selesai = useCallback(() => {
    lupakanSukses();
    router.navigate('/(app)/kasir');
  }, [lupakanSukses, router]);

  // Built ahead from what the sale will be, so that paying only has to show it.
  const adaDuga = fokus && !rekaman && langsung.items.length > 0;
  const tiketDuga = pakaiPesananCounter(profil.layananMejaMode);
  const duga = useMemo(() => (adaDuga ? { total: t.grandTotal, kembalian: t.kembalian, tiket: tiketDuga } : null), [adaDuga, t.grandTotal, t.kembalian, tiketDuga]);
  const dialog = <DialogBayar sukses={sukses} tertulis={tertulis} notaDuga={notaDuga} duga={duga} onClose={selesai} />;

  return (
    <CartShell
      testID="layar-pembayaran"
      title="Pembayaran"
      icon={IkonBayar}
      subtitle={`${s.items.length} item · ${s.customerName ?? 'Umum'} · ${s.paymentMethod}`}
      itemCount={s.items.length}
      kosong={{ icon: IkonKeranjangDuo, title: 'Keranjang kosong', actionLabel: 'Kembali ke Kasir', onAction: () => router.navigate('/(app)/kasir') }}
      summaryRows={rows}
      total={t.grandTotal}
      action={{
        testID: 'bayar-simpan',
        label: hak.checkout ? 'Bayar & Simpan' : 'Tidak Berwenang Menerima Bayar',
        busyLabel: 'Memproses...',
        busy: sibuk,
        disabled: !hak.checkout || kurang || s.items.length === 0,
        onPress: () => void bayar(),
      }}
      dialogs={dialog}
    >
      {profil.farmasiAktif ? (
        <CartSection title="Resep">
          {s.resep ? (
            <View className="rounded-2xl border border-outline-200 bg-background-0" style={{ padding: 12, gap: 4 }}>
              <Txt v="badanTegas">
                {s.resep.tipe === 'OWA' ? 'OWA' : 'Resep'} {s.resep.noResep} · {s.resep.pasienNama}
              </Txt>
              <Txt v="redup">Sisa: {s.resep.items.map((i) => `${i.nama} ${tampilDariWire(i.sisa)} ${i.satuan ?? ''}`.trim()).join(' · ')}</Txt>
              {s.resep.racikan.length ? (
                <Txt v="redup">
                  Racikan (tebus utuh): {s.resep.racikan.map((r) => `${r.nama} ${formatPrice(r.biaya)}`).join(' · ')}
                  {t.biayaRacik > 0 ? ` — ditagih ${formatPrice(t.biayaRacik)}` : ''}
                </Txt>
              ) : null}
              <View style={{ marginTop: 6 }}>
                <Button label="Lepas resep" variant="danger" size="sm" fullWidth={false} onPress={() => s.setResep(null)} />
              </View>
            </View>
          ) : (
            <Button label="Pilih resep (obat keras)" variant="secondary" onPress={() => router.push('/(app)/resep-pilih')} />
          )}
        </CartSection>
      ) : null}

      {tawaran ? (
        <CartSection title="Pelanggan Setia">
          <View className="rounded-2xl border border-primary-200 bg-background-success" style={{ padding: 12, gap: 6 }}>
            <Txt v="badanTegas">Tawarkan diskon {String(tawaran.diskonPersen).replace('.', ',')}%</Txt>
            {tawaran.alasan ? <Txt v="redup">{tawaran.alasan}</Txt> : null}
            {hak.diskon ? (
              <Button
                label={diterapkan ? 'Diterapkan' : 'Terapkan'}
                size="sm"
                fullWidth={false}
                variant={diterapkan ? 'secondary' : 'primary'}
                disabled={diterapkan}
                onPress={() => s.terapkanDiskonLoyalitas(tawaran.diskonPersen)}
              />
            ) : (
              <Txt v="sekunder">Minta pemilik menerapkan diskon</Txt>
            )}
          </View>
        </CartSection>
      ) : null}

      <CartSection title="Metode Pembayaran">
        <View role="radiogroup" accessibilityLabel="Metode pembayaran" style={{ flexDirection: 'row', flexWrap: 'wrap', gap: 8 }}>
          {metode.map((m) => (
            <Chip key={m} testID={`metode-${m}`} label={m} active={s.paymentMethod === m} onPress={() => s.setPaymentMethod(m)} />
          ))}
        </View>
        {adalahQris(s.paymentMethod) && qris ? (
          <View testID="qris-toko" className="items-center rounded-2xl border border-outline-200 bg-white" style={{ padding: 14, gap: 8 }}>
            <Image source={{ uri: qris.url }} style={{ width: 220, height: 220 }} resizeMode="contain" accessibilityLabel={qris.label ?? 'QRIS Toko'} />
            <Txt v="badanTegas" style={{ color: '#0F172A' }}>
              {qris.label || 'QRIS Toko'}
            </Txt>
            <Txt v="redup" style={{ textAlign: 'center', color: '#64748B' }}>
              Minta pelanggan memindai, lalu konfirmasi setelah pembayaran masuk. Tercatat non-tunai — tidak menambah saldo laci.
            </Txt>
          </View>
        ) : null}
      </CartSection>

      <CartSection title="Jumlah Bayar">
        {tunai ? (
          <View style={{ gap: 8 }}>
            <AmountInput
              testID="jumlah-bayar"
              value={s.paymentAmount}
              onChangeValue={s.setPaymentAmount}
              size="lg"
              autoFocus
              inputRef={jumlahRef}
              accessibilityLabel="Jumlah bayar"
              onSubmit={() => {
                const c = useCartStore.getState();
                if (c.paymentAmount === 0) c.setPaymentAmount(c.totals().grandTotal);
                else void bayar();
              }}
            />
            <Txt v="mungil">{HINT_BAYAR}</Txt>
            <View style={{ flexDirection: 'row', flexWrap: 'wrap', gap: 8 }}>
              {cepat.map((q) => (
                <Chip
                  key={q.nilai}
                  label={q.pas ? 'Uang Pas' : formatPrice(q.nilai)}
                  aksesLabel={q.pas ? `Uang pas ${formatPrice(q.nilai)}` : `Bayar ${formatPrice(q.nilai)}`}
                  active={s.paymentAmount === q.nilai}
                  onPress={() => s.setPaymentAmount(q.nilai)}
                />
              ))}
            </View>
            {s.paymentAmount > 0 ? (
              <View className="flex-row items-center justify-between rounded-xl bg-background-50" style={{ paddingHorizontal: 12, paddingVertical: 10 }}>
                <Txt v="badanTegas" className={kurang ? 'text-error-600' : undefined}>
                  {kurang ? 'Kurang' : 'Kembalian'}
                </Txt>
                <Uang testID="kembalian" nilai={kurang ? t.grandTotal - s.paymentAmount : t.kembalian} v="uangBesar" className={kurang ? 'text-error-600' : 'text-primary-600'} />
              </View>
            ) : null}
          </View>
        ) : (
          <View className="rounded-2xl border border-outline-200 bg-background-0" style={{ padding: 12, gap: 4 }}>
            <View className="flex-row items-center justify-between">
              <Txt v="badanTegas">Dibayar pas · {s.paymentMethod}</Txt>
              <Uang nilai={t.grandTotal} v="uangTegas" />
            </View>
            <Txt v="redup">Non-tunai — tanpa kembalian, tidak menambah saldo laci.</Txt>
          </View>
        )}
      </CartSection>

      <CartSection title="Rincian">
        <Pressable
          role="button"
          accessibilityLabel={`Tanggal Transaksi: ${tanggalPanjang(s.transactionDate)}. Ketuk untuk mengganti`}
          onPress={() => setPilihTanggal(true)}
          className="flex-row items-center rounded-xl border border-outline-200 bg-background-0"
          style={{ gap: 10, paddingHorizontal: 12, paddingVertical: 11 }}
        >
          <IkonKalender size={18} color={w.brand} />
          <View style={{ flex: 1 }}>
            <Txt v="redup">Tanggal Transaksi</Txt>
            <Txt v="badanTegas">{tanggalPanjang(s.transactionDate)}</Txt>
          </View>
        </Pressable>
        <DatePickerModal visible={pilihTanggal} currentDate={s.transactionDate} onSelect={s.setTransactionDate} onClose={() => setPilihTanggal(false)} />
        <View>
          <Txt v="labelIsian" style={{ marginBottom: 6 }}>
            Catatan
          </Txt>
          <InputIsian value={s.note} onChangeText={s.setNote} maxLength={BATAS_CATATAN_TRANSAKSI} placeholder="Opsional — ikut tercetak di struk" accessibilityLabel="Catatan" />
        </View>
        {hak.bukaLaci ? (
          <Button
            testID="buka-laci"
            label="Buka Laci Kas"
            loadingLabel="Membuka laci..."
            loading={membukaLaci}
            icon={IkonLaci}
            variant="outline"
            onPress={() => void bukaLaci()}
          />
        ) : null}
      </CartSection>
    </CartShell>
  );
}

interface DugaanSukses {
  total: number;
  kembalian: number;
  tiket: boolean;
}

/**
 * The success dialog with its printing: it follows the sale's record itself, so building it renders it alone.
 * Before there is a record it is built, hidden, from what the sale will be (`duga`, with the number read ahead):
 * the record of a sale paid as it stood then changes nothing in it.
 */
const DialogBayar = memo(function DialogBayar({
  sukses: simpanan,
  tertulis,
  notaDuga,
  duga,
  onClose,
}: {
  sukses: SimpananSukses;
  tertulis: TandaTertulis;
  notaDuga: Nilai<string | null>;
  duga: DugaanSukses | null;
  onClose: () => void;
}) {
  const toast = useToast();
  const profil = useReceiptStore();
  const sukses = useSyncExternalStore(simpanan.langgan, simpanan.baca, simpanan.baca);
  const nota = useSyncExternalStore(notaDuga.langgan, notaDuga.baca, notaDuga.baca);
  const [mencetak, setMencetak] = useState(false);
  const [mencetakDapur, setMencetakDapur] = useState(false);
  const cetak = async () => {
    if (!sukses || !tertulis.baca() || mencetak) return;
    setMencetak(true);
    try {
      const r = await printerService.printSavedReceipt(toPrinterStore(profil), sukses.transaksi, sukses.baris, { openDrawer: sukses.tunai });
      if (!hasilCetak(toast, r)) return;
      if (sukses.tiket) {
        const k = await printerService.printKitchenTicket(sukses.tiket.header, sukses.tiket.lines);
        if (k.ok) toast.show('Struk & tiket dapur terkirim ke printer', 'success');
        else toast.show(`Struk tercetak; tiket dapur gagal: ${k.message}`, 'error');
      } else toast.show('Struk terkirim ke printer', 'success');
    } finally {
      setMencetak(false);
    }
  };
  const cetakDapur = async () => {
    if (!sukses?.tiket || !tertulis.baca() || mencetakDapur) return;
    setMencetakDapur(true);
    try {
      const k = await printerService.printKitchenTicket(sukses.tiket.header, sukses.tiket.lines, { reprint: true });
      if (k.ok) toast.show('Tiket dapur terkirim ke printer', 'success');
      else toast.show(k.message, k.reason === 'NO_PRINTER' ? 'info' : 'error');
    } finally {
      setMencetakDapur(false);
    }
  };
  // The same functions at every render: the dialog's box is then left alone when the record arrives.
  const aksi = useRef({ cetak, cetakDapur });
  aksi.current = { cetak, cetakDapur };
  const [onPrint] = useState(() => () => void aksi.current.cetak());
  const [onPrintKitchen] = useState(() => () => void aksi.current.cetakDapur());
  const isi = sukses ? { nota: sukses.nota, total: sukses.total, kembalian: sukses.kembalian, tiket: Boolean(sukses.tiket) } : duga && nota !== null ? { ...duga, nota } : null;
  if (!isi) return null;
  return (
    <DialogSuksesBayar
      tertulis={tertulis}
      nota={isi.nota}
      total={isi.total}
      kembalian={isi.kembalian}
      printing={mencetak}
      onPrint={onPrint}
      onPrintKitchen={isi.tiket ? onPrintKitchen : undefined}
      printingKitchen={mencetakDapur}
      onClose={onClose}
    />
  );
});
