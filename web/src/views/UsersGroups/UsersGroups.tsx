import { ViewPlaceholder } from '../ViewPlaceholder';

export default function UsersGroups() {
  return <ViewPlaceholder name="Users & Groups" />;
}
