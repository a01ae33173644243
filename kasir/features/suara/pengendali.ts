// The voice controller: listens, matches what was heard against the screens, the screen's actions and the
// screen map, runs it (asking first before anything that saves, sends or deletes), and logs each utterance.
// It knows the page only through its dependencies, so tests drive it with a fake recogniser and screen.
import {
  cocokkanPerintah,
  diawaliVerbaEksplisit,
  jamNyata,
  keAngka,
  labelTindakan,
  langkahCadangan,
  LAYAR_BERPRODUK,
  mengubahSusunan,
  opsiASR,
  pecahRangkaian,
  petunjukDariPeta,
  rencanaKeUcapan,
  ringkasPetaUntukAi,
  susunTeksDikte,
  tambahFinal,
  tungguTenang,
  galatIzin,
  type AksiLayar,
  type ElemenSuara,
  type HasilCocok,
  type Jam,
  type KandidatLayar,
  type OpsiASR,
  type Rencana,
} from '@/lib/suara';
import type { TargetDikteSuara } from '@/lib/suara/store';
import { PESAN_TERCATAT } from '@/features/asisten/logika';
import { ringkasHasil, type AntreanUcapan, type EntriSuara } from './antrean';
import type { AcaraAsr, NamaAcara } from './asrDesktop';
import {
  PESAN_ANGKA_GAGAL,
  PESAN_BELUM_PAHAM,
  PESAN_DIKTE_GAGAL,
  PESAN_ELEMEN_HILANG,
  PESAN_IZIN_MIK,
  PESAN_RENCANA_RUSAK,
  PESAN_TAK_TERDENGAR,
  PESAN_TANYA_OFFLINE,
  TEKS_MEMPROSES,
  langsungTanya,
  tujuanJawaban,
  tutupOtomatis,
  type Balasan,
  type KeadaanSuara,
} from './hasil';

export interface PengenalSuara {
  requestPermissionsAsync: () => Promise<{ granted: boolean }>;
  start: (o: OpsiASR) => void;
  stop: () => void;
  abort: () => void;
  on: <K extends NamaAcara>(nama: K, f: (e: AcaraAsr[K]) => void) => () => void;
}

export interface PotretPengendali {
  layar: { id: string; nama: string } | null;
  elemen: ElemenSuara[];
  keadaan: Record<string, unknown>;
}

export interface PesanAsistenSuara {
  id: string;
  role: 'user' | 'assistant';
  content: string;
  usulan?: unknown;
  rencana?: Rencana;
}

export interface DepsPengendali {
  asr: PengenalSuara;
  potret: () => PotretPengendali;
  versiPeta: () => number;
  kandidat: () => KandidatLayar[];
  aksiLayar: (layar: string | null) => readonly AksiLayar[];
  target: () => TargetDikteSuara | null;
  setMendikte: (v: boolean) => void;
  buka: (route: string) => void;
  bisaKembali: () => boolean;
  kembali: () => void;
  online: () => boolean;
  /** Field sales mode or a screen before a store is chosen: no question goes to the assistant. */
  tanpaAsisten: () => boolean;
  asisten: {
    terbuka: () => boolean;
    tutup: () => void;
    buka: () => void;
    pesan: () => readonly PesanAsistenSuara[];
    kirim: (teks: string, opsi?: { peta: unknown }) => Promise<void>;
    buangRencana: (id: string) => void;
    buangUsulan: (id: string) => void;
    pilihUsulan: (id: string, nilai: string) => void;
    konfirmasiUsulan: (id: string, opsi: { kanal: string; transkrip: string }) => Promise<void>;
    tungguJawaban: (id: string) => void;
  };
  antrean: AntreanUcapan;
  versiApp?: string;
  hentikanBaca: () => void;
  jam?: Jam;
  pasangWaktu?: (f: () => void, ms: number) => unknown;
  hapusWaktu?: (h: unknown) => void;
}

interface Tertunda {
  label: string;
  jalankan: () => void;
  elemenId?: string;
  aksi?: { layar: string | null; kunci: string };
}

type Jalan = { jenis: 'konfirmasi'; label: string; nada: 'bahaya' | 'tulis' | 'aman' } | { jenis: 'info'; judul: string; teks: string };

export class PengendaliSuara {
  keadaan: KeadaanSuara = { fase: 'diam' };
  private generasi = 0;
  private tertunda: Tertunda | null = null;
  private konfirmasiTampil = false;
  private mode: 'perintah' | 'kolom' = 'perintah';
  private target: TargetDikteSuara | null = null;
  private awal = '';
  private final = '';
  private nPetunjuk = 0;
  private idLog: string | null = null;
  private berhenti = false;
  private menyimpanUsulan = false;
  private mendengar = false;
  private produk = new Map<string, { label: string; jalankan: () => void }>();
  private pendengar = new Set<(k: KeadaanSuara) => void>();
  private lepasAcara: Array<() => void> = [];
  private waktuTutup: unknown = null;
  private jam: Jam;

