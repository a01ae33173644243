import { useEffect, useRef, useState } from 'react';
import { Pressable, TextInput, View } from 'react-native';
import { useColors } from '@/components/theme';
import { FONTS } from '@/components/theme/teks';
import { useElemenPeta } from '@/components/peta/kait';
import { pilihanPersis } from '@/components/pintasan/saring';
import { fokusBerikutnya, TANPA_OUTLINE } from '@/components/pintasan/fokus';
import { IkonPanahBawah } from '@/components/ikon';
import { Txt } from '@/components/ui/Txt';
import { peranWeb } from '@/components/ui/aturan';
import { barisPilihKetik, geserSorot, kelasKotakIsian, nilaiBaris, type BarisPilihKetik } from './aturan';

export const TUNDA_BLUR_MS = 200;

/** A combo box for a free-text attribute with known values (category, brand), driven from the keyboard. */
export function PilihKetik({
  nilai,
  opsi,
  onChange,
  placeholder = 'Pilih atau ketik',
  editable = true,
  bolehBuat,
  labelKosong = 'Tanpa pilihan',
  testID,
}: {
  nilai: string;
  opsi: string[];
  onChange: (v: string) => void;
  placeholder?: string;
  editable?: boolean;
  bolehBuat?: boolean;
  labelKosong?: string;
  testID?: string;
}) {
  const w = useColors();
  const [buka, setBuka] = useState(false);
  const [kueri, setKueri] = useState('');
  const [sorot, setSorot] = useState(0);
  const dinavigasi = useRef(false);
  const dipilih = useRef(false);
  const fokusLagi = useRef(false);
  const tunda = useRef<ReturnType<typeof setTimeout> | null>(null);
  const masukan = useRef<TextInput>(null);
  const baris = buka ? barisPilihKetik({ opsi, kueri, bolehBuat, labelKosong }) : [];
  useEffect(() => () => void (tunda.current && clearTimeout(tunda.current)), []);
  useElemenPeta({ peran: 'pilihan', label: placeholder, aktif: editable, kelas: 'tulis', opsi, terisi: Boolean(nilai) }, (v) => {
    const persis = pilihanPersis(opsi, v ?? '');
    if (persis !== undefined) onChange(persis);
    else if (bolehBuat && (v ?? '').trim()) onChange((v ?? '').trim().toUpperCase());
  });

  const bukaDaftar = () => {
    setBuka(true);
    setKueri('');
    setSorot(0);
    dinavigasi.current = false;
  };
  const ambil = (b: BarisPilihKetik | undefined) => {
    dipilih.current = true;
    if (b) onChange(nilaiBaris(b));
    setBuka(false);
    setKueri('');
  };

  return (
    <View style={{ marginBottom: 16, zIndex: buka ? 50 : 0 }}>
      <View className={kelasKotakIsian({ fokus: buka, nonaktif: !editable })} style={{ gap: 8 }}>
        <TextInput
          ref={masukan}
          testID={testID}
          value={buka ? kueri : nilai}
          editable={editable}
          placeholder={buka && nilai ? nilai : placeholder}
          placeholderTextColor={w.textFaint}
          role="combobox"
          aria-expanded={buka}
          aria-autocomplete="list"
          accessibilityLabel={`${placeholder}, ${nilai || 'belum dipilih'}`}
          onFocus={() => {
            fokusLagi.current = true;
            dipilih.current = false;
            bukaDaftar();
          }}
          onChangeText={(t) => {
            setKueri(t);
            setSorot(0);
            if (!buka) setBuka(true);
          }}
          onBlur={() => {
            fokusLagi.current = false;
            dipilih.current = false;
            const q = kueri;
            if (tunda.current) clearTimeout(tunda.current);
            tunda.current = setTimeout(() => {
              tunda.current = null;
              if (dipilih.current || fokusLagi.current) return;
              const persis = pilihanPersis(opsi, q);
              if (q.trim() && persis !== undefined) onChange(persis);
              setBuka(false);
              setKueri('');
            }, TUNDA_BLUR_MS);
          }}
          onKeyPress={(e) => {
            const k = e.nativeEvent.key;
            const ev = e as unknown as KeyboardEvent & { currentTarget: Element };
            if (k === 'ArrowDown' || k === 'ArrowUp') {
              ev.preventDefault();
              if (!buka) return bukaDaftar();
              dinavigasi.current = true;
              setSorot((s) => geserSorot(s, k === 'ArrowDown' ? 1 : -1, baris.length));
            } else if (k === 'Enter') {
              ev.preventDefault();
              if (buka && (kueri.trim() || dinavigasi.current)) ambil(baris[sorot]);
              else setBuka(false);
              fokusBerikutnya(ev.currentTarget);
            } else if (k === 'Tab' && !ev.shiftKey && buka) {
              if (kueri.trim() || dinavigasi.current) ambil(baris[sorot]);
              else setBuka(false);
            } else if (k === 'Escape' && buka) {
              ev.preventDefault();
              setBuka(false);
              setKueri('');
            }
          }}
          style={[{ flex: 1, minWidth: 0, fontSize: 14, fontFamily: FONTS.body, color: w.text, paddingVertical: 11 }, TANPA_OUTLINE]}
        />
        <IkonPanahBawah size={16} color={w.textMuted} />
      </View>
      {buka && baris.length ? (
        <View
          {...peranWeb('listbox')}
          aria-label={placeholder}
          className="bg-background-0 border border-outline-200"
          style={{ position: 'absolute', top: '100%', left: 0, right: 0, marginTop: 4, borderRadius: 12, padding: 4, boxShadow: '0px 12px 28px rgba(15, 23, 42, 0.16)' }}
        >
          {baris.map((b, i) => {
            const teks = b.jenis === 'kosong' ? b.label : b.jenis === 'buat' ? `+ Buat “${b.nilai}”` : b.nilai;
            const aktif = i === sorot;
            return (
              <Pressable
                key={`${b.jenis}:${i}`}
                role="option"
                aria-selected={aktif}
                accessibilityLabel={teks}
                focusable={false}
                onHoverIn={() => setSorot(i)}
                onPress={() => ambil(b)}
                style={{ paddingHorizontal: 12, paddingVertical: 9, borderRadius: 8, backgroundColor: aktif ? w.surfaceAlt : 'transparent' }}
              >
                <Txt
                  v={b.jenis === 'buat' ? 'badanTegas' : 'badan'}
                  className={b.jenis === 'buat' ? 'text-primary-600' : b.jenis === 'kosong' ? 'text-typography-500' : undefined}
                >
                  {teks}
                </Txt>
              </Pressable>
            );
          })}
        </View>
      ) : null}
    </View>
  );
}
