// Option presets: groups of choices ("Level gula", "Topping") the cashier applies when selling, each choice a
// free label or priced by a linked product, and the menus that use the group.
import { useMemo, useState } from 'react';
import { Pressable, View } from 'react-native';
import { useQueryClient } from '@tanstack/react-query';
import {
  AppSheet, Button, Card, DataList, EmptyState, Field, FormSheet, IkonHapus, IkonKotak, IkonTambah, ListScreen, RowActions, SearchBar, SelectField,
  ToggleField, Txt, useListScreen, useToast, type HalamanDaftar,
} from '@/components/kit';
import { useColors } from '@/components/theme';
import { opsiMenuApi } from '@/lib/api';
import { canDoAdminAction, useAksesPenuh } from '@/lib/akses';
import { formatCurrency } from '@/lib/format';
import { segarkanKatalog } from './LayarBarang';
import { dariGrup, galatIsianGrup, gantiTipe, grupKosong, keInput, pilihanKosong, ringkasGrup, type GrupForm, type GrupTersimpan } from './variasi';

interface BarangOpsi {
  kode: string;
  nama: string;
  harga: number;
}
type HalamanOpsi = HalamanDaftar<GrupTersimpan> & { barang: BarangOpsi[]; tautan: Record<string, string[]> };

function SheetMenu({ visible, onClose, barang, pilih, onUbah }: { visible: boolean; onClose: () => void; barang: BarangOpsi[]; pilih: string[]; onUbah: (m: string[]) => void }) {
  const w = useColors();
  const [cari, setCari] = useState('');
  const q = cari.trim().toLowerCase();
  const cocok = barang.filter((b) => b.nama.toLowerCase().includes(q) || b.kode.toLowerCase().includes(q)).slice(0, 80);
  return (
    <AppSheet visible={visible} onClose={onClose} title="Pilih menu" subtitle="Menu yang memakai grup ini" maxHeight="85%" testID="sheet-pilih-menu">
      <SearchBar value={cari} onChangeText={setCari} placeholder="Cari menu" />
      <View style={{ flexDirection: 'row', flexWrap: 'wrap', gap: 8, marginVertical: 12 }}>
        {cocok.length === 0 ? <Txt v="sekunder">Menu tidak ditemukan.</Txt> : null}
        {cocok.map((b) => {
          const aktif = pilih.includes(b.kode);
          return (
            <Pressable
              key={b.kode}
              role="checkbox"
              aria-checked={aktif}
              accessibilityLabel={b.nama}
              onPress={() => onUbah(aktif ? pilih.filter((k) => k !== b.kode) : [...pilih, b.kode])}
              style={{ paddingHorizontal: 12, paddingVertical: 8, borderRadius: 999, borderWidth: 1, borderColor: aktif ? w.brand : w.border, backgroundColor: aktif ? w.brandSoft : 'transparent' }}
            >
              <Txt v="badanTegas" style={{ color: aktif ? w.ikonTegas : w.text }}>{b.nama}</Txt>
            </Pressable>
          );
        })}
      </View>
      <Button label={`Selesai${pilih.length ? ` · ${pilih.length} menu` : ''}`} onPress={onClose} />
    </AppSheet>
  );
}

