// Paying a purchase note in full (or in part) and booking what is left as a dated debt. Both sheets refuse a
// second submit while the first is still on its way: an overpayment is allowed, so the server could not tell a
// double click from a real second payment.
import { useEffect, useRef, useState } from 'react';
import { Pressable, View } from 'react-native';
import { useQueryClient } from '@tanstack/react-query';
import { DatePickerModal, Field, FormSheet, IkonKalender, LabelIsian, SelectField, Txt, useToast } from '@/components/kit';
import { useColors } from '@/components/theme';
import { purchaseApi } from '@/lib/api';
import { formatCurrency, tanggalLokal, tanggalSingkat } from '@/lib/format';
import type { Bank } from './tipe';

const KUNCI = ['debts', 'purchases', 'purchase-detail'];

function useSekali() {
  const jalan = useRef(false);
  const [sibuk, setSibuk] = useState(false);
  const kirim = async (f: () => Promise<void>) => {
    if (jalan.current) return;
    jalan.current = true;
    setSibuk(true);
    try {
      await f();
    } finally {
      jalan.current = false;
      setSibuk(false);
    }
  };
  return { sibuk, kirim };
}

function TombolTanggal({ teks, label, kosong, onPress, testID }: { teks: string; label: string; kosong?: boolean; onPress: () => void; testID?: string }) {
  const w = useColors();
  return (
    <Pressable
      role="button"
      testID={testID}
      accessibilityLabel={label}
      onPress={onPress}
      className="flex-row items-center rounded-xl border border-outline-200 bg-background-0 px-3 active:opacity-80"
      style={{ gap: 10, paddingVertical: 11, marginBottom: 14 }}
    >
      <IkonKalender size={18} color={w.textMuted} />
      <Txt v="badan" className={kosong ? 'text-typography-400' : 'text-typography-900'}>{teks}</Txt>
    </Pressable>
  );
}

export interface TargetBayar {
  nota: string;
  supplierName: string | null;
  sisa: number;
}

export function BayarPembelianSheet({ target, banks, onClose }: { target: TargetBayar | null; banks: readonly Bank[]; onClose: () => void }) {
  const toast = useToast();
  const client = useQueryClient();
  const [jumlah, setJumlah] = useState('');
  const [metode, setMetode] = useState<'TUNAI' | 'TRANSFER'>('TUNAI');
  const [bank, setBank] = useState<string | null>(null);
  const [ref, setRef] = useState('');
  const [tgl, setTgl] = useState(tanggalLokal());
  const [pilihTgl, setPilihTgl] = useState(false);
  const { sibuk, kirim } = useSekali();
  useEffect(() => {
    if (!target) return;
    setJumlah(String(Math.max(0, target.sisa)));
    setMetode('TUNAI');
    setBank(null);
    setRef('');
    setTgl(tanggalLokal());
  }, [target]);
  const n = Number(jumlah || '0');
  const bisa = n > 0 && (metode === 'TUNAI' || bank !== null || banks.length === 0);
  const simpan = () =>
    kirim(async () => {
      if (!target || !bisa) return;
      try {
        await purchaseApi.pay(target.nota, { intent: 'pay_full', tgl, jumlah: n, metode, bank: metode === 'TRANSFER' ? bank : null, referensi: ref.trim() || null });
        toast.show('Pembayaran disimpan', 'success', { lintasLayar: true });
        onClose();
        for (const k of KUNCI) void client.invalidateQueries({ queryKey: [k] });
      } catch (e) {
        toast.show((e as Error)?.message || 'Gagal menyimpan pembayaran', 'error');
      }
    });
  return (
    <>
      <FormSheet
        testID="sheet-bayar-pembelian"
        visible={target !== null}
        onClose={onClose}
        title={`Bayar ${target?.nota ?? ''}`}
        subtitle={`${target?.supplierName || '—'} · sisa ${formatCurrency(target?.sisa ?? 0)}`}
        submitLabel="Simpan pembayaran"
        onSubmit={() => void simpan()}
        submitDisabled={!bisa || sibuk}
        busy={sibuk}
      >
        <Field
          testID="bayar-jumlah"
          label="Jumlah bayar"
          required
          ribuan
          keyboardType="number-pad"
          value={jumlah}
          onChangeText={setJumlah}
          onSubmitEditing={() => void simpan()}
          hint={target && n > target.sisa ? 'Melebihi sisa — kelebihan bayar diizinkan' : undefined}
        />
        <SelectField
          testID="bayar-metode"
          label="Metode"
          value={metode}
          options={[{ value: 'TUNAI', label: 'Tunai' }, { value: 'TRANSFER', label: 'Transfer bank' }]}
          onChange={(v) => setMetode(v === 'TRANSFER' ? 'TRANSFER' : 'TUNAI')}
        />
        {metode === 'TRANSFER' && banks.length > 0 ? (
          <SelectField testID="bayar-rekening" label="Rekening" required placeholder="Pilih rekening" value={bank} options={banks.map((b) => ({ value: b.kode, label: b.nama }))} onChange={setBank} />
        ) : null}
        <Field testID="bayar-referensi" label="Referensi" placeholder="opsional — no. transaksi" value={ref} onChangeText={setRef} />
        <TombolTanggal testID="bayar-tanggal" label="Tanggal bayar" teks={`Tanggal ${tanggalSingkat(tgl)}`} onPress={() => setPilihTgl(true)} />
      </FormSheet>
      <DatePickerModal
        visible={pilihTgl}
        currentDate={tgl}
        onSelect={(t) => {
          setTgl(t);
          setPilihTgl(false);
        }}
        onClose={() => setPilihTgl(false)}
      />
    </>
  );
}

