// The opening-hours editor (one row per day) and its time field with a 24-hour clock picker. Shared with the
// service settings.
import { useState } from 'react';
import { Pressable, Switch, View } from 'react-native';
import { ClockCircleIcon } from '@solar-icons/react-native/linear/clock-circle';
import { useColors } from '@/components/theme';
import { AppSheet, Button, Chip, Txt } from '@/components/ui';
import { useElemenPeta } from '@/components/peta/kait';
import { aturHariBuka, bacaWaktu, HARI_JAM, jamSamakan, samakanSemua, tulisWaktu, type JamBuka } from './jam';

const JAM = Array.from({ length: 24 }, (_, i) => i);
const MENIT = Array.from({ length: 12 }, (_, i) => i * 5);

export function InputWaktu({
  value,
  onChange,
  disabled,
  label,
  title,
}: {
  value: string | null | undefined;
  onChange: (v: string) => void;
  disabled?: boolean;
  label: string;
  title?: string;
}) {
  const w = useColors();
  const [buka, setBuka] = useState(false);
  const [pilih, setPilih] = useState(() => bacaWaktu(value));
  const akses = `${label}, ${value || 'belum diisi'}. Ketuk untuk memilih jam`;
  const bukaPemilih = () => {
    if (disabled) return;
    setPilih(bacaWaktu(value));
    setBuka(true);
  };
  useElemenPeta({ peran: 'tombol', label, aktif: !disabled, kelas: 'tulis' }, bukaPemilih);
  const menit = MENIT.includes(pilih.menit) ? MENIT : [...MENIT, pilih.menit].sort((a, b) => a - b);
  return (
    <>
      <Pressable
        role="button"
        accessibilityLabel={akses}
        aria-disabled={Boolean(disabled)}
        disabled={disabled}
        onPress={bukaPemilih}
        className={`flex-row items-center rounded-xl border border-outline-200 bg-background-0 ${disabled ? 'opacity-50' : 'active:opacity-80'}`}
        style={{ gap: 6, paddingHorizontal: 10, paddingVertical: 8 }}
      >
        <ClockCircleIcon size={16} color={w.textMuted} />
        <Txt v="kode" className="text-typography-900">
          {value || '--:--'}
        </Txt>
      </Pressable>
      <AppSheet visible={buka} onClose={() => setBuka(false)} title={title ?? label ?? 'Pilih Jam'}>
        <Txt v="kodeBesar" style={{ textAlign: 'center', fontSize: 32, lineHeight: 40, marginBottom: 12 }}>
          {tulisWaktu(pilih.jam, pilih.menit)}
        </Txt>
        <Txt v="labelIsian" style={{ marginBottom: 8 }}>
          Jam
        </Txt>
        <View role="radiogroup" accessibilityLabel="Jam" style={{ flexDirection: 'row', flexWrap: 'wrap', gap: 6, marginBottom: 14 }}>
          {JAM.map((j) => (
            <Chip key={j} label={String(j).padStart(2, '0')} aksesLabel={`Jam ${j}`} active={pilih.jam === j} onPress={() => setPilih((p) => ({ ...p, jam: j }))} />
          ))}
        </View>
        <Txt v="labelIsian" style={{ marginBottom: 8 }}>
          Menit
        </Txt>
        <View role="radiogroup" accessibilityLabel="Menit" style={{ flexDirection: 'row', flexWrap: 'wrap', gap: 6, marginBottom: 18 }}>
          {menit.map((m) => (
            <Chip key={m} label={String(m).padStart(2, '0')} aksesLabel={`Menit ${m}`} active={pilih.menit === m} onPress={() => setPilih((p) => ({ ...p, menit: m }))} />
          ))}
        </View>
        <Button
          label="Pakai"
          onPress={() => {
            onChange(tulisWaktu(pilih.jam, pilih.menit));
            setBuka(false);
          }}
        />
      </AppSheet>
    </>
  );
}

function SakelarHari({ label, value, onChange, disabled }: { label: string; value: boolean; onChange: (v: boolean) => void; disabled?: boolean }) {
  const w = useColors();
  useElemenPeta({ peran: 'sakelar', label, aktif: !disabled, kelas: 'tulis', terpilih: value }, (v) => onChange(v === 'true' ? true : v === 'false' ? false : !value));
  return (
    <Switch
      value={value}
      onValueChange={onChange}
      disabled={disabled}
      accessibilityLabel={label}
      trackColor={{ true: w.brand, false: w.iconFaint }}
      thumbColor="#FFFFFF"
      {...({ activeThumbColor: '#FFFFFF' } as object)}
    />
  );
}

export function JamBukaEditor({ value, onChange, disabled }: { value: JamBuka; onChange: (v: JamBuka) => void; disabled?: boolean }) {
  const samakan = jamSamakan(value);
  return (
    <View className="rounded-2xl border border-outline-200 bg-background-0" style={{ paddingHorizontal: 12, paddingVertical: 4 }}>
      {HARI_JAM.map((h, i) => {
        const jam = value[h.kode];
        return (
          <View
            key={h.kode}
            className={i > 0 ? 'border-t border-outline-100' : ''}
            style={{ flexDirection: 'row', alignItems: 'center', gap: 10, minHeight: 52, paddingVertical: 6 }}
          >
            <SakelarHari label={`${h.label} buka`} value={jam !== null} onChange={(b) => onChange(aturHariBuka(value, h.kode, b))} disabled={disabled} />
            <Txt v="badanTegas" style={{ width: 64 }}>
              {h.label}
            </Txt>
            {jam ? (
              <View style={{ flexDirection: 'row', alignItems: 'center', gap: 6, flex: 1, justifyContent: 'flex-end' }}>
                <InputWaktu value={jam[0]} label={`Jam buka ${h.label}`} disabled={disabled} onChange={(t) => onChange({ ...value, [h.kode]: [t, jam[1]] })} />
                <Txt v="sekunder">–</Txt>
                <InputWaktu value={jam[1]} label={`Jam tutup ${h.label}`} disabled={disabled} onChange={(t) => onChange({ ...value, [h.kode]: [jam[0], t] })} />
              </View>
            ) : (
              <Txt v="sekunder" className="text-typography-400" style={{ flex: 1, textAlign: 'right' }}>
                Tutup
              </Txt>
            )}
          </View>
        );
      })}
      {samakan ? (
        <View style={{ paddingVertical: 8 }}>
          <Button label={`Samakan semua hari buka (${samakan[0]}–${samakan[1]})`} variant="ghost" size="sm" onPress={() => onChange(samakanSemua(value))} disabled={disabled} />
        </View>
      ) : null}
    </View>
  );
}
