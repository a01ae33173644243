// The WhatsApp bot's settings and the reply templates, at the bottom of the gateway screen.
import { useEffect, useMemo, useState } from 'react';
import { Pressable, View } from 'react-native';
import { useQueryClient } from '@tanstack/react-query';
import { Button, Card, MuatHalaman, Txt, useToast } from '@/components/ui';
import { Field, LabelIsian, SelectField, ToggleField } from '@/components/fields';
import { MuatGalat } from '@/components/templates';
import { useColors } from '@/components/theme';
import { csPengaturanApi } from '@/lib/api';
import { pesanGalat } from '@/lib/auth';
import { useQueryLayar } from '@/lib/cache/kait';
import {
  adaPerubahan,
  formDariConfig,
  MODE_BOT,
  NADA,
  payloadSimpan,
  pilihanSapaan,
  type FormBot,
  type KonfigBotCs,
  type TemplateCs,
} from './pengaturan';
import { CsTemplateList } from './CsTemplateList';

interface JawabanPengaturan {
  config?: Partial<KonfigBotCs> | null;
  templates?: TemplateCs[];
  jamBukaDiatur?: boolean;
}

const hanyaAngka = (t: string) => t.replace(/[^0-9]/g, '');

function JudulKartu({ judul, sub }: { judul: string; sub?: string }) {
  return (
    <View style={{ marginBottom: 12 }}>
      <Txt v="judulKartu" role="heading" aria-level={2}>
        {judul}
      </Txt>
      {sub ? <Txt v="redup">{sub}</Txt> : null}
    </View>
  );
}

function KartuPeran({ nilai, onPilih, bolehUbah }: { nilai: string; onPilih: (v: FormBot['botMode']) => void; bolehUbah: boolean }) {
  const w = useColors();
  return (
    <View role="radiogroup" aria-label="Peran bot" style={{ gap: 8, marginBottom: 14 }}>
      {MODE_BOT.map((m) => {
        const pilih = nilai === m.value;
        return (
          <Pressable
            key={m.value}
            role="radio"
            aria-checked={pilih}
            accessibilityLabel={m.label}
            disabled={!bolehUbah}
            onPress={() => onPilih(m.value)}
            className={`rounded-xl border bg-background-0 px-4 py-3 ${pilih ? '' : 'border-outline-200'}`}
            style={pilih ? { borderColor: w.brand, borderWidth: 2 } : { borderWidth: 1 }}
            testID={`peran-${m.value}`}
          >
            <Txt v="badanTegas">{m.label}</Txt>
            <Txt v="redup">{m.hint}</Txt>
          </Pressable>
        );
      })}
    </View>
  );
}

