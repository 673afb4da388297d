import { ViewPlaceholder } from '../ViewPlaceholder';

export default function NasAccount() {
  return <ViewPlaceholder name="NAS Account" />;
}
