import { useEffect, useRef, useState, type ReactNode } from 'react';
import { ActivityIndicator, Modal, Pressable, ScrollView, TextInput, View } from 'react-native';
import { useRouter } from 'expo-router';
import { useColors } from '@/components/theme';
import { FONTS } from '@/components/theme/teks';
import { formatPrice, tanggalSingkat } from '@/lib/format';
import { useAuthStore } from '@/lib/auth/useAuthStore';
import { useElemenPeta } from '@/components/peta/kait';
import { TANPA_OUTLINE } from '@/components/pintasan/fokus';
import { IkonCentang, IkonFilter, IkonPeringatan, IkonTutup, IkonUrut, type IkonKomponen } from '@/components/ikon';
import { Button, ButtonRow, Chip, ChipRow, HeaderAction, ISI_BAHAYA, ISI_BRAND } from '@/components/ui/Button';
import { Card } from '@/components/ui/Card';
import { AppSheet, ConfirmSheet } from '@/components/ui/Sheet';
import { Screen } from '@/components/ui/Screen';
import { MuatHalaman, useRefresh } from '@/components/ui/Umpan';
import { SectionLabel, Txt } from '@/components/ui/Txt';
import { sambungan } from '@/components/ui/sambungan';
import { kelasKotakIsian } from '@/components/fields/aturan';
import { SearchBar } from '@/components/fields/Pilihan';
import { DatePickerModal } from '@/components/fields/Tanggal';
import { aksiTerlihat, cocokKetikUlang, jumlahFilterAktif, labelFilter, presetTanggal, filterKosong, type BidangFilter, type NilaiFilter, type OpsiUrut, type RentangAngka, type RentangTanggal } from './daftar';
import type { HasilListScreen } from './useListScreen';

// ---- module links ----

export function ModuleLinks({ current }: { current?: string }) {
  const w = useColors();
  const router = useRouter();
  if (!current) return null;
  const layar = sambungan.layarSeModul(current);
  if (layar.length === 0) return null;
  return (
    <View style={{ paddingTop: 12 }}>
      <ScrollView horizontal showsHorizontalScrollIndicator={false} accessibilityLabel="Halaman terkait" contentContainerStyle={{ gap: 8, paddingHorizontal: 16 }}>
        {layar.map((l) => {
          const Ikon = l.icon;
          return (
            <Pressable
              key={l.key}
              role="link"
              accessibilityLabel={`Buka ${l.label}`}
              onPress={() => router.push(l.route as never)}
              className="flex-row items-center gap-1.5 rounded-full border border-outline-200 bg-background-0 px-3 py-1.5"
            >
              {Ikon ? <Ikon size={14} color={w.brand} /> : null}
              <Txt v="tombolKecil" className="text-typography-700">
                {l.label}
              </Txt>
            </Pressable>
          );
        })}
      </ScrollView>
    </View>
  );
}

// ---- sort and filter ----

function BarisPilihan({ label, dipilih, onPress }: { label: string; dipilih: boolean; onPress: () => void }) {
  const w = useColors();
  useElemenPeta({ peran: 'opsi', label, aktif: true, kelas: 'aman', terpilih: dipilih }, onPress);
  return (
    <Pressable
      role="radio"
      aria-checked={dipilih}
      accessibilityLabel={label}
      onPress={onPress}
      style={(s) => ({
        flexDirection: 'row',
        alignItems: 'center',
        paddingVertical: 12,
        paddingHorizontal: 12,
        borderRadius: 12,
        backgroundColor: (s as { hovered?: boolean }).hovered ? w.surface : 'transparent',
      })}
    >
      <Txt v={dipilih ? 'badanTegas' : 'badan'} className={dipilih ? 'text-primary-600' : undefined} style={[{ flex: 1 }, dipilih ? { fontFamily: FONTS.bodyBold } : null]}>
        {label}
      </Txt>
      {dipilih ? <IkonCentang size={18} color={w.brand} /> : null}
    </Pressable>
  );
}

