import { useCallback, useEffect, useRef, useState, useSyncExternalStore } from 'react';
import { Modal, Pressable, ScrollView, Switch, Text, TextInput, View } from 'react-native';
import { useColors } from '@/components/theme';
import { FONTS } from '@/components/theme/teks';
import { formatPrice, parseAmountInput } from '@/lib/format';
import { LapisanPeta, useElemenPeta } from '@/components/peta/kait';
import { fokusBerikutnya, PAPAN_KETIK_FISIK, TANPA_OUTLINE } from '@/components/pintasan/fokus';
import { IkonCari, IkonCentang, IkonHapusTeks, IkonPanahBawah } from '@/components/ikon';
import { Chip, ChipRow } from '@/components/ui/Button';
import { Txt } from '@/components/ui/Txt';
import { dataWeb, dilayangi, peranWeb } from '@/components/ui/aturan';
import { geserSorot, jepitPersen, kelasKotakIsian, ketikPersen, labelPresetPersen, saringOpsi, teksPersen, type OpsiPilih } from './aturan';
import { LabelIsian, pilihIsi, TeksGalat } from './InputIsian';
import { useTargetDikte } from './dikte';

/** Focuses the first field after an element in document order (a select box counts as a field). */
export function fokusSetelah(el: Element | null) {
  const doc = (globalThis as { document?: Document }).document;
  if (!doc || !el) return;
  const semua = Array.from(doc.querySelectorAll<HTMLElement>('input, textarea, [data-kit-pilih]')).filter((x) => {
    const h = x as HTMLInputElement;
    if (h.disabled || h.readOnly || h.type === 'hidden') return false;
    return x.getClientRects().length > 0;
  });
  const berikut = semua.find((x) => x !== el && !el.contains(x) && Boolean(el.compareDocumentPosition(x) & Node.DOCUMENT_POSITION_FOLLOWING));
  berikut?.focus();
}

// ---- select ----

export interface SelectFieldProps {
  label: string;
  value: string | null | undefined;
  options: OpsiPilih[];
  onChange: (v: string) => void;
  placeholder?: string;
  error?: string | null;
  hint?: string;
  required?: boolean;
  editable?: boolean;
  testID?: string;
}

export function SelectField({ label, value, options, onChange, placeholder = 'Pilih…', error, hint, required, editable = true, testID }: SelectFieldProps) {
  const w = useColors();
  const [buka, setBuka] = useState(false);
  const kotak = useRef<View>(null);
  const pindahSetelahTutup = useRef(false);
  const terpilih = options.find((o) => o.value === value);
  const tampil = terpilih?.label ?? placeholder;
  useElemenPeta(
    { peran: 'pilihan', label, aktif: editable, kelas: 'tulis', opsi: options.map((o) => o.label), terisi: Boolean(terpilih) },
    (v) => {
      const o = options.find((x) => x.label.trim().toLowerCase() === (v ?? '').trim().toLowerCase());
      if (o) onChange(o.value);
    },
  );
  useEffect(() => {
    if (buka || !pindahSetelahTutup.current) return;
    pindahSetelahTutup.current = false;
    // After the dialog has given focus back to the box, move on to the next field.
    const t = setTimeout(() => fokusSetelah(kotak.current as unknown as Element), 0);
    return () => clearTimeout(t);
  }, [buka]);
  return (
    <View style={{ marginBottom: 16 }}>
      <LabelIsian label={label} required={required} hint={hint} />
      <Pressable
        ref={kotak}
        testID={testID}
        role="button"
        aria-haspopup="listbox"
        aria-expanded={buka}
        {...dataWeb({ kitPilih: '1' })}
        accessibilityLabel={`${label}, ${tampil}`}
        disabled={!editable}
        onPress={() => setBuka(true)}
        className={kelasKotakIsian({ galat: Boolean(error), fokus: buka, nonaktif: !editable })}
        style={{ paddingVertical: 11, gap: 8 }}
      >
        <Text numberOfLines={1} style={{ flex: 1, fontSize: 14, lineHeight: 20, fontFamily: FONTS.body, color: terpilih ? w.text : w.textFaint }}>
          {tampil}
        </Text>
        <IkonPanahBawah size={16} color={w.textMuted} />
      </Pressable>
      <TeksGalat error={error} />
      {buka ? (
        <DaftarPilihan
          label={label}
          value={value}
          options={options}
          onClose={() => setBuka(false)}
          onPick={(v, keyboard) => {
            onChange(v);
            pindahSetelahTutup.current = keyboard;
            setBuka(false);
          }}
        />
      ) : null}
    </View>
  );
}