export interface TargetHutang extends TargetBayar {
  jatuhTempo: string | null;
}

export function HutangPembelianSheet({ target, onClose }: { target: TargetHutang | null; onClose: () => void }) {
  const toast = useToast();
  const client = useQueryClient();
  const [due, setDue] = useState<string | null>(null);
  const [ket, setKet] = useState('');
  const [pilih, setPilih] = useState(false);
  const { sibuk, kirim } = useSekali();
  useEffect(() => {
    if (!target) return;
    setDue(target.jatuhTempo || null);
    setKet('');
  }, [target]);
  const simpan = () =>
    kirim(async () => {
      if (!target || !due) return;
      try {
        await purchaseApi.pay(target.nota, { intent: 'pay_credit', due, jumlah: Math.max(0, target.sisa), keterangan: ket.trim() || null });
        toast.show('Hutang jatuh tempo dicatat', 'success', { lintasLayar: true });
        onClose();
        for (const k of KUNCI) void client.invalidateQueries({ queryKey: [k] });
      } catch (e) {
        toast.show((e as Error)?.message || 'Gagal mencatat hutang', 'error');
      }
    });
  return (
    <>
      <FormSheet
        testID="sheet-hutang-pembelian"
        visible={target !== null}
        onClose={onClose}
        title={`Catat hutang ${target?.nota ?? ''}`}
        submitLabel="Catat hutang"
        loadingLabel="Mencatat…"
        onSubmit={() => void simpan()}
        submitDisabled={!due || sibuk}
        busy={sibuk}
      >
        <Txt v="badan" style={{ marginBottom: 14 }}>
          {`Sisa ${formatCurrency(target?.sisa ?? 0)} ke ${target?.supplierName || 'supplier'} dicatat sebagai hutang berjatuh tempo, status nota menjadi HUTANG.`}
        </Txt>
        <LabelIsian label="Jatuh tempo" required />
        <TombolTanggal testID="hutang-jatuh-tempo" label="Jatuh tempo" kosong={!due} teks={due ? tanggalSingkat(due) : 'Pilih jatuh tempo'} onPress={() => setPilih(true)} />
        <Field testID="hutang-keterangan" label="Keterangan" placeholder="opsional" value={ket} onChangeText={setKet} />
      </FormSheet>
      <DatePickerModal
        visible={pilih}
        currentDate={due}
        minimumDate={tanggalLokal()}
        maximumDate={null}
        onSelect={(t) => {
          setDue(t);
          setPilih(false);
        }}
        onClose={() => setPilih(false)}
      />
    </>
  );
}
