// Key combinations: "mod+shift+k" style texts, matched against key presses and shown to users.

export interface TombolDitekan {
  key: string;
  ctrlKey?: boolean;
  metaKey?: boolean;
  altKey?: boolean;
  shiftKey?: boolean;
}

function namaPlatform(): string {
  const n = (globalThis as { navigator?: { platform?: string; userAgentData?: { platform?: string } } }).navigator;
  return (n?.userAgentData?.platform || n?.platform || '').toLowerCase();
}

/** Apple keyboards: Command stands for Ctrl. */
export function platformApple(platform = namaPlatform()): boolean {
  return platform.toLowerCase().includes('mac');
}

function urai(kombinasi: string) {
  const bagian = kombinasi.toLowerCase().split('+');
  // "mod++" would be a plus key; the texts of this system never use it, but keep it readable.
  let key = bagian.pop() ?? '';
  if (key === '' && bagian.length) key = '+';
  const mod = new Set(bagian);
  return { mod: mod.has('mod'), alt: mod.has('alt'), shift: mod.has('shift'), key };
}

/** A single character that is neither a letter nor a digit: its Shift state is whatever produced it. */
function tandaBaca(k: string): boolean {
  return [...k].length === 1 && !/[\p{L}\p{N}]/u.test(k);
}

export function cocokPintasan(e: TombolDitekan, kombinasi: string, apple = platformApple()): boolean {
  const k = urai(kombinasi);
  const mod = apple ? Boolean(e.metaKey) : Boolean(e.ctrlKey);
  if (mod !== k.mod) return false;
  if (Boolean(e.altKey) !== k.alt) return false;
  const key = (e.key ?? '').toLowerCase();
  if (!tandaBaca(k.key) && Boolean(e.shiftKey) !== k.shift) return false;
  if (k.key === 'esc') return key === 'esc' || key === 'escape';
  return key === k.key;
}

export function labelPintasan(kombinasi: string, apple = platformApple()): string {
  const k = kombinasi.split('+');
  let akhir = k.pop() ?? '';
  if (akhir === '' && k.length) akhir = '+';
  const teks = [...k, akhir].map((b) => {
    const x = b.toLowerCase();
    if (x === 'mod') return apple ? '⌘' : 'Ctrl';
    if (x === 'shift') return apple ? '⇧' : 'Shift';
    if (x === 'enter') return 'Enter';
    if (x === 'esc' || x === 'escape') return 'Esc';
    if ([...b].length === 1) return b.toUpperCase();
    return b;
  });
  return teks.join(apple ? '' : '+');
}

/** The help list's key texts on Apple keyboards: "Ctrl+" becomes "⌘" except before "Spasi". */
export function labelTombolDaftar(teks: string, apple: boolean): string {
  return apple ? teks.replace(/Ctrl\+(?!Spasi)/g, '⌘') : teks;
}

const BUKAN_TEKS = new Set(['checkbox', 'radio', 'button', 'submit', 'reset', 'range', 'color', 'file', 'image', 'hidden']);

function elemenIsian(el: Element | null): boolean {
  if (!el) return false;
  const t = el.tagName;
  if (t === 'TEXTAREA') return true;
  if (t === 'INPUT') return !BUKAN_TEKS.has(((el as HTMLInputElement).type || 'text').toLowerCase());
  return (el as HTMLElement).isContentEditable === true;
}

function elemenTombol(el: Element | null): boolean {
  if (!el) return false;
  if (el.tagName === 'BUTTON' || el.tagName === 'A') return true;
  const r = el.getAttribute?.('role');
  return r === 'button' || r === 'link';
}

/**
 * Whether typing wins over the shortcut: a combination with mod or alt never yields; otherwise a single
 * character yields in a text field (so "?" types), and with `bukanSaatMengetik` every key yields in a field and
 * Enter and Space yield on a button or link (the control handles them).
 */
export function ditahanSaatMengetik(kombinasi: string, sasaran: Element | null, bukanSaatMengetik = false): boolean {
  const k = urai(kombinasi);
  if (k.mod || k.alt) return false;
  if (elemenIsian(sasaran)) return bukanSaatMengetik || [...k.key].length === 1;
  if (bukanSaatMengetik && elemenTombol(sasaran)) return k.key === 'enter' || k.key === ' ';
  return false;
}
