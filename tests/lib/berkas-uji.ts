// Real files for export tests: an XLSX workbook written by exceljs, and the readers the tests read
// downloads back with (exceljs, csv-parse, pdftotext).
import { execFileSync } from 'node:child_process';
import ExcelJS from 'exceljs';
import { parse } from 'csv-parse/sync';

export const CSV_UJI = 'Nota;Kasir;Total\r\nT-001;SITI;15000\r\nT-002;Kopi ☕ & "Roti";5000\r\n';

export async function xlsxUji(): Promise<Buffer> {
  const wb = new ExcelJS.Workbook();
  const ws = wb.addWorksheet('Penjualan');
  ws.addRow(['Barang', 'Terjual', 'Omzet']);
  ws.addRow(['Kopi Susu Gula Aren', 12, 216000]);
  ws.addRow(['Roti Bakar <Keju> & Co', 3, 60000]);
  ws.getCell('C4').value = { formula: 'SUM(C2:C3)', result: 276000 };
  return Buffer.from(await wb.xlsx.writeBuffer());
}

export async function bacaXlsx(bytes: Buffer): Promise<unknown[][]> {
  const wb = new ExcelJS.Workbook();
  await wb.xlsx.load(bytes as never);
  const ws = wb.getWorksheet('Penjualan')!;
  const rows: unknown[][] = [];
  ws.eachRow((r) => rows.push((r.values as unknown[]).slice(1).map((v) => (v && typeof v === 'object' && 'result' in (v as object) ? (v as { result: unknown }).result : v))));
  return rows;
}

export function bacaCsv(bytes: Buffer): string[][] {
  return parse(bytes, { delimiter: ';', relax_quotes: true });
}

export function teksPdf(path: string): string {
  return execFileSync('pdftotext', ['-layout', path, '-']).toString();
}
