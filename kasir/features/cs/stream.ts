// The inbox's event stream: a streamed fetch (EventSource cannot carry the bearer header), parsed as
// server-sent events, reconnected with back-off, and aborted when 80 s pass without a byte.
import { jedaSambungUlangMs, PenguraiSse } from './inbox';

export const BATAS_DIAM_MS = 80_000;

export interface OpsiStream {
  url: string;
  headers: () => Record<string, string>;
  onEvent: (e: { conversationId: string }) => void;
  onTerbuka: (terbuka: boolean) => void;
  fetch?: typeof fetch;
}

/** One stream connection with its reconnections, until `berhenti`. */
export class SambunganCs {
  private pengendali: AbortController | null = null;
  private timerUlang: ReturnType<typeof setTimeout> | null = null;
  private timerDiam: ReturnType<typeof setTimeout> | null = null;
  private percobaan = 0;
  private selesai = false;

  constructor(private readonly o: OpsiStream) {}

  mulai(): void {
    this.selesai = false;
    void this.sambung();
  }

  berhenti(): void {
    this.selesai = true;
    if (this.timerUlang) clearTimeout(this.timerUlang);
    this.timerUlang = null;
    this.bersihkanDiam();
    this.pengendali?.abort();
    this.pengendali = null;
    this.o.onTerbuka(false);
  }

  private bersihkanDiam() {
    if (this.timerDiam) clearTimeout(this.timerDiam);
    this.timerDiam = null;
  }

  private pasangDiam(c: AbortController) {
    this.bersihkanDiam();
    this.timerDiam = setTimeout(() => c.abort(), BATAS_DIAM_MS);
  }

  private async sambung(): Promise<void> {
    const c = new AbortController();
    this.pengendali = c;
    let terbuka = false;
    try {
      const res = await (this.o.fetch ?? fetch)(this.o.url, { headers: this.o.headers(), signal: c.signal });
      if (res.status === 401 || res.status === 403) {
        // Stopped for good: only regaining focus starts it again.
        this.selesai = true;
        return;
      }
      if (!res.ok || !res.body) throw new Error(`stream ${res.status}`);
      terbuka = true;
      this.o.onTerbuka(true);
      this.pasangDiam(c);
      const pembaca = res.body.getReader();
      const dekoder = new TextDecoder('utf-8');
      const pengurai = new PenguraiSse();
      for (;;) {
        const { value, done } = await pembaca.read();
        if (done) break;
        this.pasangDiam(c);
        for (const ev of pengurai.dorong(dekoder.decode(value, { stream: true }))) {
          try {
            const d = JSON.parse(ev.data) as { conversationId?: unknown };
            if (d && typeof d.conversationId === 'string') this.o.onEvent({ conversationId: d.conversationId });
          } catch {
            // Unreadable data is skipped.
          }
        }
      }
    } catch {
      // Ended, failed or aborted: handled below.
    } finally {
      this.bersihkanDiam();
      if (this.pengendali === c) this.pengendali = null;
      if (terbuka) this.o.onTerbuka(false);
    }
    if (this.selesai) return;
    this.percobaan = terbuka ? 0 : this.percobaan + 1;
    this.timerUlang = setTimeout(() => {
      this.timerUlang = null;
      if (!this.selesai) void this.sambung();
    }, jedaSambungUlangMs(this.percobaan));
  }
}
