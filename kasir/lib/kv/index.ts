export {
  ambilAman,
  simpanAman,
  hapusAman,
  buatPenyimpanWeb,
  localStorageBilaAda,
  pasangPenyimpanAmanWeb,
} from './penyimpan';
