// The raw URLs the groups build: order of query parts, encoding of segments and values, and the values
// that go in as they are. (The end-to-end contract checks the same calls against the stand-in's log,
// which only sees decoded paths and query maps.)
import { afterEach, describe, expect, it, vi } from 'vitest';
import { fetchPalsu, kvSegar } from '../../uji/palsu';

async function muat() {
  await kvSegar();
  const f = fetchPalsu(() => ({ body: { papan: 'P', bill: 'B', pesanan: 'Q', tagihan: 'T', hasil: 'H', stasiun: 'S', tiket: 'K', ditandai: 3, talents: ['t'], items: ['i'], roles: ['r'], suppliers: ['s'], stocks: ['x'], conversations: ['c'], nota: 'N1', path: 'p/a.png' } }));
  vi.stubGlobal('fetch', f.fn);
  const api = await import('../index');
  // The till's routes go out only under a store.
  api.setCachedStoreId('toko-uji');
  const url = () => f.panggilan[f.panggilan.length - 1].url.slice(api.apiUrl.length);
  return { api, f, url };
}

afterEach(() => vi.unstubAllGlobals());

describe('raw URLs', () => {
  it.each<[string, (a: any) => Promise<unknown>, string]>([
    ['catalogue pull without a cursor', (a) => a.posApi.syncCatalog(), '/api/mobile/pos/sync?qtyDesimal=1'],
    ['catalogue pull with a cursor', (a) => a.posApi.syncCatalog('2024-01-01 10:00:00+07'), '/api/mobile/pos/sync?syncVersion=2&since=2024-01-01%2010%3A00%3A00%2B07&qtyDesimal=1'],
    ['product category "all" and no search', (a) => a.productApi.list('', 1, 'all'), '/api/mobile/products?page=1'],
    ['product list parts in order', (a) => a.productApi.list('kopi & teh', 2, 'Minum', { stok: 'ada' }), '/api/mobile/products?search=kopi+%26+teh&kategori=Minum&page=2&stok=ada'],
    ['a code with a slash, a question mark and a hash stays one segment', (a) => a.productApi.detail('A/B?c#d'), '/api/mobile/products/A%2FB%3Fc%23d'],
    ['a new customer', (a) => a.customerApi.detail(), '/api/mobile/customers/__baru__'],
    ['a customer code', (a) => a.customerApi.detail('P 1'), '/api/mobile/customers/P%201'],
    ['a store id in a WhatsApp path', (a) => a.csInboxApi.pesan('../x', 'c/1'), '/api/cs/conversations/..%2Fx/c%2F1/messages'],
    ['the slug check', (a) => a.onboardingApi.checkSlug('a b&c'), '/api/mobile/onboarding?slug=a%20b%26c'],
    ['loyalty with its context', (a) => a.posApi.loyalitas('P&1', 'JASA'), '/api/mobile/pos/loyalitas?pelanggan=P%261&konteks=JASA'],
    ['the destination kind', (a) => a.layananApi.tujuan(), '/api/mobile/layanan/tujuan?jenis=PULSA'],
    ['a report kind', (a) => a.reportApi.view('sales-invoice', { start: '2024-01-01' }), '/api/mobile/reports/sales-invoice?start=2024-01-01&page=1'],
    ['a report export', (a) => a.reportApi.ekspor('pos', 'pdf', { filter: 'a b' }), '/api/mobile/reports/pos/export?format=pdf&filter=a+b'],
    ['the notification feed', (a) => a.notificationApi.feed(), '/api/mobile/notifications?limit=30'],
    ['a notification category', (a) => a.notificationApi.feed(50, 'TRANSAKSI'), '/api/mobile/notifications?limit=50&category=TRANSAKSI'],
    ['pre-bill line ids', (a) => a.mejaApi.preBill('o1', ['l,1', 'l 2']), '/api/mobile/pos/meja/o1/pre-bill?itemIds=l%2C1,l%202'],
    ['order list page only above 1', (a) => a.manageOrderApi.list('BARU', {}, 1), '/api/mobile/layanan/order/manage?status=BARU'],
    ['field-sales parameters with a value', (a) => a.salesApi.transactions({ start: '', end: '2024-01-31', page: 2 }), '/api/mobile/sales/transactions?end=2024-01-31&page=2'],
  ])('%s', async (_n, panggil, want) => {
    const { api, url } = await muat();
    await panggil(api);
    expect(url()).toBe(want);
  });

  it('a fresh "_" parameter on every forced admin meta', async () => {
    const { api, url } = await muat();
    const now = vi.spyOn(Date, 'now');
    now.mockReturnValue(1700000000001);
    await api.adminApi.meta({ segar: true });
    const a = url();
    now.mockReturnValue(1700000000002);
    await api.adminApi.meta({ segar: true });
    expect([a, url()]).toEqual(['/api/mobile/admin/meta?_=1700000000001', '/api/mobile/admin/meta?_=1700000000002']);
    now.mockRestore();
  });
});

describe('answers', () => {
  it.each<[string, (a: any) => Promise<unknown>, unknown]>([
    ['papan', (a) => a.mejaApi.papan(), 'P'],
    ['bill', (a) => a.mejaApi.bill('o'), 'B'],
    ['buka', (a) => a.mejaApi.buka({}), 'Q'],
    ['preBill', (a) => a.mejaApi.preBill('o'), 'T'],
    ['tagih', (a) => a.mejaApi.tagih('o', {}), 'H'],
    ['stasiunCetak', (a) => a.mejaApi.stasiunCetak(), 'S'],
    ['klaimTiket', (a) => a.mejaApi.klaimTiket({}), 'K'],
    ['tandaiTiket', (a) => a.mejaApi.tandaiTiket([]), 3],
    ['talents', (a) => a.manageOrderApi.talents(), ['t']],
    ['shopping', (a) => a.shoppingApi.list(), ['i']],
    ['roles', (a) => a.roleApi.list(), ['r']],
    ['suppliers', (a) => a.stockMoveApi.suppliers(), ['s']],
    ['field stock', (a) => a.salesApi.stock(), ['x']],
    ['conversations', (a) => a.csInboxApi.daftar('s'), ['c']],
    ['stock-in number', (a) => a.stockMoveApi.catatMasuk({}), 'N1'],
  ])('%s answers its member', async (_n, panggil, want) => {
    const { api } = await muat();
    expect(await panggil(api)).toEqual(want);
  });

  it('an assistant chat waits 60 s, a transcription 30 s', async () => {
    const { api } = await muat();
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const spy = vi.spyOn(globalThis, 'setTimeout');
    await api.aiApi.chat({});
    await api.aiApi.transkripsiSuara('AA', 'audio/webm');
    expect(spy.mock.calls.map((c) => c[1])).toEqual(expect.arrayContaining([60_000, 30_000]));
    vi.useRealTimers();
  });

  it('a finding without a run reference fails before sending', async () => {
    const { api, f } = await muat();
    await expect(api.analysisApi.umpanBalik({ sourceRef: 'x', judul: 'j' }, true)).rejects.toThrow('Temuan tidak lengkap');
    expect(f.panggilan).toHaveLength(0);
  });
});
