// The service cart as a screen of its own, for windows too narrow for the catalogue's cart panel.
import { ServiceCart } from './ServiceCart';

export function LayarKeranjangLayanan() {
  return <ServiceCart bentuk="layar" />;
}
