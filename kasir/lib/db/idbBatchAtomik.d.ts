// The file system's class (idbBatchAtomik.js), typed as loosely as the library's own JavaScript.
export declare const IDBBatchAtomicVFS: any;
export declare class IDBContext {
  static create(name: string): Promise<IDBContext>;
  q(f: (stores: Record<string, IDBObjectStore>) => unknown, mode?: 'ro' | 'rw', options?: object): Promise<any>;
  sync(durable: boolean): Promise<void>;
  close(): void;
}