  constructor(private d: DepsPengendali) {
    this.jam = d.jam ?? jamNyata;
    this.lepasAcara = [
      d.asr.on('result', (e) => this.padaHasil(e)),
      d.asr.on('error', (e) => this.padaGalat(e)),
      d.asr.on('end', () => this.padaAkhir()),
    ];
  }

  dengar(f: (k: KeadaanSuara) => void): () => void {
    this.pendengar.add(f);
    return () => void this.pendengar.delete(f);
  }

  get sedangMendengar(): boolean {
    return this.mendengar;
  }

  /** The controller goes away: the recogniser is aborted and nothing comes back. */
  hancurkan() {
    this.generasi++;
    for (const f of this.lepasAcara) f();
    this.lepasAcara = [];
    if (this.mendengar) this.d.asr.abort();
    this.mendengar = false;
    this.batalTutup();
  }

  private set(k: KeadaanSuara) {
    this.keadaan = k;
    this.batalTutup();
    const ms = tutupOtomatis(k);
    if (ms !== null) {
      const pasang = this.d.pasangWaktu ?? ((f, t) => setTimeout(f, t));
      this.waktuTutup = pasang(() => {
        if (this.keadaan === k) this.reset();
      }, ms);
    }
    for (const f of [...this.pendengar]) f(k);
  }

  private batalTutup() {
    if (this.waktuTutup === null) return;
    (this.d.hapusWaktu ?? ((h) => clearTimeout(h as ReturnType<typeof setTimeout>)))(this.waktuTutup);
    this.waktuTutup = null;
  }

  private hasil(balasan: Balasan, ucapan = this.ucapanKini()) {
    if (balasan.jenis === 'konfirmasi') this.konfirmasiTampil = true;
    this.set({ fase: 'hasil', ucapan, balasan });
  }

  private ucapanKini(): string {
    return this.keadaan.fase === 'diam' ? '' : this.keadaan.ucapan;
  }

  reset() {
    this.generasi++;
    this.tertunda = null;
    this.set({ fase: 'diam' });
    this.d.hentikanBaca();
  }

  private akhiriDengar() {
    this.mendengar = false;
    this.d.setMendikte(false);
  }

  // ---- start ----

  /** The trigger: starts listening, or ends it (the recording is then transcribed). */
  async mulai() {
    if (this.d.asisten.terbuka()) this.d.asisten.tutup();
    if (this.mendengar) {
      if (this.berhenti) return;
      this.berhenti = true;
      if (this.keadaan.fase === 'dengar') this.set({ ...this.keadaan, ucapan: TEKS_MEMPROSES });
      this.d.asr.stop();
      return;
    }
    const target = this.d.target();
    const g = ++this.generasi;
    const izin = await this.d.asr.requestPermissionsAsync();
    if (g !== this.generasi) return;
    if (!izin.granted) return this.hasil({ jenis: 'galat', teks: PESAN_IZIN_MIK }, '');
    this.generasi++;
    this.tertunda = null;
    this.konfirmasiTampil = false;
    this.idLog = null;
    this.berhenti = false;
    this.target = target;
    this.mode = target ? 'kolom' : 'perintah';
    this.awal = target?.jenis === 'teks' ? target.baca() : '';
    this.final = '';
    this.mendengar = true;
    this.d.setMendikte(true);
    this.set({ fase: 'dengar', ucapan: '', tujuan: target?.label ?? null });
    const petunjuk = this.mode === 'perintah' ? petunjukDariPeta(this.d.potret(), this.d.kandidat().map((k) => k.label)) : [];
    this.nPetunjuk = petunjuk.length;
    this.d.asr.start(opsiASR({ petunjuk }));
  }

  // ---- recogniser events ----

  private tulisKolom(teks: string) {
    if (this.target?.jenis === 'teks') this.target.tulis(teks);
  }

