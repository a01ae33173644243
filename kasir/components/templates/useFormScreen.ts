import { useCallback, useMemo, useRef, useState } from 'react';
import { useQueryClient } from '@tanstack/react-query';
import { useRouter } from 'expo-router';
import { useToast } from '@/components/ui/Toast';
import { useMasihDiLayar } from '@/lib/cache/kait';
import { adaGalat, samaNilai, sudahBerubah, type Galat } from './validator';

export interface OpsiFormScreen<T extends object, R> {
  initial: T;
  validate?: (v: T) => Galat;
  save: (v: T) => Promise<R>;
  invalidates?: string[];
  successMessage?: string | ((r: R) => string);
  errorMessage?: string;
  backOnSuccess?: boolean;
  onSuccess?: (r: R) => void;
}

export const PESAN_PERIKSA_ISIAN = 'Periksa kembali isian yang ditandai';

export function useFormScreen<T extends object, R = unknown>(o: OpsiFormScreen<T, R>) {
  const { initial, validate, save, invalidates = [], successMessage = 'Tersimpan', errorMessage = 'Gagal menyimpan', backOnSuccess = true, onSuccess } = o;
  const toast = useToast();
  const router = useRouter();
  const masihDiLayar = useMasihDiLayar();
  const client = useQueryClient();
  const [values, setValues] = useState<T>(initial);
  const [tersentuh, setTersentuh] = useState<Record<string, true>>({});
  const [dicoba, setDicoba] = useState(false);
  const [saving, setSaving] = useState(false);

  // A new `initial` resets the form only when it differs by value: callers often build it afresh on every render.
  const awal = useRef(initial);
  if (!samaNilai(awal.current, initial)) {
    awal.current = initial;
    setValues(initial);
    setTersentuh({});
    setDicoba(false);
  }

  const set = useCallback(<K extends keyof T & string>(key: K, value: T[K]) => {
    setValues((v) => ({ ...v, [key]: value }));
    setTersentuh((t) => (t[key] ? t : { ...t, [key]: true }));
  }, []);
  const semua = useMemo(() => (validate ? validate(values) : {}), [validate, values]);
  const galat = useMemo(() => {
    if (dicoba) return semua;
    const g: Galat = {};
    for (const k of Object.keys(tersentuh)) if (semua[k]) g[k] = semua[k];
    return g;
  }, [semua, tersentuh, dicoba]);

  const reset = useCallback(() => {
    setValues(awal.current);
    setTersentuh({});
    setDicoba(false);
  }, []);

  const submit = useCallback(async () => {
    setDicoba(true);
    if (adaGalat(semua)) {
      toast.show(PESAN_PERIKSA_ISIAN, 'error');
      return;
    }
    setSaving(true);
    try {
      const r = await save(values);
      // The save is reported wherever the form leads (usually back to its list), not only on the form itself.
      toast.show(typeof successMessage === 'function' ? successMessage(r) : successMessage, 'success', { lintasLayar: true });
      for (const k of invalidates) void client.invalidateQueries({ queryKey: [k] });
      onSuccess?.(r);
      if (backOnSuccess) {
        if (masihDiLayar() && router.canGoBack()) router.back();
        reset();
      }
    } catch (e) {
      toast.show((e as Error | null)?.message || errorMessage, 'error');
    } finally {
      setSaving(false);
    }
  }, [semua, save, values, toast, successMessage, invalidates, client, onSuccess, backOnSuccess, router, masihDiLayar, reset, errorMessage]);

  return { values, set, galat, submit, saving, dirty: sudahBerubah(awal.current, values), reset };
}
