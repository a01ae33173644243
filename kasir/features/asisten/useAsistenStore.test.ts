import { beforeEach, describe, expect, it, vi } from 'vitest';

const chat = vi.fn();
const setTerbuka = vi.fn();
// The layout hook pulls in react-native; only its panel flag matters here.
vi.mock('@/components/layout/useLayout', () => ({ usePanelAsistenStore: { getState: () => ({ setTerbuka }) } }));
vi.mock('@/lib/api', async (asli) => ({ ...((await asli()) as object), aiApi: { chat: (b: unknown) => chat(b) } }));

const { NetworkError, ApiError } = await import('@/lib/api');
const { useAsistenStore, SAPAAN_AWAL } = await import('./useAsistenStore');
const { PESAN_OFFLINE, SUFIKS_GRAFIK } = await import('./logika');

const konteks = { routeId: 'store/products' };
const st = () => useAsistenStore.getState();
function tunda<T>() {
  let lepas!: (v: T) => void;
  const janji = new Promise<T>((r) => (lepas = r));
  return { janji, lepas };
}

beforeEach(() => {
  chat.mockReset();
  st().bersihkanSesi();
  useAsistenStore.setState({ kasirSibuk: false, terbuka: false });
});

describe('kirim', () => {
  it('sends the draft with the chart request, shows only the text, and drops proposals when not available', async () => {
    st().setDraf('  omzet hari ini ');
    st().setSertakanGrafik(true);
    chat.mockResolvedValueOnce({ available: false, message: 'Asisten AI belum aktif untuk toko ini.', usulan: { tool: 't', args: {} }, gambar: [{ url: '/x' }] });
    await st().kirim(konteks);
    expect(chat).toHaveBeenCalledWith({ message: `omzet hari ini${SUFIKS_GRAFIK}`, konteks, dukungUsulan: true });
    const [, user, jawab] = st().pesan;
    expect(user!.content).toBe('omzet hari ini');
    expect(jawab!.id).toBe(`${user!.id}-a`);
    expect(jawab!.content).toBe('Asisten AI belum aktif untuk toko ini.');
    expect(jawab!.usulan).toBeUndefined();
    expect(jawab!.gambar).toBeUndefined();
    expect(st().draf).toBe('');
  });
  it('does nothing without text or image; a given text keeps the draft; an image alone asks to look', async () => {
    await st().kirim(konteks);
    expect(chat).not.toHaveBeenCalled();
    st().setDraf('draf saya');
    chat.mockResolvedValue({ available: true, response: 'ok' });
    await st().kirim(konteks, 'stok menipis');
    expect(st().draf).toBe('draf saya');
    st().setDraf('');
    st().setLampiran({ mimetype: 'image/png', base64: 'AAAA', pratinjau: 'data:image/png;base64,AAAA' });
    await st().kirim(konteks);
    const body = chat.mock.calls[1]![0];
    expect(body.message).toBe('Tolong lihat gambar ini.');
    expect(body.lampiran).toEqual({ mimetype: 'image/png', base64: 'AAAA', fileName: undefined });
    expect(st().lampiran).toBeNull();
  });
  it.each([
    [new NetworkError(), PESAN_OFFLINE],
    [new ApiError('Server sibuk', 500), 'Maaf, terjadi kesalahan: Server sibuk'],
    ['x', 'Maaf, terjadi kesalahan: Coba lagi nanti.'],
  ])('failure %o', async (galat, teks) => {
    chat.mockRejectedValueOnce(galat);
    await st().kirim(konteks, 'halo');
    const akhir = st().pesan.at(-1)!;
    expect([akhir.id.endsWith('-e'), akhir.content, st().sedangMemuat]).toEqual([true, teks, false]);
  });
  it('drops an answer that arrives after the session was cleared', async () => {
    const t = tunda<unknown>();
    chat.mockReturnValueOnce(t.janji);
    const jalan = st().kirim(konteks, 'omzet hari ini');
    st().bersihkanSesi();
    t.lepas({ available: true, response: 'Omzet toko lama Rp9.000' });
    await jalan;
    expect(st().pesan).toEqual([SAPAAN_AWAL]);
    expect(st().sedangMemuat).toBe(false);
  });
});

