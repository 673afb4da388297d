import { ViewPlaceholder } from '../ViewPlaceholder';

export default function FileStation() {
  return <ViewPlaceholder name="File Station" />;
}
