export * from './angka';
export * from './teks';
export * from './kata';
export * from './jenis';
export * from './cocok';
export * from './rangkaian';
export * from './peta';
export * from './dikte';
