// Printable A4 documents built as HTML text: a table document and a delivery note. They go to the print
// dialog (features/cetak), which also saves a PDF.

export function escapeHtml(v: unknown): string {
  if (v === null || v === undefined) return '';
  return String(v)
    .replace(/&/g, '&amp;')
    .replace(/</g, '&lt;')
    .replace(/>/g, '&gt;')
    .replace(/"/g, '&quot;')
    .replace(/'/g, '&#39;');
}

/** The suffix is kept as given (a note number with "/" included); the download name makes it safe. */
export function namaBerkasPdf(title: string, suffix?: string): string {
  const slug = String(title ?? '')
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, '-')
    .replace(/^-+|-+$/g, '');
  return `${slug || 'dokumen'}${suffix ? `-${suffix}` : ''}.pdf`;
}

export interface KolomDokumen {
  key: string;
  label: string;
  align?: 'right' | 'left';
}

export interface TableDocumentInput {
  title: string;
  subtitle?: string;
  storeName?: string;
  stats?: { label: string; value: string }[];
  columns: KolomDokumen[];
  rows: Record<string, unknown>[];
  footer?: string;
}

const HALAMAN = '@page{size:A4;margin:14mm 12mm}';
const BADAN = 'body{font-family:-apple-system,Roboto,"Segoe UI",Arial,sans-serif;color:#111;font-size:11px;margin:0}';

export function buildTableDocumentHtml(d: TableDocumentInput): string {
  const e = escapeHtml;
  const kolom = d.columns ?? [];
  const gaya = [
    HALAMAN,
    BADAN,
    'h1{font-size:18px;margin:0 0 2px}',
    '.sub{color:#555;margin:0}',
    '.store{color:#777;font-size:10px;margin:0 0 10px}',
    '.stats{display:flex;flex-wrap:wrap;gap:8px;margin-bottom:12px}',
    '.stat{border:1px solid #ddd;border-radius:6px;padding:6px 10px;min-width:120px}',
    '.stat .l{color:#666;font-size:9px;text-transform:uppercase;letter-spacing:.04em}',
    '.stat .v{font-weight:bold;font-size:13px}',
    'table{width:100%;border-collapse:collapse}',
    'th,td{border-bottom:1px solid #e5e5e5;padding:5px 6px;text-align:left;vertical-align:top}',
    'th{background:#f3f4f6;font-size:10px;text-transform:uppercase;letter-spacing:.03em}',
    '.r{text-align:right;font-variant-numeric:tabular-nums}',
    'tr{page-break-inside:avoid;break-inside:avoid}',
    '.foot{color:#888;font-size:9px;margin-top:10px}',
  ].join('');
  const kelas = (k: KolomDokumen) => (k.align === 'right' ? ' class="r"' : '');
  const kepala = kolom.map((k) => `<th${kelas(k)}>${e(k.label)}</th>`).join('');
  const baris = (d.rows ?? []).length
    ? d.rows.map((r) => `<tr>${kolom.map((k) => `<td${kelas(k)}>${e(r?.[k.key])}</td>`).join('')}</tr>`).join('')
    : `<tr><td colspan="${kolom.length}">Tidak ada data.</td></tr>`;
  const stats = d.stats?.length
    ? `<div class="stats">${d.stats.map((s) => `<div class="stat"><div class="l">${e(s.label)}</div><div class="v">${e(s.value)}</div></div>`).join('')}</div>`
    : '';
  return (
    `<!DOCTYPE html><html lang="id"><head><meta charset="utf-8"><title>${e(d.title)}</title><style>${gaya}</style></head><body>` +
    `<h1>${e(d.title)}</h1>` +
    (d.subtitle ? `<p class="sub">${e(d.subtitle)}</p>` : '') +
    (d.storeName ? `<p class="store">${e(d.storeName)}</p>` : '') +
    stats +
    `<table><thead><tr>${kepala}</tr></thead><tbody>${baris}</tbody></table>` +
    (d.footer ? `<p class="foot">${e(d.footer)}</p>` : '') +
    '</body></html>'
  );
}

export interface SuratJalan {
  nosurat: string;
  nota: string;
  tanggal: string;
  toko: { nama: string; alamat?: string | null; notelp?: string | null };
  penerima: { nama?: string | null; alamat?: string | null; telp?: string | null };
  driver?: string | null;
  nopol?: string | null;
  oleh?: string | null;
  items: { nama: string; jumlah: string | number; satuan?: string | null }[];
}

const KOSONG_TTD = '…'.repeat(6);

export function buildSuratJalanHtml(s: SuratJalan): string {
  const e = escapeHtml;
  const atau = (v: unknown) => (v === null || v === undefined || v === '' ? '-' : e(v));
  const nama = (v: unknown) => (v === null || v === undefined || v === '' ? KOSONG_TTD : e(v));
  const gaya = [
    HALAMAN,
    BADAN,
    '.kop{border-bottom:2px solid #111;padding-bottom:6px;margin-bottom:12px}',
    '.kop .n{font-weight:bold;font-size:16px}',
    'h1{text-align:center;font-size:16px;letter-spacing:.05em;margin:0}',
    '.no{text-align:center;color:#555;margin:0 0 12px}',
    '.info{width:100%}',
    '.info td{padding:2px 4px;vertical-align:top}',
    '.info .k{width:90px;color:#555}',
    '.items{width:100%;border-collapse:collapse;margin-top:12px}',
    '.items th,.items td{border:1px solid #111;padding:5px 6px;text-align:left}',
    '.items th{background:#f3f4f6}',
    '.items .c{text-align:center}',
    '.ttd{width:100%;table-layout:fixed;margin-top:24px;text-align:center}',
    '.ttd td{text-align:center;vertical-align:top}',
    '.ttd .t{font-weight:bold}',
    '.ttd .s{height:56px}',
  ].join('');
  const kop =
    `<div class="kop"><div class="n">${e(s.toko?.nama)}</div>` +
    (s.toko?.alamat ? `<div>${e(s.toko.alamat)}</div>` : '') +
    (s.toko?.notelp ? `<div>Telp. ${e(s.toko.notelp)}</div>` : '') +
    '</div>';
  const info =
    '<table class="info"><tbody>' +
    `<tr><td class="k">Kepada</td><td>${atau(s.penerima?.nama)}</td><td class="k">Tanggal</td><td>${atau(s.tanggal)}</td></tr>` +
    `<tr><td class="k">Alamat</td><td>${atau(s.penerima?.alamat)}</td><td class="k">Sopir</td><td>${atau(s.driver)}</td></tr>` +
    `<tr><td class="k">Telp.</td><td>${atau(s.penerima?.telp)}</td><td class="k">No. Polisi</td><td>${atau(s.nopol)}</td></tr>` +
    '</tbody></table>';
  const items =
    '<table class="items"><thead><tr><th class="c" style="width:32px">No</th><th>Nama Barang</th>' +
    '<th class="c" style="width:70px">Jumlah</th><th class="c" style="width:70px">Satuan</th></tr></thead><tbody>' +
    (s.items ?? [])
      .map((it, i) => `<tr><td class="c">${i + 1}</td><td>${e(it.nama)}</td><td class="c">${e(it.jumlah)}</td><td class="c">${atau(it.satuan)}</td></tr>`)
      .join('') +
    '</tbody></table>';
  const sel = (judul: string, siapa: unknown) =>
    `<td><div class="t">${judul}</div><div class="s"></div><div>Nama: ${nama(siapa)}</div></td>`;
  const ttd =
    '<table class="ttd"><tbody><tr>' +
    sel('Penerima', s.penerima?.nama) +
    sel(`Pengirim (${atau(s.nopol)})`, s.driver) +
    sel('Hormat kami', s.oleh) +
    '</tr></tbody></table>';
  return (
    `<!DOCTYPE html><html lang="id"><head><meta charset="utf-8"><title>Surat Jalan ${e(s.nosurat)}</title><style>${gaya}</style></head><body>` +
    kop +
    '<h1>SURAT JALAN</h1>' +
    `<p class="no">No. ${e(s.nosurat)} · Ref. Invoice ${e(s.nota)}</p>` +
    info +
    items +
    ttd +
    '</body></html>'
  );
}
