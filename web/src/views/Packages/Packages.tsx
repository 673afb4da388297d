import { ViewPlaceholder } from '../ViewPlaceholder';

export default function Packages() {
  return <ViewPlaceholder name="Packages" />;
}
