// The HTML receipt in the real shell: "Bagikan PDF" opens the toolkit's print dialog for the receipt's own
// frame, and choosing the file printer there writes a PDF of the receipt, not of the cashier page.
import { expect } from '@playwright/test';
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { test, type Shell } from '../lib/shell';

async function bukaHarness(shell: Shell) {
  await shell.waitFor((e) => e.kind === 'page-loaded' && e.label === 'main', 'main page');
  await shell.evaluate('main', "localStorage.setItem('kovra_uji', '1'); location.href = '/kasir/__uji-cetak'; return true");
  await shell.until(
    () => shell.evaluate('main', "return !!document.querySelector('[data-testid=\"uji-siap\"]')").catch(() => false),
    (v) => v === true,
    'printing harness',
  );
}

const klik = (label: string) =>
  `setTimeout(() => document.querySelector('[aria-label="${label}"]').click(), 50); return true`;

test('"Bagikan PDF" opens the print dialog; the file printer writes the receipt as PDF; cancel closes it', async ({ launch }) => {
  const shell = await launch();
  await bukaHarness(shell);

  let since = (await shell.journal()).at(-1)!.seq;
  await shell.evaluate('main', klik('Bagikan PDF'));
  await shell.waitFor((e) => e.seq > since && e.kind === 'print-dialog' && e.window === 'main', 'print dialog');
  const dialog = await shell.until(() => shell.control('print-dialog', { op: 'list' }), (v) => v.length === 1, 'dialog listed');
  expect(dialog[0].title).toBeTruthy();

  const pdf = join(shell.dir.root, 'struk.pdf');
  await shell.until(() => shell.control('print-dialog', { op: 'pdf', path: pdf }), (v) => v.printed === true, 'file printer chosen');
  const done = await shell.waitFor((e) => e.seq > since && e.kind === 'print-done', 'print job done');
  expect(done).toMatchObject({ window: 'main', ok: true });
  await shell.until(async () => existsSync(pdf) && readFileSync(pdf).length > 0, (v) => v, 'PDF written');
  expect(readFileSync(pdf).subarray(0, 5).toString()).toBe('%PDF-');
  const teks = execFileSync('pdftotext', ['-layout', pdf, '-']).toString();
  expect(teks).toContain('WARUNG SARI & PUTRA');
  expect(teks).toContain('T261200042');
  expect(teks).toMatch(/Grand Total\s+82\.000/);
  expect(teks).toMatch(/Metode\s+QRIS/);
  // The receipt's own frame was printed, not the page around it.
  expect(teks).not.toContain('Bagikan Gambar');
  expect(await shell.until(() => shell.evaluate('main', "return document.querySelector('[data-testid=\"uji-hasil\"]').textContent"),
    (v) => v !== '', 'share answer')).toBe('{"ok":true}');
  expect(await shell.control('print-dialog', { op: 'list' })).toEqual([]);

  since = (await shell.journal()).at(-1)!.seq;
  await shell.evaluate('main', "document.querySelector('[data-testid=\"uji-hasil\"]').textContent = ''; return true");
  await shell.evaluate('main', klik('Bagikan PDF'));
  await shell.waitFor((e) => e.seq > since && e.kind === 'print-dialog', 'second print dialog');
  await shell.until(() => shell.control('print-dialog', { op: 'list' }), (v) => v.length === 1, 'dialog listed');
  await shell.control('print-dialog', { op: 'cancel' });
  expect(await shell.until(() => shell.control('print-dialog', { op: 'list' }), (v) => v.length === 0, 'dialog closed')).toEqual([]);
  // The frame goes once the dialog has closed; the page keeps working.
  await shell.until(() => shell.evaluate('main', "return document.querySelectorAll('iframe[data-kovra-cetak]').length"), (n) => n === 0, 'frame removed');
  expect((await shell.journal(since)).filter((e) => e.kind === 'print-done')).toEqual([]);
});
