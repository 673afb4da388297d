import { ViewPlaceholder } from '../ViewPlaceholder';

export default function Photos() {
  return <ViewPlaceholder name="Photos" />;
}