function DaftarPilihan({
  label,
  value,
  options,
  onClose,
  onPick,
}: {
  label: string;
  value: string | null | undefined;
  options: OpsiPilih[];
  onClose: () => void;
  onPick: (v: string, keyboard: boolean) => void;
}) {
  const w = useColors();
  const [kueri, setKueri] = useState('');
  const tersaring = saringOpsi(options, kueri);
  const awal = Math.max(0, tersaring.findIndex((o) => o.value === value));
  const [sorot, setSorot] = useState(awal);
  const gulir = useRef<ScrollView>(null);
  const posisi = useRef<number[]>([]);
  const tinggiBaris = useRef<number[]>([]);
  const pandang = useRef({ y: 0, h: 0 });
  useEffect(() => {
    const y = posisi.current[sorot];
    const h = tinggiBaris.current[sorot] ?? 0;
    if (y === undefined) return;
    const v = pandang.current;
    if (y < v.y || y + h > v.y + v.h) gulir.current?.scrollTo({ y: Math.max(0, y - 120), animated: false });
  }, [sorot]);
  const pilih = (i: number, keyboard: boolean) => {
    const o = tersaring[i];
    if (o) onPick(o.value, keyboard);
  };
  return (
    <Modal visible transparent animationType="none" onRequestClose={onClose}>
      <LapisanPeta terbuka>
        <ElemenTutup onClose={onClose} />
        {tersaring.map((o) => (
          <ElemenOpsi key={o.value} label={o.label} terpilih={o.value === value} onRun={() => onPick(o.value, false)} />
        ))}
        <View style={{ flex: 1, alignItems: 'center', justifyContent: 'center', padding: 24 }}>
          <Pressable
            accessibilityLabel="Tutup pilihan"
            aria-hidden
            focusable={false}
            onPress={onClose}
            style={{ position: 'absolute', top: 0, left: 0, right: 0, bottom: 0, backgroundColor: 'rgba(0, 0, 0, 0.45)' }}
          />
          <View
            role="dialog"
            aria-label={label}
            className="bg-background-0 border border-outline-200"
            style={{ width: '100%', maxWidth: 520, maxHeight: 520, borderRadius: 20, overflow: 'hidden', boxShadow: '0px 24px 48px rgba(15, 23, 42, 0.24)' }}
          >
            <View style={{ paddingHorizontal: 16, paddingTop: 16, paddingBottom: 10, gap: 10 }}>
              <Txt v="judulKartu">{label}</Txt>
              <View className={kelasKotakIsian({ fokus: true })} style={{ gap: 8 }}>
                <IkonCari size={16} color={w.textMuted} />
                <TextInput
                  autoFocus={PAPAN_KETIK_FISIK || options.length > 8}
                  value={kueri}
                  onChangeText={(t) => {
                    setKueri(t);
                    setSorot(0);
                  }}
                  placeholder="Cari…"
                  placeholderTextColor={w.textFaint}
                  accessibilityLabel={`Cari ${label}`}
                  role="combobox"
                  aria-expanded
                  aria-controls="kit-daftar-pilihan"
                  onKeyPress={(e) => {
                    const k = e.nativeEvent.key;
                    if (k === 'ArrowDown' || k === 'ArrowUp') {
                      (e as unknown as Event).preventDefault();
                      setSorot((s) => geserSorot(s, k === 'ArrowDown' ? 1 : -1, tersaring.length));
                    } else if (k === 'Enter') {
                      (e as unknown as Event).preventDefault();
                      pilih(sorot, true);
                    }
                  }}
                  style={[{ flex: 1, fontSize: 14, fontFamily: FONTS.body, color: w.text, paddingVertical: 10 }, TANPA_OUTLINE]}
                />
              </View>
            </View>
            <ScrollView
              ref={gulir}
              nativeID="kit-daftar-pilihan"
              {...peranWeb('listbox')}
              aria-label={label}
              onLayout={(e) => (pandang.current.h = e.nativeEvent.layout.height)}
              onScroll={(e) => (pandang.current.y = e.nativeEvent.contentOffset.y)}
              scrollEventThrottle={16}
              contentContainerStyle={{ paddingHorizontal: 8, paddingBottom: 10 }}
            >
              {tersaring.length === 0 ? (
                <Txt v="sekunder" style={{ textAlign: 'center', paddingVertical: 24 }}>
                  Tidak ada yang cocok.
                </Txt>
              ) : (
                tersaring.map((o, i) => {
                  const dipilih = o.value === value;
                  const disorot = i === sorot;
                  return (
                    <Pressable
                      key={o.value}
                      role="option"
                      aria-selected={dipilih}
                      accessibilityLabel={o.hint ? `${o.label}, ${o.hint}` : o.label}
                      focusable={false}
                      onLayout={(e) => {
                        posisi.current[i] = e.nativeEvent.layout.y;
                        tinggiBaris.current[i] = e.nativeEvent.layout.height;
                      }}
                      onHoverIn={() => setSorot(i)}
                      onPress={() => pilih(i, false)}
                      style={{
                        flexDirection: 'row',
                        alignItems: 'center',
                        gap: 10,
                        paddingHorizontal: 12,
                        paddingVertical: 11,
                        borderRadius: 12,
                        backgroundColor: disorot ? w.surfaceAlt : 'transparent',
                      }}
                    >
                      <View style={{ flex: 1 }}>
                        <Txt v={dipilih ? 'badanTegas' : 'badan'} className={dipilih ? 'text-primary-600' : undefined} style={dipilih ? { fontFamily: FONTS.bodyBold } : undefined}>
                          {o.label}
                        </Txt>
                        {o.hint ? <Txt v="redup">{o.hint}</Txt> : null}
                      </View>
                      {dipilih ? <IkonCentang size={18} color={w.brand} /> : null}
                    </Pressable>
                  );
                })
              )}
            </ScrollView>
          </View>
        </View>
      </LapisanPeta>
    </Modal>
  );
}