export function CsPengaturanPanel({ storeId, bolehUbah }: { storeId: string; bolehUbah: boolean }) {
  const toast = useToast();
  const qc = useQueryClient();
  const kunci = ['cs-pengaturan', storeId] as const;
  const q = useQueryLayar({ queryKey: kunci, queryFn: () => csPengaturanApi.baca(storeId) as Promise<JawabanPengaturan>, staleTime: 30_000 });
  const data = q.data;
  const tersimpan = useMemo(() => formDariConfig(data?.config), [data?.config]);
  const jejak = JSON.stringify(payloadSimpan(tersimpan));
  const [form, setForm] = useState<FormBot>(tersimpan);
  const [sibuk, setSibuk] = useState(false);

  // The form starts over whenever the stored settings' save body changes (a save, a reload with other values).
  useEffect(() => {
    setForm(tersimpan);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [jejak]);

  const muatUlang = () => qc.invalidateQueries({ queryKey: kunci });

  const aksi = async (body: object, cadangan: string) => {
    setSibuk(true);
    try {
      const r = (await csPengaturanApi.aksi(storeId, body as Record<string, unknown>)) as { success?: boolean; message?: string };
      toast.show(r?.message || cadangan, r?.success === true ? 'success' : 'error');
      await muatUlang();
    } catch (e) {
      toast.show(pesanGalat(e, cadangan), 'error');
    } finally {
      setSibuk(false);
    }
  };

  if (q.isError && !data) return <MuatGalat error={q.error} onRetry={() => void q.refetch()} retrying={q.isFetching} />;
  if (!data)
    return (
      <Card testID="cs-pengaturan-memuat">
        <Txt v="redup" style={{ marginBottom: 10 }}>
          Memuat pengaturan…
        </Txt>
        <MuatHalaman rows={3} />
      </Card>
    );

  const ubah = <K extends keyof FormBot>(k: K) => (v: FormBot[K]) => setForm((f) => ({ ...f, [k]: v }));
  const menuAktif = data.config?.menuEnabled === true;

  return (
    <View style={{ gap: 16 }} testID="cs-pengaturan">
      <Card>
        <ToggleField
          label="Aktifkan CS WhatsApp"
          hint="Menampilkan Inbox dan mengizinkan bot melayani pelanggan. Tersimpan seketika."
          value={menuAktif}
          editable={bolehUbah && !sibuk}
          onChange={(v) => void aksi({ intent: 'toggle-cs', menuEnabled: v }, 'Gagal mengubah status CS')}
        />
      </Card>

      <Card>
        <JudulKartu judul="Persona & Perilaku" sub="Atur nada bahasa dan perilaku balasan otomatis." />
        <LabelIsian label="Peran bot" />
        <KartuPeran nilai={form.botMode} onPilih={ubah('botMode')} bolehUbah={bolehUbah} />
        <SelectField label="Nada bahasa" value={form.tone} options={NADA} onChange={(v) => ubah('tone')(v as FormBot['tone'])} editable={bolehUbah} testID="cs-nada" />
        <SelectField label="Sapaan pelanggan" value={form.greeting} options={pilihanSapaan(form.greeting)} onChange={ubah('greeting')} editable={bolehUbah} testID="cs-sapaan" />
        <ToggleField label="Pakai emoji" value={form.useEmoji} onChange={ubah('useEmoji')} editable={bolehUbah} />
        <Field
          label="Instruksi tambahan (opsional)"
          value={form.persona}
          onChangeText={ubah('persona')}
          multiline
          editable={bolehUbah}
          placeholder="mis. Gunakan sapaan Kak. Jam buka 08:00–21:00."
          hint={
            data.jamBukaDiatur
              ? 'Jam buka diambil dari Pengaturan › Umum.'
              : 'Jam buka belum diatur di Pengaturan › Umum — bot tidak tahu kapan toko tutup.'
          }
          testID="cs-persona"
        />
        <ToggleField
          label="Balas otomatis (AI)"
          hint="Bot menjawab pelanggan otomatis. Bawaan mati — nyalakan bila ingin AI membalas atas nama toko."
          value={form.autoReply}
          onChange={ubah('autoReply')}
          editable={bolehUbah}
        />
        <ToggleField label="Izinkan alih ke staff (handoff)" value={form.handoffEnabled} onChange={ubah('handoffEnabled')} editable={bolehUbah} />
        <View style={{ opacity: form.handoffEnabled ? 1 : 0.5, marginBottom: 4 }} testID="cs-alih-otomatis">
          <LabelIsian label="Alihkan otomatis ke staff bila…" />
          <ToggleField
            label="Pelanggan mengulang pertanyaan yang sama"
            hint="Dua pesan berturut-turut berisi pertanyaan yang sama — tanda jawaban bot tidak memuaskan."
            value={form.handoffEnabled && form.autoHandoffRepeat}
            onChange={ubah('autoHandoffRepeat')}
            editable={bolehUbah && form.handoffEnabled}
          />
          <ToggleField
            label="Produk tidak ditemukan dua kali berturut-turut"
            hint="Bot mencari katalog dan tidak menemukan apa pun dua kali — staff lebih tahu barang serupa."
            value={form.handoffEnabled && form.autoHandoffNotFound}
            onChange={ubah('autoHandoffNotFound')}
            editable={bolehUbah && form.handoffEnabled}
          />
        </View>
        <ToggleField
          label="Buat kontak pelanggan otomatis"
          hint="Draft pelanggan dibuat dari nomor WA baru yang masuk chat. Bawaan mati."
          value={form.autoCreateContact}
          onChange={ubah('autoCreateContact')}
          editable={bolehUbah}
        />
        <Field
          label="Maks. foto produk per balasan"
          hint="Bot melampirkan foto produk yang disebut (anti-spam). 0 = tanpa foto, maksimal 5."
          value={form.maxCatalogImages}
          onChangeText={(t) => ubah('maxCatalogImages')(hanyaAngka(t))}
          keyboardType="number-pad"
          editable={bolehUbah}
          testID="cs-maks-foto"
        />
      </Card>

      <Card>
        <JudulKartu judul="Privasi & Retensi Data" sub="Pesan percakapan pelanggan dihapus otomatis setelah batas waktu yang Anda tentukan." />
        <Field
          label="Simpan riwayat pesan (hari)"
          hint="Pesan lebih lama dari batas ini dihapus otomatis setiap malam. Minimal 1, maksimal 365."
          value={form.msgRetentionDays}
          onChangeText={(t) => ubah('msgRetentionDays')(hanyaAngka(t))}
          keyboardType="number-pad"
          editable={bolehUbah}
          testID="cs-retensi"
        />
      </Card>

      {bolehUbah ? (
        <Button
          label="Simpan pengaturan"
          loading={sibuk}
          loadingLabel="Menyimpan…"
          disabled={!adaPerubahan(form, tersimpan)}
          onPress={() => void aksi(payloadSimpan(form), 'Gagal menyimpan pengaturan')}
          testID="cs-simpan"
        />
      ) : (
        <Txt v="redup" testID="cs-hanya-lihat">
          Anda hanya bisa melihat — mengubah pengaturan butuh izin Pengaturan (ubah).
        </Txt>
      )}

      <CsTemplateList storeId={storeId} templates={data.templates ?? []} bolehUbah={bolehUbah} onBerubah={() => void muatUlang()} />
    </View>
  );
}
