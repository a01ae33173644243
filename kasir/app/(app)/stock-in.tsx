import { StockMoveList } from '@/features/stok/StockMoveList';

export default function StokMasuk() {
  return <StockMoveList arah="MASUK" />;
}
