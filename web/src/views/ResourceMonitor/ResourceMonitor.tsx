import { ViewPlaceholder } from '../ViewPlaceholder';

export default function ResourceMonitor() {
  return <ViewPlaceholder name="Resource Monitor" />;
}