function ElemenTutup({ onClose }: { onClose: () => void }) {
  useElemenPeta({ peran: 'tutup', label: 'Tutup pilihan', aktif: true, kelas: 'aman' }, onClose);
  return null;
}
function ElemenOpsi({ label, terpilih, onRun }: { label: string; terpilih: boolean; onRun: () => void }) {
  useElemenPeta({ peran: 'opsi', label, aktif: true, kelas: 'tulis', terpilih }, onRun);
  return null;
}

// ---- switch ----

export function ToggleField({ label, value, onChange, hint, editable = true }: { label: string; value: boolean; onChange: (v: boolean) => void; hint?: string; editable?: boolean }) {
  const w = useColors();
  useElemenPeta({ peran: 'sakelar', label, aktif: editable, kelas: 'tulis', terpilih: value }, (v) => onChange(v === 'true' ? true : v === 'false' ? false : !value));
  return (
    <Pressable
      onPress={() => editable && onChange(!value)}
      focusable={false}
      className="flex-row items-center gap-3 rounded-xl border border-outline-200 bg-background-0 px-4 py-3 mb-3.5"
      style={{ opacity: editable ? 1 : 0.5 }}
    >
      <View style={{ flex: 1 }}>
        <Txt v="badanTegas">{label}</Txt>
        {hint ? <Txt v="redup">{hint}</Txt> : null}
      </View>
      <Switch
        value={value}
        onValueChange={onChange}
        disabled={!editable}
        accessibilityLabel={label}
        trackColor={{ true: w.brand, false: w.iconFaint }}
        thumbColor="#FFFFFF"
        {...({ activeThumbColor: '#FFFFFF' } as object)}
      />
    </Pressable>
  );
}

// ---- amount ----

