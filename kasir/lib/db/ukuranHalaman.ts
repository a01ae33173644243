// The page size of a database file the worker creates. Every page SQLite writes is one IndexedDB record:
// at 16 KiB a 50,000-product first load stores a quarter of the records of 4 KiB pages (the commits of its
// chunks and of the index build about halved in both engines), and a sale's small commit stores fewer of
// them too. A file that already holds data keeps the page size it was made with: the file system refuses
// the change, and SQLite would not apply it to a written file either.
export const UKURAN_HALAMAN_BARU = 16_384;

/** Before anything else on a fresh connection: sets the page size if the file is still empty. */
export async function aturUkuranHalamanBaru(sqlite3: any, db: number): Promise<void> {
  try {
    await sqlite3.exec(db, `PRAGMA page_size = ${UKURAN_HALAMAN_BARU}`);
  } catch {
    /* a file with data keeps its own */
  }
}
