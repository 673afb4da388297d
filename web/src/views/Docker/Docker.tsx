import { ViewPlaceholder } from '../ViewPlaceholder';

export default function Docker() {
  return <ViewPlaceholder name="Docker" />;
}