// Mounted only while open: the list raises its success message, which outlives the sheet.
function SheetGrup({ form, onClose, onDisimpan, barang }: { form: GrupForm; onClose: () => void; onDisimpan: (pesan: string) => void; barang: BarangOpsi[] }) {
  const toast = useToast();
  const client = useQueryClient();
  const [f, setF] = useState<GrupForm>(form);
  const [menu, setMenu] = useState(false);
  const [kirim, setKirim] = useState(false);
  const opsiBarang = useMemo(
    () => [{ value: '', label: 'Gratis (label saja)' }, ...barang.map((b) => ({ value: b.kode, label: b.nama, hint: formatCurrency(b.harga) }))],
    [barang],
  );
  const ubahPilihan = (kunci: string, ubah: Partial<GrupForm['items'][number]>) => setF((g) => ({ ...g, items: g.items.map((c) => (c.kunci === kunci ? { ...c, ...ubah } : c)) }));
  const simpan = async () => {
    if (kirim) return;
    const salah = galatIsianGrup(f);
    if (salah) return toast.show(salah, 'error');
    setKirim(true);
    try {
      const r = (await opsiMenuApi.simpan(keInput(f))) as { message?: string };
      onDisimpan(r?.message || 'Tersimpan');
      onClose();
      void client.invalidateQueries({ queryKey: ['opsi-menu'] });
      void segarkanKatalog();
    } catch (e) {
      toast.show((e as Error)?.message || 'Gagal menyimpan grup', 'error');
    } finally {
      setKirim(false);
    }
  };
  return (
    <FormSheet
      visible
      onClose={onClose}
      title={f.id ? 'Ubah grup' : 'Grup baru'}
      subtitle="Pilihan yang muncul saat menu dijual"
      maxHeight="92%"
      submitLabel="Simpan"
      submitDisabled={!f.nama.trim()}
      busy={kirim}
      onSubmit={() => void simpan()}
      testID="sheet-grup"
    >
      <Field testID="grup-nama" label="Nama grup" required placeholder="mis. Level gula, Topping, Extra shot" maxLength={40} value={f.nama} onChangeText={(nama) => setF((g) => ({ ...g, nama }))} />
      <SelectField
        testID="grup-cara"
        label="Cara memilih"
        value={f.tipe}
        options={[{ value: 'SATU', label: 'Pilih satu', hint: 'mis. level gula' }, { value: 'BANYAK', label: 'Boleh banyak', hint: 'mis. topping' }]}
        onChange={(v) => setF((g) => gantiTipe(g, v === 'BANYAK' ? 'BANYAK' : 'SATU'))}
      />
      {f.tipe === 'BANYAK' ? (
        <Field
          testID="grup-maks"
          label="Maksimal dipilih"
          keyboardType="number-pad"
          maxLength={2}
          value={String(f.maks)}
          onChangeText={(t) => setF((g) => ({ ...g, maks: Math.max(1, Number(t.replace(/\D/g, '')) || 1) }))}
        />
      ) : null}
      <ToggleField label="Wajib dipilih" hint="Kasir tidak bisa memasukkan menu ke keranjang sebelum grup ini terisi." value={f.wajib} onChange={(wajib) => setF((g) => ({ ...g, wajib }))} />
      <ToggleField label="Aktif" value={f.aktif} onChange={(aktif) => setF((g) => ({ ...g, aktif }))} />
      <Txt v="labelBagian" style={{ marginTop: 12 }}>Pilihan</Txt>
      {f.items.map((c, i) => {
        const b = barang.find((x) => x.kode === c.kodeBarang);
        return (
          <Card key={c.kunci} style={{ gap: 4, marginTop: 8 }}>
            <Field testID={`pilihan-${i}`} label={`Pilihan ${i + 1}`} placeholder="mis. Less sugar, Boba, Extra shot" maxLength={40} value={c.nama} onChangeText={(nama) => ubahPilihan(c.kunci, { nama })} />
            <SelectField
              testID={`pilihan-harga-${i}`}
              label="Harga tambahan"
              value={c.kodeBarang ?? ''}
              options={opsiBarang}
              onChange={(v) => ubahPilihan(c.kunci, { kodeBarang: v || null })}
              hint={b ? `+${formatCurrency(b.harga)} dari harga jual "${b.nama}"` : 'Gratis — hanya label di catatan menu'}
            />
            {f.items.length > 1 ? (
              <Button label="Hapus pilihan" icon={IkonHapus} size="sm" variant="ghost" fullWidth={false} onPress={() => setF((g) => ({ ...g, items: g.items.filter((x) => x.kunci !== c.kunci) }))} />
            ) : null}
          </Card>
        );
      })}
      <Button testID="tambah-pilihan" label="Tambah pilihan" icon={IkonTambah} variant="outline" onPress={() => setF((g) => ({ ...g, items: [...g.items, pilihanKosong()] }))} />
      <Txt v="labelBagian" style={{ marginTop: 12 }}>Dipakai di menu</Txt>
      <Button testID="pilih-menu" label={f.menu.length ? `${f.menu.length} menu dipilih — ubah` : 'Pilih menu'} variant="secondary" onPress={() => setMenu(true)} />
      <SheetMenu visible={menu} onClose={() => setMenu(false)} barang={barang} pilih={f.menu} onUbah={(m) => setF((g) => ({ ...g, menu: m }))} />
    </FormSheet>
  );
}

