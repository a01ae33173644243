// The key that seals credentials in the browser's storage. It is an AES-GCM key made non-extractable and
// kept in IndexedDB: the page can use it but never read its bytes, and it does not sit beside the values
// it protects (a copy of local storage alone reveals nothing).

const NAMA_DB = 'kovra-kunci';
const NAMA_TOKO = 'kunci';
const ID_KUNCI = 'penyimpan-v1';

function janji<T>(req: IDBRequest<T>): Promise<T> {
  return new Promise((resolve, reject) => {
    req.onsuccess = () => resolve(req.result);
    req.onerror = () => reject(req.error);
  });
}

async function bukaDb(): Promise<IDBDatabase> {
  const req = indexedDB.open(NAMA_DB, 1);
  req.onupgradeneeded = () => {
    if (!req.result.objectStoreNames.contains(NAMA_TOKO)) req.result.createObjectStore(NAMA_TOKO);
  };
  return janji(req);
}

async function bacaAtauBuat(): Promise<CryptoKey | null> {
  if (typeof indexedDB === 'undefined' || typeof crypto === 'undefined' || !crypto.subtle) return null;
  const db = await bukaDb();
  try {
    const ada = (await janji(db.transaction(NAMA_TOKO, 'readonly').objectStore(NAMA_TOKO).get(ID_KUNCI))) as
      | CryptoKey
      | undefined;
    if (ada) return ada;
    const baru = await crypto.subtle.generateKey({ name: 'AES-GCM', length: 256 }, false, ['encrypt', 'decrypt']);
    try {
      // add() refuses when another tab stored its key first; that one wins.
      await janji(db.transaction(NAMA_TOKO, 'readwrite').objectStore(NAMA_TOKO).add(baru, ID_KUNCI));
      return baru;
    } catch {
      const lain = (await janji(db.transaction(NAMA_TOKO, 'readonly').objectStore(NAMA_TOKO).get(ID_KUNCI))) as
        | CryptoKey
        | undefined;
      return lain ?? null;
    }
  } finally {
    db.close();
  }
}

let kunci: Promise<CryptoKey | null> | null = null;

export function ambilKunciPlatform(): Promise<CryptoKey | null> {
  if (!kunci) {
    kunci = bacaAtauBuat().catch(() => null);
  }
  return kunci;
}
