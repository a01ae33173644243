import { StockMoveList } from '@/features/stok/StockMoveList';

export default function StokKeluar() {
  return <StockMoveList arah="KELUAR" />;
}
