// "Preset Layanan": the service catalogue's presets; members allowed to manage them add, change and delete
// them and may add the standard credit package. The server enforces the same right.
import { useEffect, useState } from 'react';
import { ScrollView, View } from 'react-native';
import { useQueryClient } from '@tanstack/react-query';
import { AmountInput, Button, Card, Chip, ChipRow, ConfirmSheet, EmptyState, FormSheet, InputIsian, LabelIsian, ListSkeleton, Screen, Txt, Uang, useToast } from '@/components/kit';
import { canKelolaPresetLayanan } from '@/lib/akses/cek';
import { useAksesSesi } from '@/lib/akses/konteks';
import { layananApi } from '@/lib/api';
import { useAuthStore } from '@/lib/auth';
import { IkonLayanan } from '@/features/kasir/ikon';
import { isMarginJenis, JENIS_LABEL, JENIS_LAYANAN } from './estimasi';
import { isProviderPulsa, LABEL_PROVIDER, PROVIDER_PULSA } from './pulsa';
import type { PresetLayanan } from './jenis';
import { usePresetLayanan } from './LayarLayanan';

interface Isian {
  id: string | null;
  jenis: string;
  nama: string;
  nominalPokok: number;
  modal: number | null;
  hargajual: number;
  fee: number;
  feeMode: 'SEPARATE' | 'DEDUCTED';
  perluJadwal: boolean;
  provider: string;
  skalaQty: number;
}

const KOSONG: Isian = { id: null, jenis: 'JASA', nama: '', nominalPokok: 0, modal: null, hargajual: 0, fee: 0, feeMode: 'SEPARATE', perluJadwal: false, provider: '', skalaQty: 1 };

const SKALA = [
  [1, 'Tidak, hanya bulat'],
  [10, '1 angka di belakang koma (0,1)'],
  [100, '2 angka di belakang koma (0,01)'],
  [1000, '3 angka di belakang koma (0,001)'],
] as const;

/** The form's own checks, in the order the user meets them. */
export function cekPreset(x: Isian): string | null {
  if (!x.nama.trim()) return 'Nama preset wajib diisi.';
  if (x.skalaQty > 1 && (x.jenis !== 'JASA' || x.perluJadwal)) return 'Qty pecahan hanya untuk jasa umum yang tidak berjadwal.';
  if (isMarginJenis(x.jenis) && x.jenis !== 'JASA' && x.modal === null) return 'Modal wajib diisi.';
  if (isMarginJenis(x.jenis) && !(x.hargajual > 0)) return 'Harga jual wajib diisi.';
  return null;
}

export function fieldsPreset(op: 'create' | 'update', x: Isian) {
  const margin = isMarginJenis(x.jenis);
  return {
    op,
    id: x.id,
    jenis: x.jenis,
    nama: x.nama.trim(),
    nominalPokok: x.jenis === 'JASA' ? 0 : x.nominalPokok,
    modal: margin ? x.modal ?? 0 : 0,
    hargajual: margin ? x.hargajual : 0,
    fee: margin ? 0 : x.fee,
    feeMode: margin ? null : x.feeMode,
    ...(x.jenis === 'JASA' ? { perluJadwal: x.perluJadwal } : {}),
    provider: x.jenis === 'PULSA' && x.provider ? x.provider : null,
    skalaQty: x.jenis === 'JASA' && !x.perluJadwal ? x.skalaQty : 1,
  };
}

function pesanDari(d: unknown, bawaan: string): string {
  const m = (d as { message?: unknown } | null)?.message;
  return typeof m === 'string' && m ? m : bawaan;
}