export function SortSheet({ visible, onClose, options, value, onChange }: { visible: boolean; onClose: () => void; options: OpsiUrut[]; value: string; onChange: (v: string) => void }) {
  return (
    <AppSheet visible={visible} onClose={onClose} title="Urutkan">
      {options.map((o) => (
        <BarisPilihan
          key={o.value}
          label={o.label}
          dipilih={o.value === value}
          onPress={() => {
            onChange(o.value);
            onClose();
          }}
        />
      ))}
    </AppSheet>
  );
}

function IsianAngka({ label, nilai, onUbah, unit }: { label: string; nilai: number | null; onUbah: (n: number | null) => void; unit?: string }) {
  const w = useColors();
  return (
    <View style={{ flex: 1 }}>
      <Txt v="labelMungil" style={{ marginBottom: 4 }}>
        {label}
      </Txt>
      <View className={kelasKotakIsian({})} style={{ gap: 6 }}>
        {unit ? <Txt v="sekunder">{unit}</Txt> : null}
        <TextInput
          value={nilai === null ? '' : String(nilai)}
          onChangeText={(t) => {
            const d = t.replace(/\D/g, '');
            onUbah(d ? Number(d) : null);
          }}
          keyboardType="numeric"
          inputMode="numeric"
          placeholder="0"
          placeholderTextColor={w.textFaint}
          accessibilityLabel={label}
          style={[{ flex: 1, minWidth: 0, fontSize: 14, fontFamily: FONTS.mono, color: w.text, paddingVertical: 10 }, TANPA_OUTLINE]}
        />
      </View>
    </View>
  );
}

function FilterTanggal({ nilai, onUbah }: { nilai: RentangTanggal | null; onUbah: (v: NilaiFilter) => void }) {
  const [buka, setBuka] = useState<null | 'start' | 'end'>(null);
  const start = nilai?.start ?? '';
  const end = nilai?.end ?? '';
  return (
    <View style={{ gap: 10 }}>
      <ChipRow wrap label="Rentang cepat">
        {presetTanggal().map((p) => (
          <Chip
            key={p.label}
            label={p.label}
            active={nilai?.preset === p.label}
            onPress={() => onUbah(nilai?.preset === p.label ? null : { kind: 'date', start: p.start, end: p.end, preset: p.label })}
          />
        ))}
      </ChipRow>
      <ButtonRow>
        <Button label={start ? `Mulai: ${tanggalSingkat(start)}` : 'Mulai'} variant="secondary" size="sm" onPress={() => setBuka('start')} suara="aman" />
        <Button label={end ? `Akhir: ${tanggalSingkat(end)}` : 'Akhir'} variant="secondary" size="sm" onPress={() => setBuka('end')} suara="aman" />
      </ButtonRow>
      <DatePickerModal
        visible={buka !== null}
        currentDate={(buka === 'end' ? end : start) || undefined}
        minimumDate={buka === 'end' && start ? start : undefined}
        maximumDate={buka === 'start' && end ? end : undefined}
        onSelect={(t) => onUbah({ kind: 'date', start: buka === 'start' ? t : start, end: buka === 'end' ? t : end })}
        onClose={() => setBuka(null)}
      />
    </View>
  );
}

