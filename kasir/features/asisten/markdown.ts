// The assistant's answer text: Markdown read by `marked`'s lexer (GitHub flavour), reduced to the few blocks and
// inline marks the panel and the voice HUD draw. Links are kept only for safe addresses; anything else stays
// readable as text with its address in brackets.
import { Lexer, type Token, type Tokens } from 'marked';

export type NodeInline =
  | { jenis: 'teks'; teks: string }
  | { jenis: 'kode'; teks: string }
  | { jenis: 'tebal'; anak: NodeInline[] }
  | { jenis: 'miring'; anak: NodeInline[] }
  | { jenis: 'coret'; anak: NodeInline[] }
  | { jenis: 'tautan'; href: string; anak: NodeInline[] };

export type Blok =
  | { jenis: 'p'; anak: NodeInline[] }
  | { jenis: 'kode'; teks: string }
  | { jenis: 'h'; tingkat: number; anak: NodeInline[] }
  | { jenis: 'tabel'; kepala: NodeInline[][]; baris: NodeInline[][][] }
  | { jenis: 'daftar'; urut: boolean; butir: NodeInline[][] };

export const MAKS_KOLOM_KISI = 3;

const OPSI = { gfm: true, breaks: false } as const;

/** The address when it is one the page may open: web, mail and phone links, or a path of the app. */
export function tautanAman(alamat: string | null | undefined): string | null {
  const a = (alamat ?? '').trim();
  if (/^(https?:\/\/|mailto:|tel:)/i.test(a)) return a;
  if (/^\/(?![/\\])/.test(a)) return a;
  return null;
}

/** The cells of one table line: without one leading and one trailing "|", split at "|", each trimmed. */
export function selTabel(baris: string): string[] {
  let t = baris.trim();
  if (t.startsWith('|')) t = t.slice(1);
  if (t.endsWith('|')) t = t.slice(0, -1);
  return t.split('|').map((s) => s.trim());
}

function gabungTeks(nodes: NodeInline[]): NodeInline[] {
  const out: NodeInline[] = [];
  for (const n of nodes) {
    const akhir = out[out.length - 1];
    if (n.jenis === 'teks' && akhir?.jenis === 'teks') akhir.teks += n.teks;
    else if (n.jenis !== 'teks' || n.teks !== '') out.push(n);
  }
  return out;
}

function dariToken(tokens: Token[] | undefined): NodeInline[] {
  const out: NodeInline[] = [];
  for (const t of tokens ?? []) {
    switch (t.type) {
      case 'strong':
        out.push({ jenis: 'tebal', anak: dariToken((t as Tokens.Strong).tokens) });
        break;
      case 'em':
        out.push({ jenis: 'miring', anak: dariToken((t as Tokens.Em).tokens) });
        break;
      case 'del':
        out.push({ jenis: 'coret', anak: dariToken((t as Tokens.Del).tokens) });
        break;
      case 'codespan':
        out.push({ jenis: 'kode', teks: (t as Tokens.Codespan).text });
        break;
      case 'br':
        out.push({ jenis: 'teks', teks: '\n' });
        break;
      case 'link': {
        const l = t as Tokens.Link;
        // Bare addresses (autolinks) stay text: only a written [label](address) is a link.
        if (!l.raw.startsWith('[')) {
          out.push({ jenis: 'teks', teks: l.raw });
          break;
        }
        const aman = tautanAman(l.href);
        if (aman) out.push({ jenis: 'tautan', href: aman, anak: dariToken(l.tokens) });
        else out.push({ jenis: 'teks', teks: `${l.text} (${l.href})` });
        break;
      }
      case 'image':
        out.push({ jenis: 'teks', teks: (t as Tokens.Image).text });
        break;
      case 'text': {
        const x = t as Tokens.Text;
        if (x.tokens?.length) out.push(...dariToken(x.tokens));
        else out.push({ jenis: 'teks', teks: x.text });
        break;
      }
      case 'escape':
        out.push({ jenis: 'teks', teks: (t as Tokens.Escape).text });
        break;
      default:
        out.push({ jenis: 'teks', teks: (t as { raw?: string }).raw ?? '' });
    }
  }
  return gabungTeks(out);
}

