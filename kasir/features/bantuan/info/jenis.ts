// A page-help record and its authoring limits.

export interface IstilahInfo {
  istilah: string;
  arti: string;
}
export interface InfoHalaman {
  ringkas: string;
  bisa: readonly string[];
  tips?: readonly string[];
  istilah?: readonly IstilahInfo[];
}

export const BATAS_INFO = { ringkas: 140, bisa: 5, tips: 2, item: 160 } as const;

export const r = (ringkas: string, bisa: string[], tips?: string[], istilah?: [string, string][]): InfoHalaman => ({
  ringkas,
  bisa,
  ...(tips ? { tips } : {}),
  ...(istilah ? { istilah: istilah.map(([istilah, arti]) => ({ istilah, arti })) } : {}),
});
