// Stand-in for the kit's load-error block (same props) until the kit's own lands.
import { View } from 'react-native';
import { useColors } from '@/components/theme';
import { Button, Txt } from '@/components/ui';
import { IkonPeringatan } from '@/components/ikon';

export function MuatGalat({ error, onRetry, retrying, compact }: { error?: unknown; onRetry?: () => void; retrying?: boolean; compact?: boolean }) {
  const w = useColors();
  const m = (error as { message?: unknown } | null)?.message;
  const pesan = typeof m === 'string' && m ? m : compact ? 'Gagal memuat' : 'Gagal memuat data';
  return (
    <View role="alert" className="rounded-2xl border border-error-200 bg-background-error" style={{ padding: 16, gap: 12, alignItems: 'center' }}>
      <IkonPeringatan size={28} color={w.error} />
      <Txt v="badan" className="text-error-700" style={{ textAlign: 'center' }}>
        {pesan}
      </Txt>
      {onRetry ? <Button label={retrying ? 'Memuat…' : 'Coba lagi'} onPress={onRetry} loading={retrying} variant="secondary" size="sm" fullWidth={false} /> : null}
    </View>
  );
}
