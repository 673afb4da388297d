import { ViewPlaceholder } from '../ViewPlaceholder';

export default function Dashboard() {
  return <ViewPlaceholder name="Dashboard" />;
}
