/** The server answered with a status outside 200-299. */
export class ApiError extends Error {
  override name = 'ApiError' as const;
  status: number;
  code?: string;
  constructor(message: string, status: number, code?: string) {
    super(message);
    this.status = status;
    if (code !== undefined) this.code = code;
  }
}

export const PESAN_TANPA_KONEKSI = 'Tidak ada koneksi ke server';

/** No answer at all: no connection, or the time-out elapsed. */
export class NetworkError extends Error {
  override name = 'NetworkError' as const;
  constructor(message: string = PESAN_TANPA_KONEKSI) {
    super(message);
  }
}

export function adalahApiError(e: unknown): e is ApiError {
  return e instanceof ApiError || (typeof e === 'object' && e !== null && (e as { name?: unknown }).name === 'ApiError');
}

export function adalahNetworkError(e: unknown): e is NetworkError {
  return (
    e instanceof NetworkError || (typeof e === 'object' && e !== null && (e as { name?: unknown }).name === 'NetworkError')
  );
}