export function AmountInput({
  value,
  onChangeValue,
  size = 'md',
  align = 'right',
  placeholder = '0',
  showPrefix = true,
  className,
  editable = true,
  autoFocus,
  onSubmit,
  accessibilityLabel = 'Jumlah rupiah',
  testID,
  inputRef,
}: {
  value: number;
  onChangeValue: (n: number) => void;
  size?: 'md' | 'lg';
  align?: 'left' | 'right' | 'center';
  placeholder?: string;
  showPrefix?: boolean;
  className?: string;
  editable?: boolean;
  autoFocus?: boolean;
  onSubmit?: () => void;
  accessibilityLabel?: string;
  testID?: string;
  inputRef?: React.Ref<TextInput>;
}) {
  const w = useColors();
  const [fokus, setFokus] = useState(false);
  const besar = size === 'lg';
  const teks = value ? formatPrice(value) : '';
  const tawarDikte = useTargetDikte({
    awalan: 'nominal',
    nilai: value ? String(value) : '',
    onChangeText: (t) => onChangeValue(parseAmountInput(t)),
    label: accessibilityLabel,
    editable,
    jenis: 'angka',
  });
  useElemenPeta({ peran: 'isian', label: accessibilityLabel, aktif: editable, kelas: 'aman', jenis: 'angka', terisi: value !== 0 }, (v) => onChangeValue(parseAmountInput(v ?? '')));
  return (
    <View
      className={`${kelasKotakIsian({ fokus, nonaktif: !editable, rapat: true })} ${className ?? ''}`}
      style={{ paddingHorizontal: besar ? 14 : 12, paddingVertical: besar ? 12 : 10, gap: 8 }}
    >
      {showPrefix ? <Text style={{ fontSize: besar ? 14 : 12, fontFamily: FONTS.bodySemiBold, color: w.textMuted }}>Rp</Text> : null}
      <TextInput
        ref={inputRef}
        testID={testID}
        value={teks}
        onChangeText={(t) => {
          // No amount here is negative: a minus sign is refused as it is typed (the field keeps its amount)
          // rather than dropped into the positive number it would otherwise read as.
          if (t.includes('-') || t.includes('\u2212')) return;
          onChangeValue(parseAmountInput(t));
        }}
        placeholder={placeholder}
        placeholderTextColor={w.textFaint}
        keyboardType="numeric"
        inputMode="numeric"
        editable={editable}
        autoFocus={autoFocus}
        accessibilityLabel={accessibilityLabel}
        blurOnSubmit={false}
        onFocus={(e) => {
          setFokus(true);
          pilihIsi(e as never);
          tawarDikte();
        }}
        onBlur={() => setFokus(false)}
        onKeyPress={(e) => {
          // Refused at the key, so a selection the minus would have replaced stays for the digits after it.
          if (e.nativeEvent.key === '-') {
            (e as unknown as Event).preventDefault();
            return;
          }
          if (e.nativeEvent.key !== 'Enter') return;
          (e as unknown as Event).preventDefault();
          if (onSubmit) onSubmit();
          else if (PAPAN_KETIK_FISIK) fokusBerikutnya((e as unknown as { currentTarget: Element }).currentTarget);
        }}
        style={[
          { flex: 1, minWidth: 0, fontSize: besar ? 22 : 16, fontFamily: FONTS.monoBold, color: w.text, textAlign: align, paddingVertical: 0 },
          TANPA_OUTLINE,
        ]}
      />
    </View>
  );
}

// ---- percent ----

function TombolLangkah({ label, teks, disabled, onPress }: { label: string; teks: string; disabled: boolean; onPress: () => void }) {
  const w = useColors();
  useElemenPeta({ peran: 'tombol', label, aktif: !disabled, kelas: 'tulis' }, onPress);
  return (
    <Pressable
      role="button"
      accessibilityLabel={label}
      aria-disabled={disabled}
      disabled={disabled}
      onPress={onPress}
      style={({ pressed }) => ({ width: 40, height: 40, alignItems: 'center', justifyContent: 'center', opacity: disabled ? 0.35 : pressed ? 0.6 : 1 })}
    >
      <Text style={{ fontSize: 20, lineHeight: 22, fontFamily: FONTS.bodyBold, color: w.brand }}>{teks}</Text>
    </Pressable>
  );
}