  private padaHasil(e: AcaraAsr['result']) {
    if (!this.mendengar) return;
    const teks = e.results[0]?.transcript ?? '';
    if (!e.isFinal) {
      if (this.mode === 'kolom') {
        if (diawaliVerbaEksplisit(`${this.final}${teks}`.trim())) this.tulisKolom(this.awal);
        else this.tulisKolom(susunTeksDikte({ awal: this.awal, final: this.final, sementara: teks }));
      }
      if (this.keadaan.fase === 'dengar' && !this.berhenti) this.set({ ...this.keadaan, ucapan: teks });
      return;
    }
    this.final = tambahFinal(this.final, teks);
    if (this.mode === 'kolom') {
      if (diawaliVerbaEksplisit(this.final.trim())) {
        this.tulisKolom(this.awal);
        this.mode = 'perintah';
      } else {
        this.tulisKolom(susunTeksDikte({ awal: this.awal, final: this.final, sementara: '' }));
      }
    }
    this.akhiriDengar();
    void this.proses(this.final.trim());
  }

  private padaGalat(e: AcaraAsr['error']) {
    if (!this.mendengar) return;
    this.akhiriDengar();
    if (e.error === 'aborted') return this.reset();
    const teks =
      e.error === 'service-unavailable' && e.message
        ? e.message
        : galatIzin(e.error)
          ? PESAN_IZIN_MIK
          : e.error === 'no-speech'
            ? PESAN_TAK_TERDENGAR
            : PESAN_DIKTE_GAGAL;
    this.hasil({ jenis: 'galat', teks }, this.berhenti ? '' : this.ucapanKini());
  }

  private padaAkhir() {
    if (!this.mendengar) return;
    this.akhiriDengar();
    if (this.keadaan.fase !== 'dengar') return;
    if (this.mode === 'perintah') this.hasil({ jenis: 'galat', teks: PESAN_TAK_TERDENGAR }, '');
    else this.reset();
  }

  // ---- processing ----

  private cocok(teks: string): HasilCocok {
    const p = this.d.potret();
    return cocokkanPerintah(teks, {
      layar: this.d.kandidat(),
      aksi: this.d.aksiLayar(p.layar?.nama ?? null),
      elemen: p.elemen,
      keadaan: p.keadaan,
    });
  }

  private cadanganBerlaku(langkah: string): boolean {
    if (!langkahCadangan(langkah)) return false;
    const p = this.d.potret();
    return LAYAR_BERPRODUK.includes(p.layar?.nama ?? '') && p.elemen.some((e) => e.peran === 'cari');
  }

  private catat(f: Partial<Omit<EntriSuara, 'id' | 'diucapkanAt'>>) {
    if (this.idLog) this.d.antrean.perbarui(this.idLog, f);
  }

  async proses(teks: string) {
    if (this.mode === 'kolom' && this.target) {
      if (this.target.jenis === 'angka') {
        const n = keAngka(teks);
        if (n === null) return this.hasil({ jenis: 'galat', teks: PESAN_ANGKA_GAGAL }, teks);
        this.target.tulis(String(n));
      }
      return this.reset();
    }
    const langkah = pecahRangkaian(teks);
    if (!teks.trim() || !langkah.length) return this.hasil({ jenis: 'galat', teks: PESAN_TAK_TERDENGAR }, '');
    this.idLog = this.d.antrean.catat({
      transkrip: teks,
      hasil: 'tidak-dikenal',
      langkah: Math.max(1, langkah.length),
      petunjuk: this.nPetunjuk,
      ...(this.d.potret().layar ? { layar: this.d.potret().layar!.nama } : {}),
      ...(this.d.versiApp ? { versiApp: this.d.versiApp } : {}),
    });
    if (langkah.length <= 1) {
      const h = this.cocok(langkah[0]);
      if (h.jenis !== 'tidak-dikenal' || h.saranProduk?.length || !this.cadanganBerlaku(langkah[0])) return this.tunggal(h, teks);
    }
    await this.rangkaian(langkah, false, teks);
  }

  private tunggal(h: HasilCocok, teks: string) {
    const ucapan = h.jenis === 'tidak-dikenal' ? h.transkrip : teks;
    this.catat(ringkasHasil(h));
    if (h.jenis !== 'tidak-dikenal') {
      const r = this.jalankan(h);
      return this.hasil(r.jenis === 'konfirmasi' ? { jenis: 'konfirmasi', label: r.label, nada: r.nada } : r, ucapan);
    }
    if (h.saranProduk?.length) return this.pilihanProduk(h.saranProduk, ucapan);
    if (h.saran.length) return this.hasil({ jenis: 'saran', pilihan: h.saran }, ucapan);
    if (!this.d.online()) return this.hasil({ jenis: 'galat', teks: PESAN_TANYA_OFFLINE }, ucapan);
    if (this.d.tanpaAsisten()) return this.hasil({ jenis: 'galat', teks: PESAN_BELUM_PAHAM }, ucapan);
    if (langsungTanya(ucapan)) return void this.tanya(ucapan);
    this.hasil({ jenis: 'tawar-tanya' }, ucapan);
  }

