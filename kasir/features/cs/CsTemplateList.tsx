// "Template Pesan": the reply templates staff insert in the inbox, with their form sheet.
import { useState } from 'react';
import { View } from 'react-native';
import { Button, Card, ConfirmSheet, FormSheet, PressableCard, Txt, useToast } from '@/components/ui';
import { Field, ToggleField } from '@/components/fields';
import { csPengaturanApi } from '@/lib/api';
import { pesanGalat } from '@/lib/auth';
import { LencanaNada } from './LencanaNada';
import { formDariTemplate, galatTemplate, payloadTemplate, TEMPLATE_KOSONG, VARIABEL_TEMPLATE, type FormTemplate, type TemplateCs } from './pengaturan';

const DAFTAR_VARIABEL = VARIABEL_TEMPLATE.join(' ');

export function CsTemplateList({
  storeId,
  templates,
  bolehUbah,
  onBerubah,
}: {
  storeId: string;
  templates: TemplateCs[];
  bolehUbah: boolean;
  onBerubah: () => void;
}) {
  const toast = useToast();
  const [form, setForm] = useState<FormTemplate | null>(null);
  const [idUbah, setIdUbah] = useState<string | null>(null);
  const [hapus, setHapus] = useState<TemplateCs | null>(null);
  const [sibuk, setSibuk] = useState(false);

  const buka = (t: TemplateCs | null) => {
    setIdUbah(t?.id ?? null);
    setForm(t ? formDariTemplate(t) : { ...TEMPLATE_KOSONG });
  };

  const aksi = async (body: Record<string, unknown>) => {
    setSibuk(true);
    try {
      const r = (await csPengaturanApi.aksi(storeId, body)) as { success?: boolean; message?: string };
      const ok = r?.success === true;
      toast.show(r?.message || 'Gagal menyimpan template', ok ? 'success' : 'error');
      if (ok) {
        setForm(null);
        setHapus(null);
        onBerubah();
      }
    } catch (e) {
      toast.show(pesanGalat(e, 'Gagal menyimpan template'), 'error');
    } finally {
      setSibuk(false);
    }
  };

  const ubah = <K extends keyof FormTemplate>(k: K) => (v: FormTemplate[K]) => setForm((f) => (f ? { ...f, [k]: v } : f));
  const galat = form ? galatTemplate(form) : null;

  return (
    <Card testID="cs-template">
      <View style={{ flexDirection: 'row', alignItems: 'center', justifyContent: 'space-between', gap: 8, marginBottom: 6 }}>
        <Txt v="judulKartu" role="heading" aria-level={2}>
          Template Pesan
        </Txt>
        {bolehUbah ? <Button label="Tambah" size="sm" fullWidth={false} onPress={() => buka(null)} testID="cs-template-tambah" /> : null}
      </View>
      <Txt v="redup" style={{ marginBottom: 12 }}>{`Balasan siap pakai untuk staf di Inbox. Variabel: ${DAFTAR_VARIABEL}`}</Txt>
      {templates.length === 0 ? (
        <Txt v="sekunder">Belum ada template.</Txt>
      ) : (
        <View style={{ gap: 8 }}>
          {templates.map((t) => (
            <PressableCard
              key={t.id}
              disabled={!bolehUbah}
              onPress={() => buka(t)}
              accessibilityLabel={`Template ${t.title}`}
              testID={`cs-template-${t.id}`}
              style={{ padding: 12 }}
            >
              <View style={{ flexDirection: 'row', alignItems: 'center', gap: 8, flexWrap: 'wrap' }}>
                <Txt v="badanTegas">{t.title}</Txt>
                {t.shortcut ? <Txt v="redup">{`/${t.shortcut}`}</Txt> : null}
                {!t.active ? <LencanaNada label="Nonaktif" tone="neutral" /> : null}
              </View>
              <Txt v="sekunder" numberOfLines={2}>
                {t.body}
              </Txt>
            </PressableCard>
          ))}
        </View>
      )}

      <FormSheet
        visible={form !== null}
        onClose={() => setForm(null)}
        title={idUbah ? 'Ubah Template' : 'Template Baru'}
        submitLabel="Simpan"
        submitDisabled={galat !== null}
        busy={sibuk}
        onSubmit={() => form && !galatTemplate(form) && void aksi(payloadTemplate(form, idUbah))}
        testID="cs-template-form"
      >
        {form ? (
          <>
            <Field label="Judul" required value={form.title} onChangeText={ubah('title')} placeholder="mis. Jam buka" testID="cs-template-judul" />
            <Field
              label="Isi pesan"
              required
              multiline
              value={form.body}
              onChangeText={ubah('body')}
              placeholder="Halo {nama}, toko kami buka…"
              hint={`Variabel: ${DAFTAR_VARIABEL}`}
              testID="cs-template-isi"
            />
            <Field label="Pintasan" value={form.shortcut} onChangeText={ubah('shortcut')} placeholder="opsional — mis. jam" autoCapitalize="none" testID="cs-template-pintasan" />
            <Field
              label="Urutan"
              value={form.sortOrder}
              onChangeText={(t) => ubah('sortOrder')(t.replace(/[^0-9]/g, ''))}
              keyboardType="number-pad"
              testID="cs-template-urutan"
            />
            <ToggleField label="Aktif" value={form.active} onChange={ubah('active')} />
            {idUbah ? (
              <Button
                label="Hapus template"
                variant="danger"
                onPress={() => {
                  const t = templates.find((x) => x.id === idUbah) ?? null;
                  setForm(null);
                  setHapus(t);
                }}
                testID="cs-template-hapus"
              />
            ) : null}
          </>
        ) : null}
      </FormSheet>
      <ConfirmSheet
        visible={hapus !== null}
        onClose={() => setHapus(null)}
        onConfirm={() => hapus && void aksi({ intent: 'template-delete', id: hapus.id })}
        title="Hapus template?"
        message={hapus ? `"${hapus.title}" akan dihapus dan tidak bisa dipakai lagi di Inbox.` : undefined}
        confirmLabel="Hapus"
        destructive
        busy={sibuk}
      />
    </Card>
  );
}
