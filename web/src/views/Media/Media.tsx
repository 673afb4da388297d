import { ViewPlaceholder } from '../ViewPlaceholder';

export default function Media() {
  return <ViewPlaceholder name="Media" />;
}