/** The inline nodes of a text: code, bold, struck, italic and links. */
export function inline(teks: string): NodeInline[] {
  return dariToken(Lexer.lexInline(teks, OPSI));
}

/** Plain text of inline nodes (a link gives its label). */
export function teksPolos(nodes: NodeInline[]): string {
  return nodes.map((n) => (n.jenis === 'teks' || n.jenis === 'kode' ? n.teks : teksPolos(n.anak))).join('');
}

function isiButir(item: Tokens.ListItem): NodeInline[] {
  // An item's own text, its continuation lines joined by "\n"; nested blocks are read as their text.
  return inline(item.text.replace(/\n+$/, ''));
}

/** The blocks of a Markdown text, in order. */
export function belahBlok(teks: string): Blok[] {
  // "•" is how answers often write a bullet; CommonMark does not know it.
  const sumber = (teks ?? '').replace(/\r\n?/g, '\n').replace(/^([ \t]*)•(?=[ \t])/gm, '$1-');
  const out: Blok[] = [];
  const tambah = (t: Token) => {
    switch (t.type) {
      case 'paragraph':
        out.push({ jenis: 'p', anak: dariToken((t as Tokens.Paragraph).tokens) });
        break;
      case 'text':
        out.push({ jenis: 'p', anak: inline((t as Tokens.Text).text) });
        break;
      case 'code':
        out.push({ jenis: 'kode', teks: (t as Tokens.Code).text });
        break;
      case 'heading':
        out.push({ jenis: 'h', tingkat: (t as Tokens.Heading).depth, anak: dariToken((t as Tokens.Heading).tokens) });
        break;
      case 'table': {
        const tb = t as Tokens.Table;
        out.push({ jenis: 'tabel', kepala: tb.header.map((c) => dariToken(c.tokens)), baris: tb.rows.map((r) => r.map((c) => dariToken(c.tokens))) });
        break;
      }
      case 'list': {
        const l = t as Tokens.List;
        const akhir = out[out.length - 1];
        const butir = l.items.map(isiButir);
        // Items of the same kind stay one list, also when only the bullet character changed.
        if (akhir?.jenis === 'daftar' && akhir.urut === l.ordered) akhir.butir.push(...butir);
        else out.push({ jenis: 'daftar', urut: l.ordered, butir });
        break;
      }
      case 'blockquote':
        for (const x of (t as Tokens.Blockquote).tokens) tambah(x);
        break;
      case 'space':
      case 'hr':
        break;
      default: {
        const raw = ((t as { raw?: string }).raw ?? '').trim();
        if (raw) out.push({ jenis: 'p', anak: [{ jenis: 'teks', teks: raw }] });
      }
    }
  };
  for (const t of new Lexer(OPSI).lex(sumber)) tambah(t);
  return out;
}

/** The marker drawn before item i (0-based): numbered lists count from 1 whatever numbers were written. */
export function tandaButir(urut: boolean, i: number): string {
  return urut ? `${i + 1}.` : '•';
}

/** Whether a table is drawn as one card per row (too many columns for a narrow window). */
export function tabelJadiKartu(b: Extract<Blok, { jenis: 'tabel' }>, lebar: boolean): boolean {
  const kolom = Math.max(b.kepala.length, ...b.baris.map((r) => r.length));
  return !lebar && kolom > MAKS_KOLOM_KISI;
}

// The blocks of the last answers read, by their text: the docked panel is not drawn while closed and the sheet
// and the dock are different trees, so every reopening would read the whole conversation's Markdown again.
const TERSIMPAN = new Map<string, Blok[]>();
export const MAKS_TERSIMPAN = 400;

/** `belahBlok`, read once per text; the blocks are shared, so nobody may change them. */
export function belahBlokTersimpan(teks: string): Blok[] {
  const ada = TERSIMPAN.get(teks);
  if (ada) {
    // Most recently used last, so the oldest leaves first.
    TERSIMPAN.delete(teks);
    TERSIMPAN.set(teks, ada);
    return ada;
  }
  const blok = belahBlok(teks);
  TERSIMPAN.set(teks, blok);
  if (TERSIMPAN.size > MAKS_TERSIMPAN) TERSIMPAN.delete(TERSIMPAN.keys().next().value!);
  return blok;
}