function FormPreset({ awal, onClose, onTersimpan }: { awal: Isian | null; onClose: () => void; onTersimpan: (pesan: string) => void }) {
  const toast = useToast();
  const [x, setX] = useState<Isian>(KOSONG);
  const [sibuk, setSibuk] = useState(false);
  const [galat, setGalat] = useState<string | null>(null);
  useEffect(() => {
    if (awal) setX(awal);
    setGalat(null);
  }, [awal]);
  const ubah = (p: Partial<Isian>) => setX((l) => ({ ...l, ...p }));
  const margin = isMarginJenis(x.jenis);
  const simpan = async () => {
    const g = cekPreset(x);
    if (g) return setGalat(g);
    setSibuk(true);
    try {
      const d = await layananApi.simpanPreset(fieldsPreset(x.id ? 'update' : 'create', x));
      onTersimpan(pesanDari(d, 'Tersimpan'));
    } catch (e) {
      toast.show(e instanceof Error && e.message ? e.message : 'Gagal menyimpan preset', 'error');
    } finally {
      setSibuk(false);
    }
  };
  return (
    <FormSheet visible={awal !== null} onClose={onClose} title={x.id ? 'Ubah preset' : 'Preset baru'} onSubmit={() => void simpan()} busy={sibuk} testID="form-preset">
      <View style={{ gap: 12 }}>
        <View style={{ gap: 4 }}>
          <LabelIsian label="Jenis layanan" />
          <ChipRow wrap label="Jenis layanan">
            {JENIS_LAYANAN.map((j) => (
              <Chip
                key={j}
                label={JENIS_LABEL[j]!}
                active={x.jenis === j}
                testID={`preset-jenis-${j}`}
                onPress={() => (x.id && j !== x.jenis ? setGalat('Jenis preset tidak bisa diubah.') : ubah({ jenis: j }))}
              />
            ))}
          </ChipRow>
        </View>
        <View style={{ gap: 4 }}>
          <LabelIsian label="Nama preset" />
          <InputIsian value={x.nama} onChangeText={(t) => ubah({ nama: t })} placeholder="mis. Servis AC, Pulsa 10.000, Fee Transfer" testID="preset-nama" />
        </View>
        {x.jenis === 'PULSA' ? (
          <View style={{ gap: 4 }}>
            <LabelIsian label="Provider" hint="Harga khusus provider dipakai saat nomor tujuan terdeteksi provider itu; selain itu harga umum." />
            <ChipRow wrap label="Provider">
              <Chip label="Semua provider (harga umum)" active={!x.provider} onPress={() => ubah({ provider: '' })} />
              {PROVIDER_PULSA.map((p) => (
                <Chip key={p} label={LABEL_PROVIDER[p]} active={x.provider === p} onPress={() => ubah({ provider: p })} />
              ))}
            </ChipRow>
          </View>
        ) : null}
        {x.jenis !== 'JASA' ? (
          <View style={{ gap: 4 }}>
            <LabelIsian label="Nominal pokok" />
            <AmountInput value={x.nominalPokok} onChangeValue={(n) => ubah({ nominalPokok: n })} accessibilityLabel="Nominal pokok" testID="preset-pokok" />
          </View>
        ) : null}
        {margin ? (
          <>
            <View style={{ gap: 4 }}>
              <LabelIsian label={x.jenis === 'JASA' ? 'Modal bahan per layanan (opsional)' : 'Modal (harga deposit)'} required={x.jenis !== 'JASA'} />
              <AmountInput value={x.modal ?? 0} onChangeValue={(n) => ubah({ modal: n })} accessibilityLabel="Modal" testID="preset-modal" />
            </View>
            <View style={{ gap: 4 }}>
              <LabelIsian label="Harga jual" required />
              <AmountInput value={x.hargajual} onChangeValue={(n) => ubah({ hargajual: n })} accessibilityLabel="Harga jual" testID="preset-harga" />
            </View>
          </>
        ) : (
          <>
            <View style={{ gap: 4 }}>
              <LabelIsian label="Fee admin" required />
              <AmountInput value={x.fee} onChangeValue={(n) => ubah({ fee: n })} accessibilityLabel="Fee admin" testID="preset-fee" />
            </View>
            <View style={{ gap: 4 }}>
              <LabelIsian label="Mode fee" />
              <ChipRow wrap label="Mode fee">
                <Chip label="Fee dibayar terpisah" active={x.feeMode === 'SEPARATE'} onPress={() => ubah({ feeMode: 'SEPARATE' })} />
                <Chip label="Fee dipotong dari nominal" active={x.feeMode === 'DEDUCTED'} onPress={() => ubah({ feeMode: 'DEDUCTED' })} />
              </ChipRow>
            </View>
          </>
        )}
        {x.jenis === 'JASA' && !x.perluJadwal ? (
          <View style={{ gap: 4 }}>
            <LabelIsian
              label="Jumlah boleh pecahan"
              hint={'Untuk layanan per kg/meter/liter: pilih "2 angka di belakang koma" agar 2,5 kg atau 0,75 kg bisa dijual. Berlaku untuk penjualan berikutnya; nota lama tidak berubah.'}
            />
            <ChipRow wrap label="Jumlah boleh pecahan">
              {SKALA.map(([s, l]) => (
                <Chip key={s} label={l} active={x.skalaQty === s} onPress={() => ubah({ skalaQty: s })} testID={`preset-skala-${s}`} />
              ))}
            </ChipRow>
          </View>
        ) : null}
        {x.jenis === 'JASA' ? (
          <View style={{ gap: 4 }}>
            <LabelIsian label="Perlu penjadwalan (buat Order)" hint="Di katalog kasir, item ini membuka form order (jadwal, talent) alih-alih langsung masuk keranjang. Pelacakannya di Kelola Order." />
            <ChipRow wrap label="Perlu penjadwalan">
              <Chip label="Tidak" active={!x.perluJadwal} onPress={() => ubah({ perluJadwal: false })} />
              <Chip label="Ya" active={x.perluJadwal} onPress={() => ubah({ perluJadwal: true, skalaQty: 1 })} testID="preset-jadwal" />
            </ChipRow>
          </View>
        ) : null}
        {galat ? (
          <Txt v="sekunder" className="text-error-600" testID="preset-galat">
            {galat}
          </Txt>
        ) : null}
      </View>
    </FormSheet>
  );
}

function keterangan(p: PresetLayanan): string {
  const bagian = [JENIS_LABEL[p.jenis] ?? p.jenis];
  if (p.perluJadwal) bagian.push('Order berjadwal');
  if (p.skalaQty > 1) bagian.push('boleh pecahan');
  if (isProviderPulsa(p.provider)) bagian.push(LABEL_PROVIDER[p.provider]);
  if (p.hargaContoh) bagian.push('harga contoh');
  return bagian.join(' · ');
}