describe('proposals', () => {
  const dengan = (usulan: object) =>
    useAsistenStore.setState({ pesan: [SAPAAN_AWAL, { id: '5-a', role: 'assistant', content: 'x', timestamp: 5, usulan: usulan as never }] });

  it('confirms once even when tapped twice, sending the choice applied', async () => {
    dengan({ id: 'u1', tool: 'expenses.create', args: { nama: 'Listrik', biaya: 50000 }, pilihan: { bidang: 'tipe', label: 'Tipe', opsi: ['Listrik', 'Sewa'] } });
    st().pilihUsulan('5-a', 'Gaji');
    expect(st().pesan[1]!.usulan!.pilihan).toBeDefined();
    st().pilihUsulan('5-a', 'Sewa');
    const t = tunda<unknown>();
    chat.mockReturnValueOnce(t.janji);
    const a = st().konfirmasiUsulan('5-a');
    const b = st().konfirmasiUsulan('5-a');
    expect(st().pesan[1]!.usulan).toBeUndefined();
    t.lepas({ tercatat: true });
    await Promise.all([a, b]);
    expect(chat).toHaveBeenCalledTimes(1);
    expect(chat.mock.calls[0]![0]).toEqual({ message: '', konfirmasi: { id: 'u1', tool: 'expenses.create', args: { nama: 'Listrik', biaya: 50000, tipe: 'Sewa' } } });
    expect(st().pesan.at(-1)).toMatchObject({ id: '5-a-k', content: 'Sudah dicatat.' });
  });
  it.each([
    ['customers.create', 'Pelanggan'],
    ['suppliers.create', 'Supplier'],
    ['products.create', 'Barang'],
    ['expenses.create', 'Biaya'],
    ['lain.apa', 'Biaya'],
  ])('a lost confirmation of %s names the list %s', async (tool, daftar) => {
    dengan({ id: 'u', tool, args: {} });
    chat.mockRejectedValueOnce(new NetworkError());
    await st().konfirmasiUsulan('5-a', { kanal: 'suara', transkrip: 'ya' });
    expect(chat.mock.calls[0]![0]).toMatchObject({ kanal: 'suara', transkrip: 'ya' });
    expect(st().pesan.at(-1)).toMatchObject({ id: '5-a-ke', content: `Gagal menyimpan: tidak ada koneksi. Periksa daftar ${daftar} sebelum mencoba lagi.` });
  });
  it.each([
    [{ tercatat: false, pesan: 'Nama wajib diisi.' }, 'Tidak tersimpan: Nama wajib diisi.'],
    [{}, 'Usulan tidak dapat dijalankan.'],
  ])('answer %o', async (jawab, teks) => {
    dengan({ id: 'u', tool: 'customers.create', args: {} });
    chat.mockResolvedValueOnce(jawab);
    await st().konfirmasiUsulan('5-a');
    expect(st().pesan.at(-1)!.content).toBe(teks);
  });
  it.each([
    ['a refusal', () => chat.mockResolvedValueOnce({ tercatat: false, pesan: 'brand terlalu panjang.' }), 'Tidak tersimpan: brand terlalu panjang.'],
    ['a lost answer', () => chat.mockRejectedValueOnce(new NetworkError()), 'Gagal menyimpan: tidak ada koneksi. Periksa daftar Barang sebelum mencoba lagi.'],
    ['a server error', () => chat.mockRejectedValueOnce(new ApiError('Server sibuk', 503)), 'Gagal menyimpan: Server sibuk'],
  ])('asked to, %s gives the edited proposal back, and the next confirmation sends it', async (_, jawab, teks) => {
    dengan({ id: 'u', tool: 'products.create', args: { nama: 'Kopi' } });
    st().ubahUsulan('5-a', 'brand', 'Kapal Api', new Set(['brand']));
    jawab();
    await st().konfirmasiUsulan('5-a', { kanal: 'ketik', ulangSaatDitolak: true });
    expect(st().pesan.at(-1)!.content).toBe(teks);
    expect(st().pesan[1]!.usulan).toEqual({ id: 'u', tool: 'products.create', args: { nama: 'Kopi', brand: 'Kapal Api' } });
    expect(chat.mock.calls[0]![0]).toEqual({ message: '', konfirmasi: { id: 'u', tool: 'products.create', args: { nama: 'Kopi', brand: 'Kapal Api' } }, kanal: 'ketik' });
    const idTolak = st().pesan.at(-1)!.id;
    chat.mockResolvedValueOnce({ tercatat: true });
    await st().konfirmasiUsulan('5-a', { kanal: 'ketik', ulangSaatDitolak: true });
    expect(st().pesan.at(-1)!.content).toBe('Sudah dicatat.');
    expect(st().pesan[1]!.usulan).toBeUndefined();
    // Each answer has its own id, so the caller tells the second from the first.
    const ids = st().pesan.map((p) => p.id);
    expect(new Set(ids).size).toBe(ids.length);
    expect(st().pesan.at(-1)!.id).not.toBe(idTolak);
  });
  it('without being asked, a refused confirmation leaves the proposal gone, as in the chat', async () => {
    dengan({ id: 'u', tool: 'products.create', args: { nama: 'Kopi' } });
    chat.mockResolvedValueOnce({ tercatat: false, pesan: 'x' });
    await st().konfirmasiUsulan('5-a');
    expect(st().pesan[1]!.usulan).toBeUndefined();
  });
  it('edits only allowed fields and leaves the guessed list', () => {
    dengan({ id: 'u', tool: 'products.create', args: { nama: 'Kopi', kategori: 'Minuman' }, tebakan: ['kategori'] });
    const boleh = new Set(['kategori']);
    st().ubahUsulan('5-a', 'nama', 'Teh', boleh);
    st().ubahUsulan('5-a', 'kategori', '', boleh);
    expect(st().pesan[1]!.usulan).toEqual({ id: 'u', tool: 'products.create', args: { nama: 'Kopi' } });
  });
});

describe('opening', () => {
  it('refuses while busy, toggles with alih, puts the question into the draft', () => {
    st().setKasirSibuk(true);
    expect(st().buka()).toBe('kasir-sibuk');
    st().setKasirSibuk(false);
    expect(st().buka({ alih: true })).toBe('dibuka');
    expect(st().buka({ alih: true })).toBe('ditutup');
    expect(st().buka({ alih: true, pertanyaan: 'stok gula' })).toBe('dibuka');
    expect([st().terbuka, st().draf]).toEqual([true, 'stok gula']);
    expect(setTerbuka).toHaveBeenLastCalledWith(true);
    st().setLembarPenuh(true);
    st().setKasirSibuk(true);
    expect([st().terbuka, st().lembarPenuh]).toEqual([false, false]);
  });
});
