import { describe, expect, it } from 'vitest';
import {
  adaPerubahan,
  formDariConfig,
  galatTemplate,
  payloadSimpan,
  payloadTemplate,
  pilihanSapaan,
  SAPAAN,
  TANPA_SAPAAN,
  TEMPLATE_KOSONG,
} from './pengaturan';

describe('bot settings form', () => {
  it('stored settings without any field give the defaults', () => {
    expect(formDariConfig({})).toEqual({
      botMode: 'GREETER',
      tone: 'FORMAL',
      greeting: TANPA_SAPAAN,
      useEmoji: false,
      persona: '',
      autoReply: false,
      handoffEnabled: true,
      autoHandoffRepeat: false,
      autoHandoffNotFound: false,
      autoCreateContact: false,
      maxCatalogImages: '1',
      msgRetentionDays: '7',
    });
    expect(formDariConfig(null)).toEqual(formDariConfig({}));
  });

  it('values of the wrong type fall back to their defaults; only an explicit false turns hand-over off', () => {
    const f = formDariConfig({ botMode: 'X' as never, tone: 'LOUD' as never, handoffEnabled: 'no' as never, maxCatalogImages: 2.5, greeting: '  Kak ' });
    expect(f).toMatchObject({ botMode: 'GREETER', tone: 'FORMAL', handoffEnabled: true, maxCatalogImages: '1', greeting: 'Kak' });
    expect(formDariConfig({ handoffEnabled: false }).handoffEnabled).toBe(false);
  });

  it('a stored greeting that is none of the choices is offered after them', () => {
    const f = formDariConfig({ greeting: 'Juragan' });
    expect(f.greeting).toBe('Juragan');
    expect(pilihanSapaan(f.greeting).map((o) => o.value)).toEqual([TANPA_SAPAAN, 'Kak', 'Bapak/Ibu', 'Mas/Mbak', 'Juragan']);
    expect(pilihanSapaan('Kak')).toBe(SAPAAN);
  });

  it('hand-over off saves both automatic switches as false', () => {
    const f = { ...formDariConfig({ autoHandoffRepeat: true, autoHandoffNotFound: true }), handoffEnabled: false };
    expect(payloadSimpan(f)).toMatchObject({ handoffEnabled: false, autoHandoffRepeat: false, autoHandoffNotFound: false });
  });

  it.each([
    ['9', '7', 5, 7],
    ['3', '0', 3, 1],
    ['0', '', 0, 1],
    ['1-2', '400', 1, 365],
    ['2.9', '30,5', 5, 305],
  ])('images %j, retention %j → %i, %i', (gambar, retensi, g, r) => {
    const p = payloadSimpan({ ...formDariConfig({}), maxCatalogImages: gambar, msgRetentionDays: retensi });
    expect([p.maxCatalogImages, p.msgRetentionDays]).toEqual([g, r]);
  });

  it('editing and restoring the same values is no change', () => {
    const awal = formDariConfig({ tone: 'RAMAH', persona: 'Sopan' });
    const ubah = { ...awal, tone: 'SANTAI' as const };
    expect(adaPerubahan(awal, ubah)).toBe(true);
    expect(adaPerubahan(awal, { ...ubah, tone: 'RAMAH' })).toBe(false);
    // Trailing blanks of the persona and a leading zero are no change either: the save bodies agree.
    expect(adaPerubahan(awal, { ...awal, persona: 'Sopan  ', msgRetentionDays: '07' })).toBe(false);
  });

  it('the exact save body of a tone change, in its key order', () => {
    const body = payloadSimpan({ ...formDariConfig({}), tone: 'RAMAH' });
    expect(JSON.stringify(body)).toBe(
      '{"intent":"save-config","botMode":"GREETER","tone":"RAMAH","greeting":"","useEmoji":false,"persona":"","autoReply":false,' +
        '"handoffEnabled":true,"autoHandoffRepeat":false,"autoHandoffNotFound":false,"autoCreateContact":false,"maxCatalogImages":1,"msgRetentionDays":7}',
    );
  });
});

describe('template form', () => {
  it.each([
    [{ ...TEMPLATE_KOSONG, title: '   ', body: 'Halo' }, 'Judul template wajib diisi.'],
    [{ ...TEMPLATE_KOSONG, title: 'Jam', body: ' \n' }, 'Isi pesan wajib diisi.'],
    [{ ...TEMPLATE_KOSONG, title: 'Jam', body: 'Buka 08:00' }, null],
  ])('%j → %s', (f, want) => expect(galatTemplate(f)).toBe(want));

  it('create and update bodies: trimmed, order clamped', () => {
    const f = { title: ' Jam ', body: ' Halo {nama} ', shortcut: ' jam ', sortOrder: '12000', active: false };
    expect(payloadTemplate(f)).toEqual({ intent: 'template-create', title: 'Jam', body: 'Halo {nama}', shortcut: 'jam', sortOrder: 9999, active: false });
    expect(payloadTemplate({ ...f, sortOrder: '' }, 't1')).toEqual({
      intent: 'template-update', id: 't1', title: 'Jam', body: 'Halo {nama}', shortcut: 'jam', sortOrder: 0, active: false,
    });
  });
});