export function FilterSheet({
  visible,
  onClose,
  fields,
  filter,
  setFilter,
  resetFilter,
  jumlahAktif,
}: {
  visible: boolean;
  onClose: () => void;
  fields: BidangFilter[];
  filter: Record<string, NilaiFilter>;
  setFilter: (k: string, v: NilaiFilter) => void;
  resetFilter: () => void;
  /** The count the caller's badge shows, when the sheet shows values that are not filters (a default period). */
  jumlahAktif?: number;
}) {
  const n = jumlahAktif ?? jumlahFilterAktif(filter);
  return (
    <AppSheet visible={visible} onClose={onClose} title="Filter" subtitle={n ? `${n} filter aktif` : 'Belum ada filter'}>
      {fields.map((f) => {
        const v = filter[f.key];
        const jenis = f.type ?? 'select';
        return (
          <View key={f.key} style={{ marginBottom: 16 }}>
            <SectionLabel style={{ marginBottom: 6 }}>{f.label}</SectionLabel>
            {jenis === 'select'
              ? (f.options ?? []).map((o) => (
                  <BarisPilihan key={o.value} label={o.label} dipilih={v === o.value || (o.value === 'all' && filterKosong(v))} onPress={() => setFilter(f.key, o.value)} />
                ))
              : jenis === 'multi'
                ? (f.options ?? []).map((o) => {
                    const daftar = Array.isArray(v) ? v : [];
                    const ada = daftar.includes(o.value);
                    return (
                      <BarisPilihan key={o.value} label={o.label} dipilih={ada} onPress={() => setFilter(f.key, ada ? daftar.filter((x) => x !== o.value) : [...daftar, o.value])} />
                    );
                  })
                : jenis === 'date-range'
                  ? <FilterTanggal nilai={(v as RentangTanggal) ?? null} onUbah={(x) => setFilter(f.key, x)} />
                  : (
                    <View style={{ flexDirection: 'row', gap: 8 }}>
                      {(['min', 'max'] as const).map((sisi) => {
                        const r = (v as RentangAngka | null) ?? { kind: 'number', min: null, max: null };
                        return (
                          <IsianAngka
                            key={sisi}
                            label={sisi === 'min' ? 'Minimal' : 'Maksimal'}
                            unit={f.unit}
                            nilai={r[sisi]}
                            onUbah={(x) => {
                              const baru: RentangAngka = { ...r, kind: 'number', [sisi]: x };
                              setFilter(f.key, baru.min === null && baru.max === null ? null : baru);
                            }}
                          />
                        );
                      })}
                    </View>
                  )}
          </View>
        );
      })}
      <View style={{ flexDirection: 'row', gap: 8, marginTop: 4 }}>
        {n > 0 ? (
          <View style={{ flex: 1 }}>
            <Button label="Atur ulang" variant="secondary" onPress={resetFilter} />
          </View>
        ) : null}
        <View style={{ flex: 1 }}>
          <Button label="Selesai" onPress={onClose} suara="aman" />
        </View>
      </View>
    </AppSheet>
  );
}

/** The filter button of a list or report: its count of active filters in a badge. */
export function TombolFilter({ n, onPress }: { n: number; onPress: () => void }) {
  const w = useColors();
  return (
    <Pressable
      role="button"
      accessibilityLabel={`Filter, ${n} filter aktif`}
      onPress={onPress}
      className={`flex-row items-center gap-1.5 rounded-xl border px-3 py-2 ${n ? 'border-primary-500 bg-primary-50' : 'border-outline-200 bg-background-0'}`}
    >
      <IkonFilter size={16} color={n ? w.brand : w.textMuted} />
      <Txt v="tombolKecil" className={n ? 'text-primary-600' : 'text-typography-700'}>
        Filter
      </Txt>
      {n ? (
        <View className={`rounded-full px-1.5 ${ISI_BRAND}`} style={{ minWidth: 18, alignItems: 'center' }}>
          <Txt v="lencana">{String(n)}</Txt>
        </View>
      ) : null}
    </Pressable>
  );
}

