import { LayarAnalisisToko } from '@/features/analisis/LayarAnalisisToko';

export default LayarAnalisisToko;
