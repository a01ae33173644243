import { labelMod } from '@/features/kasir/papanKetik';

export const HINT_BAYAR = `Enter pada kolom kosong = uang pas · Enter lagi / F9 / ${labelMod('S')} = bayar`;