/** The active filters as chips in a row that scrolls; a press removes that filter. Nothing while none is set. */
export function ChipFilterAktif({ chips, onHapus }: { chips: { f: BidangFilter; teks: string | null }[]; onHapus: (f: BidangFilter) => void }) {
  const w = useColors();
  if (!chips.length) return null;
  return (
    <ScrollView horizontal showsHorizontalScrollIndicator={false} accessibilityLabel="Filter aktif" contentContainerStyle={{ gap: 6 }}>
      {chips.map(({ f, teks }) => (
        <Pressable
          key={f.key}
          role="button"
          accessibilityLabel={`Hapus filter ${teks}`}
          onPress={() => onHapus(f)}
          className="flex-row items-center gap-1 rounded-full bg-primary-50 border border-primary-200 pl-3 pr-2 py-1"
        >
          <Txt v="redup" className="text-primary-700">
            {teks}
          </Txt>
          <IkonTutup size={14} color={w.brand} />
        </Pressable>
      ))}
    </ScrollView>
  );
}

export function KontrolDaftar<T>({ list, sortOptions = [], filterFields = [] }: { list: HasilListScreen<T>; sortOptions?: OpsiUrut[]; filterFields?: BidangFilter[] }) {
  const w = useColors();
  const n = jumlahFilterAktif(list.keadaan.filter);
  const urutan = sortOptions.find((o) => o.value === list.keadaan.sort);
  const chips = filterFields.map((f) => ({ f, teks: labelFilter(f, list.keadaan.filter[f.key]) })).filter((c) => c.teks);
  return (
    <View style={{ paddingHorizontal: 16, paddingBottom: 4, gap: 8 }}>
      <View style={{ flexDirection: 'row', gap: 8 }}>
        {sortOptions.length ? (
          <Pressable
            role="button"
            accessibilityLabel={`Urutkan, sekarang ${urutan?.label ?? 'Urutkan'}`}
            onPress={() => list.setSortOpen(true)}
            className="flex-row items-center gap-1.5 rounded-xl border border-outline-200 bg-background-0 px-3 py-2"
          >
            <IkonUrut size={16} color={w.textMuted} />
            <Txt v="tombolKecil" className="text-typography-700" numberOfLines={1}>
              {urutan?.label ?? 'Urutkan'}
            </Txt>
          </Pressable>
        ) : null}
        {filterFields.length ? (
          <TombolFilter n={n} onPress={() => list.setFilterOpen(true)} />
        ) : null}
      </View>
      <ChipFilterAktif chips={chips} onHapus={(f) => list.setFilter(f.key, list.keadaan.filter[f.key])} />
      {sortOptions.length ? <SortSheet visible={list.sortOpen} onClose={() => list.setSortOpen(false)} options={sortOptions} value={list.keadaan.sort} onChange={list.setSort} /> : null}
      {filterFields.length ? (
        <FilterSheet
          visible={list.filterOpen}
          onClose={() => list.setFilterOpen(false)}
          fields={filterFields}
          filter={list.keadaan.filter}
          setFilter={list.setFilter}
          resetFilter={list.resetFilter}
        />
      ) : null}
    </View>
  );
}

// ---- screens ----

export function ListScreen<T>({
  title,
  subtitle,
  titleIcon,
  action,
  right,
  modul,
  search,
  controls,
  atas,
  children,
  testID,
}: {
  title: string;
  subtitle?: string;
  titleIcon?: IkonKomponen;
  action?: { icon: IkonKomponen; label: string; teks?: string; onPress: () => void };
  right?: ReactNode;
  modul?: string;
  search?: React.ComponentProps<typeof SearchBar>;
  controls?: { list: HasilListScreen<T>; sortOptions?: OpsiUrut[]; filterFields?: BidangFilter[] };
  atas?: ReactNode;
  children?: ReactNode;
  testID?: string;
}) {
  return (
    <Screen
      testID={testID}
      scroll={false}
      bottomInset={false}
      header={{
        title,
        subtitle,
        titleIcon,
        showBack: true,
        right:
          right || action ? (
            <>
              {right}
              {action ? <HeaderAction icon={action.icon} label={action.label} teks={action.teks} onPress={action.onPress} /> : null}
            </>
          ) : undefined,
      }}
    >
      <ModuleLinks current={modul} />
      {search ? <SearchBar {...search} /> : controls ? <View style={{ height: 16 }} /> : null}
      {controls ? <KontrolDaftar list={controls.list} sortOptions={controls.sortOptions} filterFields={controls.filterFields} /> : null}
      {atas}
      <View style={{ flex: 1, minHeight: 0 }}>{children}</View>
    </Screen>
  );
}