export function LayarPresetLayanan() {
  const toast = useToast();
  const qc = useQueryClient();
  const akses = useAksesSesi();
  const boleh = canKelolaPresetLayanan(akses);
  const q = usePresetLayanan();
  const presets = q.data ?? [];
  const aktif = presets.filter((p) => p.aktif);
  const [form, setForm] = useState<Isian | null>(null);
  const [hapus, setHapus] = useState<PresetLayanan | null>(null);
  const [sibuk, setSibuk] = useState(false);

  const segarkan = async (pesan: string) => {
    toast.show(pesan, 'success');
    await qc.invalidateQueries({ queryKey: ['layanan-produk'] });
    void useAuthStore.getState().refreshPermissions().catch(() => {});
  };
  const paket = async () => {
    setSibuk(true);
    try {
      await segarkan(pesanDari(await layananApi.paketPulsa(), 'Tersimpan'));
    } catch (e) {
      toast.show(e instanceof Error && e.message ? e.message : 'Gagal menyimpan preset', 'error');
    } finally {
      setSibuk(false);
    }
  };
  const hapusYa = async () => {
    if (!hapus) return;
    setSibuk(true);
    try {
      const d = await layananApi.simpanPreset({ op: 'delete', id: hapus.id });
      setHapus(null);
      await segarkan(pesanDari(d, 'Tersimpan'));
    } catch (e) {
      toast.show(e instanceof Error && e.message ? e.message : 'Gagal menyimpan preset', 'error');
    } finally {
      setSibuk(false);
    }
  };

  return (
    <Screen testID="layar-preset-layanan" scroll={false} header={{ title: 'Preset Layanan', subtitle: `${aktif.length} preset aktif` }}>
      <ScrollView style={{ flex: 1 }} contentContainerStyle={{ padding: 16, gap: 10, width: '100%', maxWidth: 720, alignSelf: 'center' }}>
        {boleh ? (
          <View style={{ flexDirection: 'row', flexWrap: 'wrap', gap: 8 }}>
            <Button label="Tambah preset" size="sm" onPress={() => setForm({ ...KOSONG })} testID="tambah-preset" />
            {!presets.some((p) => p.jenis === 'PULSA') ? (
              <Button label="Tambah paket pulsa standar (5rb–100rb)" size="sm" variant="outline" loading={sibuk} onPress={() => void paket()} testID="paket-pulsa" />
            ) : null}
          </View>
        ) : null}
        {q.isLoading ? <ListSkeleton rows={4} /> : null}
        {!q.isLoading && !presets.length ? <EmptyState icon={IkonLayanan} title="Belum ada preset layanan" /> : null}
        {presets.map((p) => (
          <Card key={p.id} testID={`preset-${p.id}`} style={{ gap: 6 }}>
            <View className="flex-row items-start" style={{ gap: 8 }}>
              <View style={{ flex: 1, gap: 2 }}>
                <Txt v="judulKartu">{p.nama}</Txt>
                <Txt v="sekunder">{keterangan(p)}</Txt>
              </View>
              <View style={{ alignItems: 'flex-end' }}>
                <Uang nilai={isMarginJenis(p.jenis) ? p.hargajual : p.fee} v="uangTegas" />
                <Txt v="mungil">{isMarginJenis(p.jenis) ? 'harga jual' : 'fee admin'}</Txt>
              </View>
            </View>
            {boleh ? (
              <View className="flex-row" style={{ gap: 8 }}>
                <View style={{ flex: 1 }}>
                <Button
                  label="Ubah"
                  size="sm"
                  variant="outline"
                  testID={`ubah-${p.id}`}
                  onPress={() =>
                    setForm({
                      id: p.id,
                      jenis: p.jenis,
                      nama: p.nama,
                      nominalPokok: p.nominalPokok,
                      modal: p.modal,
                      hargajual: p.hargajual,
                      fee: p.fee,
                      feeMode: p.feeMode === 'DEDUCTED' ? 'DEDUCTED' : 'SEPARATE',
                      perluJadwal: p.perluJadwal,
                      provider: p.provider,
                      skalaQty: p.skalaQty,
                    })
                  }
                />
                </View>
                <View style={{ flex: 1 }}>
                  <Button label="Hapus" size="sm" variant="ghost" testID={`hapus-${p.id}`} onPress={() => setHapus(p)} />
                </View>
              </View>
            ) : null}
          </Card>
        ))}
      </ScrollView>
      <FormPreset
        awal={form}
        onClose={() => setForm(null)}
        onTersimpan={(m) => {
          setForm(null);
          void segarkan(m);
        }}
      />
      <ConfirmSheet
        visible={hapus !== null}
        onClose={() => setHapus(null)}
        onConfirm={() => void hapusYa()}
        title="Hapus preset layanan?"
        message={hapus ? `Preset "${hapus.nama}" akan dihapus permanen.` : ''}
        confirmLabel="Ya, hapus"
        destructive
        busy={sibuk}
      />
    </Screen>
  );
}