export function LayarPresetBarang() {
  const toast = useToast();
  const client = useQueryClient();
  const akses = useAksesPenuh();
  const boleh = canDoAdminAction(akses, 'products.list:edit');
  const [form, setForm] = useState<GrupForm | null>(null);
  const [sibuk, setSibuk] = useState<string | null>(null);
  const list = useListScreen<GrupTersimpan, HalamanOpsi>({
    queryKey: 'opsi-menu',
    fetchPage: async () => {
      if (!boleh) return { rows: [], total: 0, hasMore: false, barang: [], tautan: {} };
      const j = (await opsiMenuApi.daftar()) as { grup?: GrupTersimpan[]; barang?: BarangOpsi[]; tautan?: Record<string, string[]> };
      const rows = Array.isArray(j?.grup) ? j.grup : [];
      return { rows, total: rows.length, hasMore: false, barang: j?.barang ?? [], tautan: j?.tautan ?? {} };
    },
    keyExtractor: (g) => g.id,
    staleTime: 15_000,
    errorMessage: 'Gagal memuat preset barang',
  });
  const barang = list.firstPage?.barang ?? [];
  const tautan = list.firstPage?.tautan ?? {};
  const hapus = async (g: GrupTersimpan) => {
    setSibuk(g.id);
    try {
      const r = (await opsiMenuApi.hapus(g.id)) as { message?: string };
      toast.show(r?.message || 'Dihapus', 'success');
      void client.invalidateQueries({ queryKey: ['opsi-menu'] });
      void segarkanKatalog();
    } catch (e) {
      toast.show((e as Error)?.message || 'Gagal menghapus grup', 'error');
    } finally {
      setSibuk(null);
    }
  };
  return (
    <ListScreen
      testID="layar-preset-barang"
      title="Preset Barang"
      subtitle={list.firstPage && boleh ? `${list.rows.length} grup opsi & add-on` : 'Opsi menu & add-on'}
      titleIcon={IkonKotak}
      modul="preset-barang"
      action={boleh ? { icon: IkonTambah, label: 'Tambah grup', onPress: () => setForm(grupKosong()) } : undefined}
    >
      <DataList
        testID="daftar-preset"
        data={list.rows}
        keyExtractor={(g) => g.id}
        loading={list.loading}
        total={list.total}
        hasMore={false}
        satuan="grup"
        columns={[
          { header: 'Grup', accessorKey: 'nama' },
          { header: 'Ringkas', cell: (g) => ringkasGrup(g, (tautan[g.id] ?? []).length), role: 'subtitle' },
          { header: 'Pilihan', cell: (g) => <Txt v="sekunder" numberOfLines={2}>{g.items.map((c) => c.nama).join(', ')}</Txt>, role: 'trailing' },
        ]}
        renderSubRow={(g) =>
          boleh ? (
            <RowActions
              row={g}
              busy={sibuk === g.id}
              actions={[
                { key: 'ubah', label: 'Ubah', onPress: () => setForm(dariGrup(g, tautan[g.id] ?? [])) },
                {
                  key: 'hapus',
                  label: 'Hapus',
                  icon: IkonHapus,
                  tone: 'danger',
                  onPress: (r: GrupTersimpan) => void hapus(r),
                  confirm: { title: 'Hapus grup?', message: `Grup "${g.nama}" dan pilihannya dihapus dari semua menu. Nota lama tidak berubah.`, confirmLabel: 'Ya, hapus' },
                },
              ]}
            />
          ) : null
        }
        emptyState={
          boleh ? (
            <EmptyState title="Belum ada grup opsi" description={'Ketuk + untuk membuat grup, mis. "Level gula" (Normal, Less, Tanpa) atau "Topping" (Boba, Jelly).'} />
          ) : (
            <EmptyState title="Tidak ada akses" description="Preset Barang hanya untuk jabatan yang boleh mengubah barang." />
          )
        }
      />
      {form ? <SheetGrup form={form} onClose={() => setForm(null)} onDisimpan={(m) => toast.show(m, 'success')} barang={barang} /> : null}
    </ListScreen>
  );
}
