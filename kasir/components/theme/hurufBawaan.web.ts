// The body face as the default of every text and text input, below any style they are given: the web renderer
// keeps its defaults in one rule per element kind (".css-text-…", ".css-textinput-…"), so only those rules get
// the family; a text's own font style is a later, more specific rule and still wins.
import { FONTS } from './teks';

const POLA = /^\.css-(text|textinput)-[a-z0-9]+$/i;

export function applyDefaultBodyFont(): void {
  const doc = (globalThis as { document?: Document }).document;
  if (!doc) return;
  for (const sheet of Array.from(doc.styleSheets)) {
    let rules: CSSRuleList;
    try {
      rules = sheet.cssRules;
    } catch {
      continue;
    }
    for (const r of Array.from(rules)) {
      const s = r as CSSStyleRule;
      if (typeof s.selectorText === 'string' && s.selectorText.split(',').some((x) => POLA.test(x.trim()))) {
        s.style.fontFamily = `${FONTS.body}, system-ui, sans-serif`;
      }
    }
  }
}

/** Resolves once the named faces are loaded; rejects when one fails to load (the boot gate then stays shut). */
export async function tungguWajahHuruf(nama: readonly string[]): Promise<void> {
  const fonts = (globalThis as { document?: { fonts?: { load?: (f: string) => Promise<unknown[]> } } }).document?.fonts;
  if (!fonts?.load) return;
  await Promise.all(nama.map((n) => fonts.load!(`16px "${n}"`)));
}