export function PercentField({
  label,
  value,
  onChangeValue,
  presets = [0, 5, 10, 11],
  accessibilityLabel,
  desimal,
  aksesori,
}: {
  label: string;
  value: number;
  onChangeValue: (n: number) => void;
  presets?: number[];
  accessibilityLabel?: string;
  desimal?: boolean;
  aksesori?: React.ReactNode;
}) {
  const w = useColors();
  const [teks, setTeks] = useState(() => teksPersen(value));
  const [fokus, setFokus] = useState(false);
  const terakhir = useRef(value);
  useEffect(() => {
    // A value changed from outside rewrites the box; the value this box just passed on does not.
    if (value !== terakhir.current) {
      terakhir.current = value;
      setTeks(teksPersen(value));
    }
  }, [value]);
  const kirim = (n: number) => {
    terakhir.current = n;
    onChangeValue(n);
  };
  const langkah = (d: number) => {
    const n = jepitPersen(Math.round((value + d) * 100) / 100, desimal);
    setTeks(teksPersen(n));
    kirim(n);
  };
  const nama = accessibilityLabel ?? label;
  return (
    <View style={{ marginBottom: 16 }}>
      <View style={{ flexDirection: 'row', alignItems: 'center', justifyContent: 'space-between', marginBottom: 6 }}>
        <Text style={{ fontSize: 12, lineHeight: 16, fontFamily: FONTS.bodySemiBold, color: w.textMuted }}>{label}</Text>
        {aksesori}
      </View>
      <View className={kelasKotakIsian({ fokus, rapat: true })}>
        <TombolLangkah label={`Kurangi ${nama}`} teks="−" disabled={value <= 0} onPress={() => langkah(-1)} />
        <TextInput
          value={teks}
          onChangeText={(t) => {
            const r = ketikPersen(t, desimal);
            setTeks(r.teks);
            kirim(r.nilai);
          }}
          placeholder="0"
          placeholderTextColor={w.textFaint}
          keyboardType={desimal ? 'decimal-pad' : 'number-pad'}
          inputMode={desimal ? 'decimal' : 'numeric'}
          accessibilityLabel={nama}
          onFocus={(e) => {
            setFokus(true);
            pilihIsi(e as never);
          }}
          onBlur={() => setFokus(false)}
          onKeyPress={(e) => {
            if (e.nativeEvent.key !== 'Enter') return;
            (e as unknown as Event).preventDefault();
            fokusBerikutnya((e as unknown as { currentTarget: Element }).currentTarget);
          }}
          style={[{ flex: 1, minWidth: 0, textAlign: 'center', fontSize: 16, fontFamily: FONTS.monoBold, color: w.text, paddingVertical: 9 }, TANPA_OUTLINE]}
        />
        <Text style={{ fontSize: 14, fontFamily: FONTS.bodySemiBold, color: w.textMuted, marginRight: 2 }}>%</Text>
        <TombolLangkah label={`Tambah ${nama}`} teks="+" disabled={value >= 100} onPress={() => langkah(1)} />
      </View>
      {presets.length ? (
        <View style={{ marginTop: 8 }}>
          <ChipRow label={`Pilihan ${label}`}>
            {presets.map((n) => (
              <PresetPersen key={n} n={n} label={nama} aktif={value === n} onPress={() => {
                setTeks(teksPersen(n));
                kirim(n);
              }} />
            ))}
          </ChipRow>
        </View>
      ) : null}
    </View>
  );
}

function PresetPersen({ n, label, aktif, onPress }: { n: number; label: string; aktif: boolean; onPress: () => void }) {
  return <Chip label={labelPresetPersen(n)} active={aktif} onPress={onPress} aksesLabel={`${label} ${String(n).replace('.', ',')} persen`} />;
}

export function PengalihDiskon({ mode, onUbah }: { mode: 'persen' | 'rupiah'; onUbah: (m: 'persen' | 'rupiah') => void }) {
  return (
    <View role="radiogroup" accessibilityLabel="Cara memasukkan diskon" style={{ flexDirection: 'row', gap: 6 }}>
      <Chip label="%" active={mode === 'persen'} onPress={() => onUbah('persen')} aksesLabel="Diskon dalam persen" />
      <Chip label="Rp" active={mode === 'rupiah'} onPress={() => onUbah('rupiah')} aksesLabel="Diskon dalam rupiah" />
    </View>
  );
}

// ---- search ----

/** A field's text kept outside React: read, set, and heard of on every change. */
export interface SumberTeks {
  baca(): string;
  atur(t: string): void;
  ikuti(f: () => void): () => void;
}
const tanpaIkut = () => () => {};

