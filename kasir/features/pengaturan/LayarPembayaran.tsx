// "Pembayaran": payment methods besides cash, the store's bank accounts, and the price types.
import { useState } from 'react';
import { View } from 'react-native';
import { useQueryClient } from '@tanstack/react-query';
import {
  Button, ConfirmSheet, DeleteConfirmation, Field, FormSheet, IkonTambah, LayarPeta, MuatGalat, MuatHalaman, Screen, Section, Txt, useToast,
} from '@/components/kit';
import { settingsApi } from '@/lib/api';
import { ApiError } from '@/lib/api/errors';
import { pesanGalat } from '@/lib/auth';
import { useQueryLayar } from '@/lib/cache/kait';
import {
  barisRekening, barisTipe, bolehKirimForm, formKosong, isianForm, judulForm, pesanTanyaTipe,
  type FormBayar, type JawabanPembayaran, type JenisForm, type Metode, type Rekening, type TipeHarga,
} from './pembayaran';

const KUNCI = ['settings-payment'] as const;

type Hapus = { jenis: 'metode'; item: Metode } | { jenis: 'rekening'; item: Rekening } | { jenis: 'tipe'; item: TipeHarga };

function Kartu({ judul, baris2, testID, children }: { judul: string; baris2?: string; testID?: string; children?: React.ReactNode }) {
  return (
    <View testID={testID} style={{ paddingVertical: 8, gap: 6 }}>
      <View>
        <Txt v="judulKartu">{judul}</Txt>
        {baris2 ? <Txt v="redup">{baris2}</Txt> : null}
      </View>
      {children ? <View style={{ flexDirection: 'row', gap: 8 }}>{children}</View> : null}
    </View>
  );
}

