// The printable documents of the purchase screens: one purchase note, and the list of open supplier debts.
import { formatCurrency, tanggalSingkat } from '@/lib/format';
import { skalaAman, tampilStok } from '@/lib/qty';
import { namaBerkasPdf, type TableDocumentInput } from '@/features/perkakas/dokumenHtml';
import { keTersimpan, type DetailPembelian, type BarisHutang } from './tipe';

export function dokumenNotaPembelian(d: DetailPembelian): { input: TableDocumentInput; fileName: string; title: string } {
  const p = d.purchase;
  const pemasok = p.supplierName || p.supplierKode || 'Tanpa supplier';
  return {
    input: {
      title: `Nota Pembelian ${p.nota}`,
      subtitle: `${pemasok} · ${tanggalSingkat(p.tanggal)} · ${p.status}`,
      stats: [
        { label: 'Total', value: formatCurrency(p.total) },
        { label: 'Dibayar', value: formatCurrency(p.sudahbayar) },
        { label: 'Diterima oleh', value: p.diterimaOleh || 'Belum' },
      ],
      columns: [
        { key: 'kode', label: 'Kode' },
        { key: 'nama', label: 'Barang' },
        { key: 'dipesan', label: 'Dipesan', align: 'right' },
        { key: 'diterima', label: 'Diterima', align: 'right' },
        { key: 'harga', label: 'Harga', align: 'right' },
      ],
      rows: d.items.map((b) => {
        const D = skalaAman(b.skalaQty);
        return {
          kode: b.kode,
          nama: b.nama,
          dipesan: `${tampilStok(keTersimpan(b.jumlah, D), D)} ${b.satuan ?? ''}`.trim(),
          diterima: tampilStok(keTersimpan(b.terima, D), D),
          harga: formatCurrency(b.harga),
        };
      }),
      footer: p.keterangan ? `Keterangan: ${p.keterangan}` : undefined,
    },
    fileName: namaBerkasPdf('nota-pembelian', p.nota),
    title: `Nota ${p.nota}`,
  };
}

export function dokumenHutang(
  rows: readonly BarisHutang[],
  total: number | null | undefined,
  aggregates: { debtValue?: number; totalValue?: number } | null | undefined,
  sekarang: Date = new Date(),
): { input: TableDocumentInput; fileName: string; title: string } {
  const stats: { label: string; value: string }[] = [];
  if (typeof aggregates?.debtValue === 'number') stats.push({ label: 'Total hutang', value: formatCurrency(aggregates.debtValue) });
  if (typeof aggregates?.totalValue === 'number') stats.push({ label: 'Nilai nota', value: formatCurrency(aggregates.totalValue) });
  const hari = `${sekarang.getFullYear()}-${String(sekarang.getMonth() + 1).padStart(2, '0')}-${String(sekarang.getDate()).padStart(2, '0')}`;
  return {
    input: {
      title: 'Hutang Pemasok',
      subtitle: `${rows.length} dari ${total ?? rows.length} nota`,
      stats,
      columns: [
        { key: 'nota', label: 'Nota' },
        { key: 'supplier', label: 'Supplier' },
        { key: 'tanggal', label: 'Tanggal' },
        { key: 'jatuhTempo', label: 'Jatuh tempo' },
        { key: 'total', label: 'Total', align: 'right' },
        { key: 'dibayar', label: 'Dibayar', align: 'right' },
        { key: 'sisa', label: 'Sisa', align: 'right' },
      ],
      rows: rows.map((r) => ({
        nota: r.nota,
        supplier: r.supplierName || '—',
        tanggal: tanggalSingkat(r.tanggal),
        jatuhTempo: r.jatuhTempo ? tanggalSingkat(r.jatuhTempo) : '—',
        total: formatCurrency(r.total),
        dibayar: formatCurrency(r.sudahbayar),
        sisa: formatCurrency(r.sisa),
      })),
      footer: `Dibuat dari Kovra PoS ${sekarang.toLocaleString('id-ID')}`,
    },
    fileName: namaBerkasPdf('hutang-pemasok', hari),
    title: 'Hutang Pemasok',
  };
}
