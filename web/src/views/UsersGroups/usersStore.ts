// The Users & Groups view's list: the users, the number of groups and who
// administers, for one visit. `enter` and `leave` start and end a visit; each
// list is asked on a request line of its own, so that a reply a newer load
// replaced, or one that comes after the visit ended, is dropped.
import { create } from 'zustand';
import { call } from '../../commands';
import { refusedListText } from '../../lib/deviceRefusal';
import { replyState } from '../../lib/deviceState';
import { failureLine, failureWords } from '../../lib/failureWords';
import { RequestLine, type Ticket } from '../../lib/requestLine';
import { administratorSet, listAt, type UserRecord } from './usersValues';
import { bugLog } from '../../lib/bugLog';

export interface UsersState {
  users: UserRecord[];
  groupCount: number;
  /** Whether the latest read of each list was answered: counts show only then. */
  usersRead: boolean;
  groupsRead: boolean;
  administrators: Set<string>;
  loading: boolean;
  error: string | null;
  search: string;
  /** The signed-in account: who may see whose full profile, and whether it may change things. */
  ownName: string;
  adminMode: boolean;
}

const INITIAL: UsersState = {
  users: [],
  groupCount: 0,
  usersRead: false,
  groupsRead: false,
  administrators: new Set(['admin', 'root']),
  loading: true,
  error: null,
  search: '',
  ownName: '',
  adminMode: false,
};

export const useUsersStore = create<UsersState>()(() => INITIAL);
const { getState: get, setState: set } = useUsersStore;

const lines = { visit: new RequestLine(), load: new RequestLine(), users: new RequestLine(), groups: new RequestLine(), admins: new RequestLine() };
let visit: Ticket = lines.visit.begin();

/** Whether the visit is still on screen (a late step of an action checks it). */
export function onScreen(): boolean {
  return visit.current();
}

/** Whether the account sees the user's whole profile: an administrator's, or its own. */
export function fullView(name: string, { adminMode, ownName }: Pick<UsersState, 'adminMode' | 'ownName'> = get()): boolean {
  return adminMode || name === ownName;
}

export function setAccount(ownName: string, adminMode: boolean): void {
  set({ ownName, adminMode });
}

export function enter(): void {
  visit = lines.visit.begin();
  set(INITIAL);
}

export function leave(): void {
  for (const line of Object.values(lines)) line.drop();
  set(INITIAL);
}

export function setError(error: string | null): void {
  if (onScreen()) set({ error });
}

export function setSearch(search: string): void {
  set({ search });
}

export async function loadUsers(): Promise<void> {
  await lines.users.run(() => call('user_list', {}), {
    answer(reply) {
      const refused = refusedListText('its users', reply);
      set({ users: listAt<UserRecord>(reply, 'users'), usersRead: refused === null });
      if (refused) set({ error: refused });
    },
    failure: (text) => set({ error: failureLine(failureWords(text)), usersRead: false }),
  });
}

/** The three lists at once; the view shows its loading state until all are back. */
export async function load(): Promise<void> {
  const { ownName, adminMode } = get();
  const ticket = lines.load.begin();
  set({ loading: true, error: null });
  const groups = lines.groups.run(() => call('group_list', {}), {
    answer: (reply) => set({ groupCount: listAt(reply, 'groups').length, groupsRead: replyState(reply).kind === 'answered' }),
    failure: (text) => set({ error: failureLine(failureWords(text)), groupsRead: false }),
  });
  const admins = lines.admins.run(() => call('group_member_list', { group: 'administrators' }), {
    answer: (reply) => set({ administrators: administratorSet(ownName, adminMode, reply) }),
    failure(text) {
      bugLog.warn('[UsersGroups] Failed to fetch administrators group members:', text);
      set({ administrators: administratorSet(ownName, adminMode) });
    },
  });
  await Promise.all([loadUsers(), groups, admins]);
  if (ticket.current()) set({ loading: false });
}

export function userNamed(name: string): UserRecord | undefined {
  return get().users.find((user) => user.name === name);
}