export function LayarPembayaran() {
  const toast = useToast();
  const qc = useQueryClient();
  const q = useQueryLayar({ queryKey: KUNCI, queryFn: () => settingsApi.payment() as Promise<JawabanPembayaran>, staleTime: 30_000 });
  const data = q.data;
  const bolehUbah = Boolean(data?.can?.edit);
  const [form, setForm] = useState<FormBayar | null>(null);
  const [tanya, setTanya] = useState<Hapus | null>(null);
  const [ketik, setKetik] = useState<Hapus | null>(null);
  const [sibuk, setSibuk] = useState(false);

  const kirim = async (intent: string, fields: Record<string, unknown>) => {
    setSibuk(true);
    try {
      await settingsApi.paymentIntent(intent, fields);
      toast.show('Tersimpan', 'success');
      setForm(null);
      setTanya(null);
      setKetik(null);
      await Promise.all(['settings-payment', 'invoices', 'debts'].map((k) => qc.invalidateQueries({ queryKey: [k] })));
    } catch (e) {
      toast.show(pesanGalat(e, 'Gagal memproses'), 'error');
      // The screen was stale (a type now in use): read again, so the next press asks for the retype.
      if (e instanceof ApiError && e.status === 409) {
        setTanya(null);
        setKetik(null);
        void qc.invalidateQueries({ queryKey: KUNCI });
      }
    } finally {
      setSibuk(false);
    }
  };

  const mulaiHapus = (h: Hapus) => (h.jenis === 'metode' ? setKetik(h) : setTanya(h));
  const lanjutHapus = () => {
    const h = tanya;
    if (!h) return;
    setTanya(null);
    if (h.jenis === 'tipe' && !((h.item.usageCount ?? 0) > 0)) void kirim('delete_price_type', { kode: h.item.kode });
    else setKetik(h);
  };
  const hapusKetik = (teks: string) => {
    const h = ketik;
    if (!h) return;
    if (h.jenis === 'metode') void kirim('delete_method', { no: h.item.no, confirm: teks });
    else if (h.jenis === 'rekening') void kirim('delete_account', { no: h.item.no, confirm: teks });
    else void kirim('delete_price_type', { kode: h.item.kode, force: true, confirm: teks });
  };

  const tombolTambah = (jenis: JenisForm, nama: string) =>
    bolehUbah ? <Button label="Tambah" icon={IkonTambah} size="sm" variant="secondary" fullWidth={false} accessibilityLabel={`Tambah ${nama.toLowerCase()}`} onPress={() => setForm(formKosong(jenis))} /> : null;
  const ubahForm = (k: keyof FormBayar) => (v: string) => setForm((f) => (f ? { ...f, [k]: v } : f));

  return (
    <LayarPeta nama="Pembayaran">
      <Screen testID="layar-pengaturan-pembayaran" readable header={{ title: 'Pembayaran', subtitle: 'Metode bayar, rekening, tipe harga', showBack: true }} contentStyle={{ padding: 16, gap: 16 }}>
        {q.isError && !data ? (
          <MuatGalat error={q.error} onRetry={() => void q.refetch()} retrying={q.isFetching} />
        ) : !data ? (
          <MuatHalaman rows={4} />
        ) : (
          <>
            <Section label="Metode pembayaran" right={tombolTambah('metode', 'Metode pembayaran')}>
              {(data.methods ?? []).length === 0 ? <Txt v="redup">Belum ada metode (kasir memakai Tunai).</Txt> : null}
              {(data.methods ?? []).map((m) => (
                <Kartu key={m.no} judul={m.nama} testID={`metode-${m.no}`}>
                  {bolehUbah ? <Button label="Hapus" size="sm" variant="secondary" fullWidth={false} accessibilityLabel={`Hapus metode ${m.nama}`} onPress={() => mulaiHapus({ jenis: 'metode', item: m })} /> : null}
                </Kartu>
              ))}
            </Section>
            <Section label="Rekening bank" right={tombolTambah('rekening', 'Rekening bank')}>
              {(data.accounts ?? []).length === 0 ? <Txt v="redup">Belum ada rekening.</Txt> : null}
              {(data.accounts ?? []).map((r) => {
                const [a, b] = barisRekening(r);
                return (
                  <Kartu key={r.no} judul={a} baris2={b} testID={`rekening-${r.no}`}>
                    {bolehUbah ? (
                      <>
                        <Button
                          label="Ubah"
                          size="sm"
                          variant="secondary"
                          fullWidth={false}
                          accessibilityLabel={`Ubah rekening ${r.norek}`}
                          onPress={() => setForm({ ...formKosong('rekening'), ubah: true, no: r.no, bank: r.bank, norek: r.norek, nama: r.nama, kode: r.kode })}
                        />
                        <Button label="Hapus" size="sm" variant="secondary" fullWidth={false} accessibilityLabel={`Hapus rekening ${r.norek}`} onPress={() => mulaiHapus({ jenis: 'rekening', item: r })} />
                      </>
                    ) : null}
                  </Kartu>
                );
              })}
            </Section>
            <Section label="Tipe harga" right={tombolTambah('tipe', 'Tipe harga')}>
              {(data.priceTypes ?? []).length === 0 ? <Txt v="redup">Belum ada tipe harga (semua pelanggan memakai harga standar).</Txt> : null}
              {(data.priceTypes ?? []).map((t) => {
                const [a, b] = barisTipe(t);
                return (
                  <Kartu key={t.kode} judul={a} baris2={b} testID={`tipe-${t.kode}`}>
                    {bolehUbah ? (
                      <>
                        <Button
                          label="Ubah"
                          size="sm"
                          variant="secondary"
                          fullWidth={false}
                          accessibilityLabel={`Ubah tipe harga ${t.kode}`}
                          onPress={() => setForm({ ...formKosong('tipe'), ubah: true, kode: t.kode, nama: t.nama, keterangan: t.keterangan ?? '' })}
                        />
                        <Button label="Hapus" size="sm" variant="secondary" fullWidth={false} accessibilityLabel={`Hapus tipe harga ${t.kode}`} onPress={() => mulaiHapus({ jenis: 'tipe', item: t })} />
                      </>
                    ) : null}
                  </Kartu>
                );
              })}
            </Section>
          </>
        )}
      </Screen>
      <FormSheet
        visible={form !== null}
        onClose={() => setForm(null)}
        title={form ? judulForm(form) : ''}
        onSubmit={() => form && bolehKirimForm(form) && void kirim(isianForm(form).intent, isianForm(form).fields)}
        submitDisabled={!form || !bolehKirimForm(form) || sibuk}
        busy={sibuk}
      >
        {form?.jenis === 'rekening' ? (
          <>
            <Field label="Bank" required placeholder="mis. BCA" value={form.bank} onChangeText={ubahForm('bank')} />
            <Field label="Nomor rekening" required keyboardType="number-pad" value={form.norek} onChangeText={(t: string) => ubahForm('norek')(t.replace(/\D/g, ''))} />
          </>
        ) : null}
        {form?.jenis === 'tipe' ? (
          <Field
            label="Kode"
            required
            placeholder="mis. GROSIR"
            autoCapitalize="characters"
            editable={!form.ubah}
            value={form.kode}
            onChangeText={(t: string) => ubahForm('kode')(t.toUpperCase())}
          />
        ) : null}
        {form ? <Field label={form.jenis === 'rekening' ? 'Atas nama' : 'Nama'} required value={form.nama} onChangeText={ubahForm('nama')} /> : null}
        {form?.jenis === 'rekening' ? (
          <Field label="Kode (opsional)" placeholder="3 huruf bank bila kosong" autoCapitalize="characters" value={form.kode} onChangeText={(t: string) => ubahForm('kode')(t.toUpperCase())} />
        ) : null}
        {form?.jenis === 'tipe' ? <Field label="Keterangan" value={form.keterangan} onChangeText={ubahForm('keterangan')} /> : null}
      </FormSheet>
      <ConfirmSheet
        visible={tanya !== null}
        onClose={() => setTanya(null)}
        onConfirm={lanjutHapus}
        busy={sibuk}
        destructive
        confirmLabel="Lanjut"
        title={tanya?.jenis === 'rekening' ? 'Hapus rekening?' : 'Hapus tipe harga?'}
        message={
          tanya?.jenis === 'rekening'
            ? `${tanya.item.bank} ${tanya.item.norek}. Anda akan diminta mengetik ulang nomor rekening.`
            : tanya?.jenis === 'tipe'
              ? pesanTanyaTipe(tanya.item)
              : ''
        }
      />
      <DeleteConfirmation
        visible={ketik !== null}
        busy={sibuk}
        onCancel={() => setKetik(null)}
        onConfirm={hapusKetik}
        title={ketik?.jenis === 'metode' ? 'Hapus metode pembayaran?' : ketik?.jenis === 'rekening' ? 'Hapus rekening bank?' : 'Hapus tipe harga yang masih dipakai?'}
        message={
          ketik?.jenis === 'metode'
            ? 'Transaksi lama tetap menyimpan nama metodenya. Ketik ulang nama metode.'
            : ketik?.jenis === 'rekening'
              ? 'Pembayaran lama tetap menyimpan nama banknya. Ketik ulang nomor rekening.'
              : `Harga khusus ${ketik?.jenis === 'tipe' ? (ketik.item.usageCount ?? 0) : 0} barang untuk tipe ini akan dihapus. Ketik ulang kode tipe.`
        }
        pembanding={ketik?.jenis === 'metode' ? ketik.item.nama : ketik?.jenis === 'rekening' ? ketik.item.norek : (ketik?.item.kode ?? '')}
      />
    </LayarPeta>
  );
}