  private jalankan(h: Exclude<HasilCocok, { jenis: 'tidak-dikenal' }>): Jalan {
    switch (h.jenis) {
      case 'kembali':
        if (this.d.bisaKembali()) this.d.kembali();
        return { jenis: 'info', judul: 'Kembali', teks: 'Satu layar ke belakang' };
      case 'navigasi':
        this.d.buka(h.layar.route);
        return { jenis: 'info', judul: 'Membuka', teks: h.layar.label };
      case 'aksi': {
        const a = h.aksi;
        const n = h.angka;
        if (a.merusak) {
          this.tertunda = { label: a.label, jalankan: () => a.jalankan(n), aksi: { layar: this.d.potret().layar?.nama ?? null, kunci: a.kunci } };
          return { jenis: 'konfirmasi', label: a.label, nada: 'bahaya' };
        }
        a.jalankan(n);
        return { jenis: 'info', judul: 'Selesai', teks: a.label };
      }
      case 'elemen': {
        const label = labelTindakan(h);
        const el = h.elemen;
        const arg = h.arg;
        if (el.kelas !== 'aman') {
          this.tertunda = { label, jalankan: () => el.jalankan(arg), elemenId: el.id };
          return { jenis: 'konfirmasi', label, nada: el.kelas };
        }
        el.jalankan(arg);
        return { jenis: 'info', judul: 'Selesai', teks: label };
      }
    }
  }

  private pilihanProduk(saran: NonNullable<Extract<HasilCocok, { jenis: 'tidak-dikenal' }>['saranProduk']>, ucapan: string) {
    this.produk.clear();
    for (const s of saran) this.produk.set(s.elemen.id, { label: labelTindakan(s), jalankan: () => s.elemen.jalankan(s.arg) });
    this.hasil({ jenis: 'pilih-produk', pilihan: [...this.produk].map(([id, p]) => ({ id, label: p.label })) }, ucapan);
  }

  private async rangkaian(langkah: string[], dariRencana: boolean, ucapan: string) {
    const g = ++this.generasi;
    this.set({ fase: 'pikir', ucapan, lokal: true });
    const selesai: string[] = [];
    let berubah = true;
    let versi = this.d.versiPeta();
    for (let i = 0; i < langkah.length; i++) {
      const step = langkah[i];
      if (i > 0) {
        await tungguTenang(() => this.d.versiPeta(), this.jam, { wajibBerubah: berubah, sejakVersi: versi });
        if (g !== this.generasi) return;
      }
      let h = this.cocok(step);
      if (h.jenis === 'tidak-dikenal' && this.cadanganBerlaku(step)) {
        const c = this.cocok(langkahCadangan(step)!);
        if (c.jenis === 'elemen' && c.elemen.kelas === 'aman') {
          const v0 = this.d.versiPeta();
          c.elemen.jalankan(c.arg);
          selesai.push(labelTindakan(c));
          await tungguTenang(() => this.d.versiPeta(), this.jam, { wajibBerubah: true, sejakVersi: v0 });
          if (g !== this.generasi) return;
          h = this.cocok(step);
        }
      }
      if (h.jenis === 'tidak-dikenal') {
        if (h.saranProduk?.length) return this.pilihanProduk(h.saranProduk, ucapan);
        if (langkah.length === 1 && !dariRencana) return this.tunggal(h, ucapan);
        const n = i + 1;
        if (!dariRencana) this.catat({ hasil: 'berhenti', target: `langkah ${n}: ${step}` });
        const sudah = selesai.length ? ` Sudah: ${selesai.join(' → ')}.` : '';
        return this.hasil({ jenis: 'galat', teks: `Berhenti di langkah ${n} (“${step}”) — belum paham.${sudah}` }, ucapan);
      }
      versi = this.d.versiPeta();
      const r = this.jalankan(h);
      if (r.jenis === 'konfirmasi') {
        if (!dariRencana) this.catat(langkah.length === 1 ? ringkasHasil(h) : { hasil: 'rangkaian', target: r.label });
        const sisa = langkah.length - i - 1;
        const label = sisa > 0 ? `${r.label} (${sisa} langkah sesudahnya tidak dijalankan)` : r.label;
        return this.hasil({ jenis: 'konfirmasi', label, nada: r.nada }, ucapan);
      }
      selesai.push(r.teks);
      berubah = mengubahSusunan(h);
    }
    const teks = selesai.join(' → ');
    if (!dariRencana) this.catat({ hasil: 'rangkaian', target: teks });
    this.hasil({ jenis: 'info', judul: 'Selesai', teks }, ucapan);
  }

  // ---- the assistant ----

