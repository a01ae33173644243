// Adds up the suites' own reports into the one closing line; a suite that was expected but left no
// report counts as one failure, so a crashed runner can never look green.
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';

const dir = process.argv[2];
let passed = 0;
let failed = 0;
let skipped = 0;
const lines = [];

function ctest() {
  const file = join(dir, 'ctest.xml');
  if (!existsSync(file)) return lines.push('ctest: no report'), failed++;
  const xml = readFileSync(file, 'utf8');
  const cases = [...xml.matchAll(/<testcase\b[^>]*\bstatus="(\w+)"/g)].map((m) => m[1]);
  const p = cases.filter((s) => s === 'run').length;
  const s = cases.filter((s) => s === 'notrun' || s === 'disabled').length;
  const f = cases.length - p - s;
  passed += p; failed += f; skipped += s;
  lines.push(`ctest: ${p} passed, ${f} failed, ${s} skipped`);
}

function vitest() {
  if (!existsSync(join(dir, '..', '..', 'kasir', 'package.json'))) return;
  const file = join(dir, 'vitest.json');
  if (!existsSync(file)) return lines.push('vitest: no report'), failed++;
  const r = JSON.parse(readFileSync(file, 'utf8'));
  const f = r.numFailedTests + (r.success === false && r.numFailedTests === 0 ? 1 : 0);
  passed += r.numPassedTests; failed += f; skipped += r.numPendingTests + r.numTodoTests;
  lines.push(`vitest: ${r.numPassedTests} passed, ${f} failed`);
}

function playwright() {
  if (!existsSync(join(dir, '..', '..', 'tests', 'package.json'))) return;
  const file = join(dir, 'playwright.json');
  if (!existsSync(file)) return lines.push('playwright: no report'), failed++;
  const r = JSON.parse(readFileSync(file, 'utf8'));
  const st = r.stats ?? {};
  const p = (st.expected ?? 0) + (st.flaky ?? 0);
  const f = (st.unexpected ?? 0) + ((r.errors ?? []).length > 0 && !st.unexpected ? 1 : 0);
  passed += p; failed += f; skipped += st.skipped ?? 0;
  lines.push(`playwright: ${p} passed, ${f} failed, ${st.skipped ?? 0} skipped`);
}

ctest();
vitest();
playwright();
for (const l of lines) console.log(l);
console.log(`${passed} passed, ${failed} failed` + (skipped ? `, ${skipped} skipped` : ''));
process.exit(failed > 0 ? 1 : 0);
