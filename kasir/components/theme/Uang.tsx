import { Text, type TextProps } from 'react-native';
import { formatCurrency } from '@/lib/format';
import { gayaTeks, kelasTeks, type NamaPeran } from './teks';

type PeranUang = Extract<NamaPeran, `uang${string}`>;

/** An amount of money: rupiah text in the monospaced face so that digits line up. */
export function Uang({
  nilai,
  peran = 'uang',
  className = '',
  style,
  ...rest
}: { nilai: number | string; peran?: PeranUang; className?: string } & TextProps) {
  return (
    <Text {...rest} className={kelasTeks(peran, className)} style={[gayaTeks(peran), style]}>
      {formatCurrency(nilai)}
    </Text>
  );
}
