export { getDeviceId, getDeviceSecret, getDeviceLabel } from './identitas';
export { getSeatNo, setSeatNo, getCashSessionId, setCashSessionId } from './kursi';
export { idKlien } from './acak';
