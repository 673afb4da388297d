import { ViewPlaceholder } from '../ViewPlaceholder';

export default function LogCenter() {
  return <ViewPlaceholder name="Log Center" />;
}
