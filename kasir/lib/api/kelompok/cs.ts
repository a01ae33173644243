import { ambil, anggota, post, seg, type Rec } from './bantu';

export const csGatewayApi = {
  keadaan: (store: string) => ambil(`/api/cs/gateway-jauh/${seg(store)}/keadaan`),
  daftar: (store: string) => post(`/api/cs/gateway-jauh/${seg(store)}/daftar`),
  cabut: (store: string) => post(`/api/cs/gateway-jauh/${seg(store)}/cabut`),
  status: (store: string) => ambil(`/api/cs/session/${seg(store)}/status`),
  hubungkan: (store: string) => post(`/api/cs/session/${seg(store)}/connect`),
  putuskan: (store: string) => post(`/api/cs/session/${seg(store)}/logout`),
};

const perc = (store: string, conv?: string) =>
  `/api/cs/conversations/${seg(store)}${conv === undefined ? '' : `/${seg(conv)}`}`;

export interface MediaBalasan {
  url?: string | null;
  type?: string | null;
  name?: string | null;
}

export const csInboxApi = {
  daftar: (store: string) => anggota(ambil(perc(store)), 'conversations'),
  pesan: (store: string, conv: string) => ambil(`${perc(store, conv)}/messages`),
  balas: (store: string, conv: string, text: string, media?: MediaBalasan | null) =>
    post(
      `${perc(store, conv)}/reply`,
      media?.url ? { text, mediaUrl: media.url, mediaType: media.type, mediaName: media.name } : { text },
    ),
  template: (store: string) => ambil(`/api/cs/templates/${seg(store)}`),
  crm: (store: string, conv: string) => ambil(`${perc(store, conv)}/crm`),
  tautkan: (store: string, conv: string, fields: Rec = {}) => post(`${perc(store, conv)}/link-customer`, fields),
  tutup: (store: string, conv: string) => post(`${perc(store, conv)}/close`),
  lanjutkanBot: (store: string, conv: string) => post(`${perc(store, conv)}/resume-bot`),
};

export const csPengaturanApi = {
  baca: (store: string) => ambil(`/api/cs/pengaturan/${seg(store)}`),
  aksi: (store: string, body: Rec) => post(`/api/cs/pengaturan/${seg(store)}`, body),
};
