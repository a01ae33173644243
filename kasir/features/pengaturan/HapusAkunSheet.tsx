// Asking for the deletion of the account: a request the maker carries out within 7 days (support can undo it
// meanwhile), confirmed by typing HAPUS.
import { useState } from 'react';
import { Field, FormSheet, PesanSheet, Txt } from '@/components/kit';
import { authApi } from '@/lib/api';
import { pesanGalat, useAuthStore } from '@/lib/auth';
import { bolehHapusAkun } from './aturan';

export function HapusAkunSheet({ visible, onClose }: { visible: boolean; onClose: () => void }) {
  const [alasan, setAlasan] = useState('');
  const [ketik, setKetik] = useState('');
  const [galat, setGalat] = useState<string | null>(null);
  const [sibuk, setSibuk] = useState(false);
  const [diterima, setDiterima] = useState(false);

  const tutup = () => {
    if (sibuk) return;
    setAlasan('');
    setKetik('');
    setGalat(null);
    onClose();
  };
  const ajukan = async () => {
    setSibuk(true);
    setGalat(null);
    try {
      await authApi.ajukanHapusAkun(alasan.trim() || null);
      setDiterima(true);
    } catch (e) {
      setGalat(pesanGalat(e, 'Permintaan gagal dikirim. Periksa koneksi lalu coba lagi.'));
    } finally {
      setSibuk(false);
    }
  };

  return (
    <>
      <FormSheet
        visible={visible && !diterima}
        onClose={tutup}
        title="Hapus akun?"
        subtitle="Permanen — tidak bisa dipulihkan"
        submitLabel="Ajukan hapus akun"
        loadingLabel="Mengirim…"
        destructive
        busy={sibuk}
        submitDisabled={!bolehHapusAkun(ketik)}
        onSubmit={() => void ajukan()}
        testID="lembar-hapus-akun"
      >
        <Txt v="badan" style={{ marginBottom: 8 }}>
          Akun ini beserta toko yang Anda miliki dan seluruh datanya (barang, transaksi, pelanggan, karyawan) akan dihapus permanen dalam paling lama 7 hari.
        </Txt>
        <Txt v="redup" style={{ marginBottom: 14 }}>
          Begitu diajukan, Anda keluar dari semua perangkat. Transaksi yang belum terkirim dari perangkat ini ikut hilang.
        </Txt>
        <Field label="Alasan (opsional)" placeholder="Mis. usaha tutup" value={alasan} onChangeText={setAlasan} editable={!sibuk} testID="hapus-akun-alasan" />
        <Field
          label="Ketik HAPUS untuk konfirmasi"
          value={ketik}
          onChangeText={setKetik}
          autoCapitalize="characters"
          autoCorrect={false}
          editable={!sibuk}
          error={galat}
          testID="hapus-akun-konfirmasi"
        />
      </FormSheet>
      <PesanSheet
        visible={visible && diterima}
        title="Permintaan diterima"
        message="Akun dan data Anda akan dihapus dalam paling lama 7 hari. Anda sekarang keluar dari semua perangkat. Jika permintaan ini keliru, segera hubungi support@kovra.id."
        onClose={() => {
          setDiterima(false);
          setAlasan('');
          setKetik('');
          onClose();
          void useAuthStore.getState().signOut();
        }}
      />
    </>
  );
}
