// Date and time pickers: the browser's own controls (the desktop page has no native pickers).
import { useEffect, useRef, type CSSProperties } from 'react';
import { useColors } from '@/components/theme';
import { tanggalLokal } from '@/lib/format';

const dua = (n: number) => String(n).padStart(2, '0');
export function teksWaktu(d: Date): string {
  return `${dua(d.getHours())}:${dua(d.getMinutes())}`;
}

/** A chosen date keeps the time of day of the current value; a chosen time keeps its date. */
export function gabungPilihan(dasar: Date, mode: 'date' | 'time', teks: string): Date | null {
  const d = new Date(dasar.getTime());
  if (mode === 'date') {
    const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(teks);
    if (!m) return null;
    d.setFullYear(Number(m[1]), Number(m[2]) - 1, Number(m[3]));
    return d;
  }
  const m = /^(\d{2}):(\d{2})/.exec(teks);
  if (!m) return null;
  d.setHours(Number(m[1]), Number(m[2]), 0, 0);
  return d;
}

const TERSEMBUNYI: CSSProperties = { position: 'fixed', top: 8, left: '50%', width: 1, height: 1, opacity: 0, border: 0, padding: 0, margin: 0, pointerEvents: 'none' };

/**
 * Opens the browser's picker on an invisible input at once (a click when it cannot be shown) and reports one
 * choice or one dismissal: the picker cancelled, Escape, or a press elsewhere.
 */
function useLangsung(
  aktif: boolean,
  el: React.RefObject<HTMLInputElement | null>,
  onBatal: () => void,
): { tandaiDipilih: () => void } {
  const selesai = useRef(false);
  const batal = useRef(onBatal);
  batal.current = onBatal;
  useEffect(() => {
    if (!aktif) return;
    selesai.current = false;
    const input = el.current;
    if (!input) return;
    try {
      input.focus({ preventScroll: true });
      if (typeof input.showPicker === 'function') input.showPicker();
      else input.click();
    } catch {
      input.click();
    }
    const tolak = () => {
      if (selesai.current) return;
      selesai.current = true;
      batal.current();
    };
    const kunci = (e: KeyboardEvent) => {
      if (e.key === 'Escape') tolak();
    };
    const tekan = (e: PointerEvent) => {
      if (e.target !== input) tolak();
    };
    // Attached a tick later, so the press that opened the picker does not dismiss it.
    const t = setTimeout(() => {
      input.addEventListener('cancel', tolak);
      document.addEventListener('keydown', kunci, true);
      document.addEventListener('pointerdown', tekan, true);
    }, 0);
    return () => {
      clearTimeout(t);
      input.removeEventListener('cancel', tolak);
      document.removeEventListener('keydown', kunci, true);
      document.removeEventListener('pointerdown', tekan, true);
    };
  }, [aktif, el]);
  return {
    tandaiDipilih: () => {
      selesai.current = true;
    },
  };
}

export function DatePickerModal({
  visible,
  currentDate,
  onSelect,
  onClose,
  minimumDate,
  maximumDate,
}: {
  visible: boolean;
  currentDate?: string | null;
  onSelect: (tanggal: string) => void;
  onClose: () => void;
  minimumDate?: string | null;
  /** The latest date that can be chosen: today when not given, none when null. */
  maximumDate?: string | null;
}) {
  const el = useRef<HTMLInputElement>(null);
  const { tandaiDipilih } = useLangsung(visible, el, onClose);
  if (!visible) return null;
  const maks = maximumDate === undefined ? tanggalLokal() : (maximumDate ?? undefined);
  return (
    <input
      ref={el}
      type="date"
      data-testid="pemilih-tanggal"
      aria-label="Pilih tanggal"
      defaultValue={currentDate ?? tanggalLokal()}
      min={minimumDate ?? undefined}
      max={maks}
      style={TERSEMBUNYI}
      onChange={(e) => {
        const v = e.currentTarget.value;
        if (!v) return;
        if ((maks && v > maks) || (minimumDate && v < minimumDate)) return;
        tandaiDipilih();
        onSelect(v);
        onClose();
      }}
    />
  );
}

export function PemilihWaktu({
  value,
  mode = 'date',
  minimumDate,
  maximumDate,
  langsung,
  onChange,
  onBatal,
  accessibilityLabel,
}: {
  value: Date;
  mode?: 'date' | 'time';
  minimumDate?: Date;
  maximumDate?: Date;
  langsung?: boolean;
  onChange: (e: { type: 'set' | 'dismissed' }, d?: Date) => void;
  onBatal?: () => void;
  accessibilityLabel?: string;
}) {
  const w = useColors();
  const el = useRef<HTMLInputElement>(null);
  const { tandaiDipilih } = useLangsung(Boolean(langsung), el, () => {
    onChange({ type: 'dismissed' });
    onBatal?.();
  });
  const nilai = mode === 'date' ? tanggalLokal(value) : teksWaktu(value);
  const gaya: CSSProperties = langsung
    ? TERSEMBUNYI
    : { width: '100%', boxSizing: 'border-box', padding: '10px 12px', borderRadius: 12, border: `1px solid ${w.border}`, background: w.surface, color: w.text, font: 'inherit', fontFamily: 'inherit' };
  return (
    <input
      ref={el}
      type={mode}
      aria-label={accessibilityLabel ?? (mode === 'date' ? 'Pilih tanggal' : 'Pilih waktu')}
      value={nilai}
      min={mode === 'date' && minimumDate ? tanggalLokal(minimumDate) : undefined}
      max={mode === 'date' && maximumDate ? tanggalLokal(maximumDate) : undefined}
      style={gaya}
      onChange={(e) => {
        const d = gabungPilihan(value, mode, e.currentTarget.value);
        if (!d) return;
        tandaiDipilih();
        onChange({ type: 'set' }, d);
      }}
    />
  );
}
