// The header's "Ekspor": a sheet of formats; the chosen one is fetched and downloaded.
import { useState } from 'react';
import { View } from 'react-native';
import { AppSheet, HeaderAction, IkonDokumen, IkonEkspor, NavRow, useToast } from '@/components/kit';
import { jalankanEkspor, PILIHAN_EKSPOR, type FormatEkspor, type JawabanEkspor } from './ekspor';
import { teksBerkasDisimpan } from './unduhan';

export function TombolEkspor({ ambil, judul }: { ambil: (format: FormatEkspor) => Promise<JawabanEkspor>; judul: string }) {
  const toast = useToast();
  const [buka, setBuka] = useState(false);
  const [jalan, setJalan] = useState(false);
  const pilih = async (format: FormatEkspor) => {
    setBuka(false);
    setJalan(true);
    try {
      const r = await jalankanEkspor(ambil, format, judul);
      if (!r.ok) toast.show(r.message || 'Gagal mengekspor laporan', 'error');
      else {
        const teks = teksBerkasDisimpan(r);
        if (teks) toast.show(teks, 'success');
      }
    } finally {
      setJalan(false);
    }
  };
  return (
    <>
      <HeaderAction icon={IkonEkspor} label="Ekspor" disabled={jalan} onPress={() => setBuka(true)} />
      <AppSheet visible={buka} onClose={() => setBuka(false)} title="Ekspor laporan" subtitle={`${judul} — pilih jenis berkas`}>
        <View style={{ gap: 8 }}>
          {PILIHAN_EKSPOR.map((p) => (
            <NavRow key={p.format} icon={IkonDokumen} title={p.title} description={p.description} onPress={() => void pilih(p.format)} />
          ))}
        </View>
      </AppSheet>
    </>
  );
}