  async tanya(teks: string) {
    if (this.idLog) this.d.antrean.tandai(this.idLog, 'tanya');
    const pesan = this.d.asisten.pesan();
    this.d.asisten.tungguJawaban(pesan[pesan.length - 1]?.id ?? '');
    const ringkas = ringkasPetaUntukAi(this.d.potret(), this.d.kandidat().map((k) => k.label));
    const g = ++this.generasi;
    this.set({ fase: 'pikir', ucapan: teks });
    try {
      await this.d.asisten.kirim(teks, ringkas.elemen.length ? { peta: ringkas } : undefined);
    } catch {
      // the assistant shows its own failure; the HUD says the dictation failed below
    }
    if (g !== this.generasi) return;
    const semua = this.d.asisten.pesan();
    const akhir = semua[semua.length - 1];
    this.hasil(akhir?.role === 'assistant' ? tujuanJawaban(akhir) : { jenis: 'galat', teks: PESAN_DIKTE_GAGAL }, teks);
  }

  // ---- the HUD's actions ----

  tutup() {
    if (this.idLog) this.d.antrean.tandai(this.idLog, this.konfirmasiTampil ? 'batal' : 'tutup');
    this.reset();
  }

  pilihSaran(k: KandidatLayar) {
    if (this.idLog) this.d.antrean.tandai(this.idLog, 'saran');
    this.reset();
    this.d.buka(k.route);
  }

  pilihProduk(id: string) {
    if (this.idLog) this.d.antrean.tandai(this.idLog, 'produk');
    const p = this.produk.get(id);
    if (!p || !this.d.potret().elemen.some((e) => e.id === id)) return this.hasil({ jenis: 'galat', teks: PESAN_ELEMEN_HILANG });
    p.jalankan();
    this.hasil({ jenis: 'info', judul: 'Selesai', teks: p.label });
  }

  setuju() {
    const k = this.tertunda;
    this.tertunda = null;
    if (!k) return this.reset();
    if (this.idLog) this.d.antrean.tandai(this.idLog, 'setuju');
    // The element or the action must still be on the focused screen: its screen may have gone meanwhile.
    const p = this.d.potret();
    const hilang = k.elemenId
      ? !p.elemen.some((e) => e.id === k.elemenId)
      : k.aksi
        ? (p.layar?.nama ?? null) !== k.aksi.layar || !this.d.aksiLayar(k.aksi.layar).some((a) => a.kunci === k.aksi!.kunci)
        : false;
    if (hilang) return this.hasil({ jenis: 'galat', teks: PESAN_ELEMEN_HILANG });
    k.jalankan();
    this.hasil({ jenis: 'info', judul: 'Selesai', teks: k.label });
  }

  tanyakan() {
    void this.tanya(this.ucapanKini());
  }

  bukaAsisten() {
    this.reset();
    this.d.asisten.buka();
  }

  async jalankanRencana(pesanId: string) {
    const m = this.d.asisten.pesan().find((x) => x.id === pesanId);
    const rencana = m?.rencana;
    this.d.asisten.buangRencana(pesanId);
    const frasa = rencanaKeUcapan(rencana);
    if (!frasa) return this.hasil({ jenis: 'galat', teks: PESAN_RENCANA_RUSAK });
    await this.rangkaian(frasa, true, this.ucapanKini());
  }

  batalRencana(pesanId: string) {
    this.d.asisten.buangRencana(pesanId);
    this.reset();
  }

  batalUsulan(pesanId: string) {
    this.d.asisten.buangUsulan(pesanId);
    this.reset();
  }

  pilihUsulan(pesanId: string, nilai: string) {
    this.d.asisten.pilihUsulan(pesanId, nilai);
  }

  async simpanUsulan(pesanId: string) {
    // A second press while the first is saved is no new save: it would take over the HUD and show the
    // proposal's own text instead of what was recorded.
    if (this.menyimpanUsulan) return;
    this.menyimpanUsulan = true;
    const ucapan = this.ucapanKini();
    const g = ++this.generasi;
    this.set({ fase: 'pikir', ucapan });
    try {
      await this.d.asisten.konfirmasiUsulan(pesanId, { kanal: 'suara', transkrip: ucapan });
    } catch {
      // shown below as the last message
    } finally {
      this.menyimpanUsulan = false;
    }
    if (g !== this.generasi) return;
    const semua = this.d.asisten.pesan();
    const teks = semua[semua.length - 1]?.content ?? '';
    this.hasil(teks === PESAN_TERCATAT ? { jenis: 'info', judul: 'Tersimpan', teks } : { jenis: 'jawaban', teks }, ucapan);
  }
}
