// EAN-13 barcodes drawn from the standard's own tables, for the camera tests: as a canvas drawing a page can
// make, and as a still video (Y4M) that Chromium's fake camera plays.
import { writeFileSync } from 'node:fs';

const L = ['0001101', '0011001', '0010011', '0111101', '0100011', '0110001', '0101111', '0111011', '0110111', '0001011'];
const G = ['0100111', '0110011', '0011011', '0100001', '0011101', '0111001', '0000101', '0010001', '0001001', '0010111'];
const R = ['1110010', '1100110', '1101100', '1000010', '1011100', '1001110', '1010000', '1000100', '1001000', '1110100'];
const PARITAS = ['LLLLLL', 'LLGLGG', 'LLGGLG', 'LLGGGL', 'LGLLGG', 'LGGLLG', 'LGGGLL', 'LGLGLG', 'LGLGGL', 'LGGLGL'];

export function ean13(d12: string): string {
  let s = 0;
  for (let i = 0; i < 12; i++) s += Number(d12[i]) * (i % 2 ? 3 : 1);
  return d12 + ((10 - (s % 10)) % 10);
}

/** The 95 modules of an EAN-13 code, "1" for a bar. */
export function modulEan13(kode: string): string {
  const d = kode.split('').map(Number);
  let m = '101';
  const p = PARITAS[d[0]!]!;
  for (let i = 1; i <= 6; i++) m += (p[i - 1] === 'L' ? L : G)[d[i]!];
  m += '01010';
  for (let i = 7; i <= 12; i++) m += R[d[i]!];
  return m + '101';
}

/** Page script: a PNG data URL of the code, `lebarModul` pixels a module, with its quiet zone. */
export function gambarJs(kode: string, lebarModul = 4): string {
  return `(() => {
    const m = ${JSON.stringify(modulEan13(kode))};
    const k = document.createElement('canvas');
    k.width = (m.length + 22) * ${lebarModul}; k.height = 160;
    const c = k.getContext('2d');
    c.fillStyle = '#fff'; c.fillRect(0, 0, k.width, k.height); c.fillStyle = '#000';
    for (let i = 0; i < m.length; i++) if (m[i] === '1') c.fillRect((i + 11) * ${lebarModul}, 20, ${lebarModul}, 120);
    return k.toDataURL('image/png');
  })()`;
}

/** A still video of the code (640 × 480, 4:2:0) for --use-file-for-fake-video-capture. */
export function tulisVideoY4m(path: string, kode: string, frame = 2): void {
  const W = 640;
  const H = 480;
  const m = modulEan13(kode);
  const lebar = 5;
  const x0 = Math.floor((W - m.length * lebar) / 2);
  const y = Buffer.alloc(W * H, 235);
  for (let r = 140; r < 340; r++)
    for (let i = 0; i < m.length; i++) if (m[i] === '1') y.fill(16, r * W + x0 + i * lebar, r * W + x0 + (i + 1) * lebar);
  const uv = Buffer.alloc((W / 2) * (H / 2) * 2, 128);
  const bagian: Buffer[] = [Buffer.from(`YUV4MPEG2 W${W} H${H} F10:1 Ip A1:1 C420jpeg\n`)];
  for (let f = 0; f < frame; f++) bagian.push(Buffer.from('FRAME\n'), y, uv);
  writeFileSync(path, Buffer.concat(bagian));
}