export function MuatGalat({ error, onRetry, retrying, compact }: { error?: unknown; onRetry?: () => void; retrying?: boolean; compact?: boolean }) {
  const w = useColors();
  const pesan = (error as Error | null)?.message || (compact ? 'Gagal memuat' : 'Gagal memuat data');
  return (
    <View role="alert" className="rounded-2xl border border-error-200 bg-background-error" style={{ padding: compact ? 12 : 16, gap: 10, alignItems: compact ? 'stretch' : 'center' }}>
      <View style={{ flexDirection: 'row', gap: 8, alignItems: 'center' }}>
        <IkonPeringatan size={compact ? 16 : 20} color={w.error} />
        <Txt v={compact ? 'sekunder' : 'badanTegas'} className="text-error-600" style={{ flexShrink: 1 }}>
          {pesan}
        </Txt>
      </View>
      {onRetry ? <Button label={retrying ? 'Memuat…' : 'Coba lagi'} onPress={onRetry} disabled={retrying} variant="secondary" size="sm" fullWidth={false} suara="aman" /> : null}
    </View>
  );
}

export function FormScreen({
  title,
  subtitle,
  titleIcon,
  loading,
  error,
  onRetry,
  submit,
  children,
  testID,
}: {
  title: string;
  subtitle?: string;
  titleIcon?: IkonKomponen;
  loading?: boolean;
  error?: unknown;
  onRetry?: () => void;
  submit?: { label: string; loadingLabel?: string; onPress: () => void; loading?: boolean; disabled?: boolean };
  children?: ReactNode;
  testID?: string;
}) {
  return (
    <Screen testID={testID} readable header={{ title, subtitle, titleIcon, showBack: true }} contentStyle={{ padding: 16 }}>
      {error && onRetry ? (
        <MuatGalat error={error} onRetry={onRetry} />
      ) : loading ? (
        <MuatHalaman />
      ) : (
        <>
          {children}
          {submit ? (
            <View style={{ marginTop: 8 }}>
              <Button size="lg" label={submit.label} loadingLabel={submit.loadingLabel ?? 'Menyimpan…'} onPress={submit.onPress} loading={submit.loading} disabled={submit.disabled} />
            </View>
          ) : null}
        </>
      )}
    </Screen>
  );
}

export function DetailScreen({
  title,
  subtitle,
  titleIcon,
  action,
  modul,
  atas,
  loading,
  error,
  onRetry,
  refreshing = false,
  onRefresh,
  children,
  testID,
}: {
  title: string;
  subtitle?: string;
  titleIcon?: IkonKomponen;
  action?: ReactNode;
  modul?: string;
  atas?: ReactNode;
  loading?: boolean;
  error?: unknown;
  onRetry?: () => void;
  refreshing?: boolean;
  onRefresh?: () => unknown;
  children?: ReactNode;
  testID?: string;
}) {
  const segar = useRefresh(refreshing, onRefresh ?? (() => undefined));
  return (
    <Screen
      testID={testID}
      readable
      header={{ title, subtitle, titleIcon, showBack: true, right: action }}
      atasIsi={
        <>
          <ModuleLinks current={modul} />
          {atas}
        </>
      }
      refreshControl={onRefresh ? segar.control : undefined}
      contentStyle={{ padding: 16, gap: 12 }}
    >
      {error && onRetry ? <MuatGalat error={error} onRetry={onRetry} /> : loading ? <MuatHalaman /> : children}
    </Screen>
  );
}

