// The UI kit's behaviour in the real shell's web view (WebKitGTK), where slow frames keep a closed sheet in the
// page longest: driven through the kit gallery route.
import { expect } from '@playwright/test';
import { test } from '../lib/shell';

test('a closing sheet hands the focus back to its opener only while nothing else has taken it', async ({ launch }) => {
  const s = await launch();
  await s.until(() => s.window('main'), (w) => !!w && w.visible && /^http:\/\/127\.0\.0\.1:\d+\//.test(w.url), 'main window on the server pages');
  await s.waitFor((e) => e.kind === 'page-loaded' && e.label === 'main', 'main page loaded');
  await s.evaluate('main', `localStorage.setItem('kovra_uji', '1'); location.assign('/kasir/__kit?bagian=dasar'); return null;`);
  await s.until(
    () => s.evaluate('main', `return !!document.querySelector('[data-testid="buka-sheet"]');`).catch(() => false),
    (v) => v === true,
    'kit gallery',
  );
  const kasus = [
    { sela: 'nothing', fokus: 'buka-sheet' },
    { sela: 'blur', fokus: 'buka-sheet' },
    { sela: 'focus', fokus: 'toast-sukses' },
  ] as const;
  for (const k of kasus) {
    await s.evaluate('main', `const t = document.querySelector('[data-testid="buka-sheet"]'); t.focus(); t.click(); return null;`);
    await s.until(
      () => s.evaluate('main', `return !!document.activeElement?.closest('[aria-modal]');`),
      (v) => v === true,
      `focus in the sheet (${k.sela})`,
    );
    // Closed by Escape; in the same task, before the sheet leaves the page, the focus moves on (or not).
    const masihAda = await s.evaluate(
      'main',
      `document.dispatchEvent(new KeyboardEvent('keyup', { key: 'Escape', bubbles: true }));
       await new Promise((r) => setTimeout(r, 0));
       const masih = !!document.querySelector('[aria-modal]');
       if (${JSON.stringify(k.sela)} === 'blur') document.activeElement?.blur();
       if (${JSON.stringify(k.sela)} === 'focus') document.querySelector('[data-testid="toast-sukses"]').focus();
       return masih;`,
    );
    expect(masihAda, 'the sheet was still in the page when the focus moved').toBe(true);
    await s.until(() => s.evaluate('main', `return !document.querySelector('[aria-modal]');`), (v) => v === true, `sheet gone (${k.sela})`);
    await new Promise((r) => setTimeout(r, 200));
    expect(await s.evaluate('main', `return document.activeElement?.getAttribute('data-testid') ?? document.activeElement?.tagName;`), k.sela).toBe(k.fokus);
  }
});