export function SearchBar({
  value,
  onChangeText,
  sumber,
  placeholder = 'Cari…',
  className,
  autoCapitalize = 'none',
  keyboardType,
  padded = true,
  right,
  autoFocus,
  onSubmitEditing,
  inputRef,
  onKeyPress,
  testID,
}: {
  placeholder?: string;
  className?: string;
  autoCapitalize?: 'none' | 'sentences' | 'words' | 'characters';
  keyboardType?: React.ComponentProps<typeof TextInput>['keyboardType'];
  padded?: boolean;
  right?: React.ReactNode;
  autoFocus?: boolean;
  onSubmitEditing?: () => void;
  inputRef?: React.Ref<TextInput>;
  onKeyPress?: React.ComponentProps<typeof TextInput>['onKeyPress'];
  testID?: string;
} & (
  | { value: string; onChangeText: (t: string) => void; sumber?: undefined }
  /**
   * The text in `sumber` and in the field itself, not in React: a typed key renders nothing (a wedge scanner
   * types a dozen keys a scan), and a change made through `sumber` is written into the field at once. The bar
   * renders only when the text turns empty or stops being so (its clear button).
   */
  | { sumber: SumberTeks; value?: undefined; onChangeText?: undefined }
)) {
  const w = useColors();
  const [fokus, setFokus] = useState(false);
  const adaIsi = useSyncExternalStore(sumber ? sumber.ikuti : tanpaIkut, () => (sumber ? sumber.baca() !== '' : false));
  const ubah = sumber ? sumber.atur : onChangeText!;
  const terisi = sumber ? adaIsi : Boolean(value);
  const isian = useRef<TextInput | null>(null);
  // Only the first text: after that the field holds its own (a changed default would rewrite an untouched field).
  const [teksAwal] = useState(() => sumber?.baca());
  const pasangRef = useCallback(
    (el: TextInput | null) => {
      isian.current = el;
      if (typeof inputRef === 'function') inputRef(el);
      else if (inputRef) (inputRef as React.MutableRefObject<TextInput | null>).current = el;
    },
    [inputRef],
  );
  useEffect(() => {
    if (!sumber) return;
    const samakan = () => {
      const el = isian.current as unknown as (HTMLInputElement & { setNativeProps?: (p: object) => void }) | null;
      const t = sumber.baca();
      if (!el) return;
      if (typeof el.value === 'string') {
        if (el.value !== t) el.value = t;
      } else el.setNativeProps?.({ text: t });
    };
    samakan();
    return sumber.ikuti(samakan);
  }, [sumber]);
  const tawarCari = useTargetDikte({
    awalan: 'cari',
    // Read when dictation asks, so a text kept outside React is read as it is then.
    get nilai() {
      return sumber ? sumber.baca() : value;
    },
    onChangeText: ubah,
    label: placeholder,
  });
  useElemenPeta({ peran: 'cari', label: placeholder, aktif: true, kelas: 'aman', terisi }, (v) => ubah(v ?? ''));
  return (
    <View style={padded ? { paddingHorizontal: 16, paddingTop: 16, paddingBottom: 8 } : undefined}>
      <View
        className={`flex-row items-center rounded-xl border bg-background-50 ${fokus ? 'border-primary-500' : 'border-outline-100'} ${className ?? ''}`}
        style={{ paddingLeft: 12, paddingRight: 6, gap: 8, minHeight: 44 }}
      >
        <IkonCari size={18} color={w.textMuted} />
        <TextInput
          ref={pasangRef}
          testID={testID}
          value={sumber ? undefined : value}
          defaultValue={teksAwal}
          onChangeText={ubah}
          placeholder={placeholder}
          placeholderTextColor={w.textMuted}
          accessibilityLabel={placeholder}
          role="searchbox"
          autoCapitalize={autoCapitalize}
          autoCorrect={false}
          keyboardType={keyboardType}
          autoFocus={autoFocus}
          blurOnSubmit={onSubmitEditing ? false : undefined}
          onSubmitEditing={onSubmitEditing ? () => onSubmitEditing() : undefined}
          onKeyPress={onKeyPress}
          onFocus={() => {
            setFokus(true);
            tawarCari();
          }}
          onBlur={() => setFokus(false)}
          style={[{ flex: 1, minWidth: 0, fontSize: 14, fontFamily: FONTS.body, color: w.text, paddingVertical: 11 }, TANPA_OUTLINE]}
        />
        {terisi ? (
          <Pressable
            role="button"
            accessibilityLabel="Hapus kata kunci pencarian"
            onPress={() => ubah('')}
            style={(s) => ({ width: 32, height: 32, alignItems: 'center', justifyContent: 'center', borderRadius: 16, opacity: dilayangi(s) ? 0.7 : 1 })}
          >
            <IkonHapusTeks size={18} color={w.textFaint} />
          </Pressable>
        ) : null}
        {right}
      </View>
    </View>
  );
}