export function Section({ label, right, card = true, gap, className, children }: { label?: string; right?: ReactNode; card?: boolean; gap?: string; className?: string; children?: ReactNode }) {
  return (
    <View className={className} style={{ gap: 8 }}>
      {label || right ? (
        <View style={{ flexDirection: 'row', alignItems: 'center', justifyContent: 'space-between', minHeight: 24 }}>
          {label ? <SectionLabel>{label}</SectionLabel> : <View />}
          {right}
        </View>
      ) : null}
      {card ? <Card>{children}</Card> : <View className={gap}>{children}</View>}
    </View>
  );
}

// ---- row actions ----

export interface AksiBaris<T> {
  key: string;
  label: string;
  icon?: IkonKomponen;
  onPress: (row: T) => void;
  tone?: 'primary' | 'danger' | string;
  disabled?: boolean;
  permission?: string;
  gate?: 'pos';
  confirm?: { title: string; message: string; confirmLabel?: string };
}

export function RowActions<T>({ row, actions, busy, compact }: { row: T; actions: AksiBaris<T>[]; busy?: boolean; compact?: boolean }) {
  const w = useColors();
  const peta = useAuthStore((s) => s.menuActions) as Record<string, unknown> | null;
  const [tanya, setTanya] = useState<AksiBaris<T> | null>(null);
  const terlihat = actions.filter((a) => aksiTerlihat(a, peta));
  const jalan = (a: AksiBaris<T>) => {
    if (a.confirm || a.tone === 'danger') setTanya(a);
    else a.onPress(row);
  };
  return (
    <View style={{ flexDirection: 'row', gap: 8 }}>
      {terlihat.map((a) => {
        const mati = Boolean(busy || a.disabled);
        const Ikon = a.icon;
        const warna = a.tone === 'primary' ? '#FFFFFF' : a.tone === 'danger' ? w.error : w.text;
        const kelas = a.tone === 'primary' ? ISI_BRAND : a.tone === 'danger' ? 'bg-error-50 border border-error-200' : 'bg-background-100';
        return (
          <Pressable
            key={a.key}
            role="button"
            accessibilityLabel={a.label}
            aria-disabled={mati}
            disabled={mati}
            onPress={() => jalan(a)}
            className={`items-center justify-center rounded-xl ${kelas} ${mati ? 'opacity-50' : 'active:opacity-80'}`}
            style={compact ? { width: 40, height: 40 } : { flex: 1, flexDirection: 'row', gap: 6, paddingVertical: 10, paddingHorizontal: 12 }}
          >
            {Ikon ? <Ikon size={compact ? 17 : 15} color={warna} /> : null}
            {compact ? null : (
              <Txt v="tombolKecil" style={{ color: warna }} numberOfLines={1}>
                {a.label}
              </Txt>
            )}
          </Pressable>
        );
      })}
      <ConfirmSheet
        visible={tanya !== null}
        onClose={() => setTanya(null)}
        title={tanya?.confirm?.title ?? `${tanya?.label ?? ''}?`}
        message={tanya?.confirm?.message ?? 'Tindakan ini tidak bisa dibatalkan.'}
        confirmLabel={tanya?.confirm?.confirmLabel ?? tanya?.label}
        destructive={tanya?.tone === 'danger'}
        onConfirm={() => {
          const a = tanya;
          setTanya(null);
          a?.onPress(row);
        }}
      />
    </View>
  );
}

// ---- show more ----

export function useBatasTampil<T>(items: readonly T[], batas?: number) {
  const [n, setN] = useState(batas);
  useEffect(() => setN(batas), [batas]);
  const terpotong = n !== undefined && items.length > n;
  return {
    tampil: terpotong ? items.slice(0, n) : items,
    sisa: terpotong ? items.length - (n as number) : 0,
    terpotong,
    tampilkanLagi: () => setN((x) => (x === undefined || batas === undefined ? x : x + batas)),
  };
}

