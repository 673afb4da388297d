// The Users & Groups view's list: the users, the number of groups and who
// administers, for one visit. `enter` and `leave` start and end a visit; each
// list is asked on a request line of its own, so that a reply a newer load
// replaced, or one that comes after the visit ended, is dropped.
import { create } from 'zustand';
import { call } from '../../commands';
import { refusedListText } from '../../lib/deviceRefusal';
import { replyState } from '../../lib/deviceState';
import { failureLine, failureWords } from '../../lib/failureWords';
import { errorText } from '../../lib/invoke';
import { RequestLine, type Ticket } from '../../lib/requestLine';
import { administratorSet, listAt, type UserRecord } from './usersValues';
import { bugLog } from '../../lib/bugLog';

export interface UsersState {
  users: UserRecord[];
  /** How many users the device holds, as its reply says (all of them are asked for, page by page). */
  userTotal: number;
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
  userTotal: 0,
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

/** Users asked for at once past the first page (the device's default of 200). */
export const USER_PAGE = 1000;

interface UserPages {
  /** The first page's reply: its refusal, if any, stands for the whole list. */
  first: unknown;
  users: UserRecord[];
  total: number;
  /** The text of a later page that failed or was refused, else null. */
  stopped: string | null;
}

function totalOf(reply: unknown, fallback: number): number {
  const total = (reply as { data?: { total?: unknown } } | null)?.data?.total;
  return typeof total === 'number' && Number.isFinite(total) && total >= 0 ? total : fallback;
}

/**
 * Every user of the device: the first page as the device answers by default,
 * then pages from where the last ended until the device's total is reached
 * (or a page brings no user not yet read, so a total that overstates never asks forever).
 */
async function readUserPages(): Promise<UserPages> {
  const first = await call('user_list', {});
  const users = listAt<UserRecord>(first, 'users');
  const total = totalOf(first, users.length);
  if (refusedListText('its users', first)) return { first, users, total, stopped: null };
  const names = new Set(users.map((user) => user.name));
  while (users.length < total) {
    let page: unknown;
    try {
      page = await call('user_list', { offset: users.length, limit: USER_PAGE });
    } catch (reason) {
      return { first, users, total, stopped: failureLine(failureWords(errorText(reason))) };
    }
    const refused = refusedListText('its users', page);
    if (refused) return { first, users, total, stopped: refused };
    // A user added meanwhile moves later ones down a place: one already read is not read twice.
    const more = listAt<UserRecord>(page, 'users').filter((user) => !names.has(user.name));
    if (more.length === 0) break;
    for (const user of more) names.add(user.name);
    users.push(...more);
  }
  return { first, users, total: Math.max(total, users.length), stopped: null };
}

export async function loadUsers(): Promise<void> {
  await lines.users.run(readUserPages, {
    answer({ first, users, total, stopped }) {
      const refused = refusedListText('its users', first);
      set({ users, userTotal: refused ? 0 : total, usersRead: refused === null });
      if (refused ?? stopped) set({ error: refused ?? stopped });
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