export function TombolTampilkanLagi({ sisa, onPress, satuan = 'baris' }: { sisa: number; onPress: () => void; satuan?: string }) {
  if (sisa <= 0) return null;
  return <Button label={`Tampilkan ${formatPrice(sisa)} ${satuan} lainnya`} variant="ghost" size="sm" onPress={onPress} suara="aman" />;
}

// ---- retype to delete ----

export function DeleteConfirmation({
  visible,
  title,
  message,
  pembanding,
  labelPembanding = 'Ketik ulang untuk mengonfirmasi',
  confirmLabel = 'Hapus',
  busy,
  onCancel,
  onConfirm,
}: {
  visible: boolean;
  title: string;
  message?: string;
  pembanding: string;
  labelPembanding?: string;
  confirmLabel?: string;
  busy?: boolean;
  onCancel: () => void;
  onConfirm: (ketik: string) => void;
}) {
  const w = useColors();
  const [ketik, setKetik] = useState('');
  const masukan = useRef<TextInput>(null);
  useEffect(() => {
    if (visible) setKetik('');
  }, [visible]);
  const cocok = cocokKetikUlang(ketik, pembanding);
  const aktif = cocok && !busy;
  useElemenPeta(visible ? { peran: 'tombol', label: confirmLabel, aktif, kelas: 'bahaya' } : null, () => aktif && onConfirm(ketik));
  if (!visible) return null;
  return (
    <ModalTengah onClose={onCancel} title={title}>
      <Txt v="judulBagian">{title}</Txt>
      {message ? <Txt v="sekunder">{message}</Txt> : null}
      <View style={{ gap: 6 }}>
        <Txt v="labelMungil">{labelPembanding}</Txt>
        <Txt v="kodeBesar" selectable className="text-error-600">
          {pembanding}
        </Txt>
      </View>
      <View className={kelasKotakIsian({})}>
        <TextInput
          ref={masukan}
          autoFocus
          value={ketik}
          onChangeText={setKetik}
          placeholder="ketik ulang"
          placeholderTextColor={w.textFaint}
          accessibilityLabel={labelPembanding}
          autoCapitalize="none"
          autoCorrect={false}
          onSubmitEditing={() => aktif && onConfirm(ketik)}
          style={[{ flex: 1, fontSize: 14, fontFamily: FONTS.mono, color: w.text, paddingVertical: 11 }, TANPA_OUTLINE]}
        />
      </View>
      <View style={{ flexDirection: 'row', gap: 8 }}>
        <View style={{ flex: 1 }}>
          <Button label="Batal" variant="secondary" onPress={onCancel} suara="aman" />
        </View>
        <View style={{ flex: 1 }}>
          <Pressable
            role="button"
            accessibilityLabel={confirmLabel}
            aria-disabled={!aktif}
            disabled={!aktif}
            onPress={() => onConfirm(ketik)}
            className={`flex-row items-center justify-center gap-2 rounded-xl py-3.5 ${cocok ? ISI_BAHAYA : 'bg-error-200'}`}
          >
            {busy ? <ActivityIndicator size="small" color="#FFFFFF" /> : null}
            <Txt v="tombol" className="text-white">
              {confirmLabel}
            </Txt>
          </Pressable>
        </View>
      </View>
    </ModalTengah>
  );
}

function ModalTengah({ onClose, title, children }: { onClose: () => void; title: string; children: ReactNode }) {
  return (
    <Modal visible transparent animationType="none" onRequestClose={onClose}>
      <View style={{ flex: 1, alignItems: 'center', justifyContent: 'center', padding: 24, backgroundColor: 'rgba(0, 0, 0, 0.5)' }}>
        <View
          role="dialog"
          aria-modal
          aria-label={title}
          className="bg-background-0 border border-outline-200"
          style={{ width: '100%', maxWidth: 440, borderRadius: 20, padding: 20, gap: 14, boxShadow: '0px 24px 48px rgba(15, 23, 42, 0.24)' }}
        >
          {children}
        </View>
      </View>
    </Modal>
  );
}
