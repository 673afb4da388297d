// The selected user's profile panel: the profile and the account's quotas.
// Every selection is a new request on the panel's line, so a reply for a user
// selected before never fills a later user's panel.
import { create } from 'zustand';
import { call } from '../../commands';
import { RequestLine } from '../../lib/requestLine';
import { closePane } from './permissionsStore';
import { fullView, userNamed } from './usersStore';
import { accountQuotasFrom, profileFrom, type AccountQuota, type Profile } from './usersValues';

export interface ProfileState {
  selected: string | null;
  profile: Profile | null;
  profileLoading: boolean;
  accountQuotas: AccountQuota[];
}

const INITIAL: ProfileState = { selected: null, profile: null, profileLoading: false, accountQuotas: [] };

export const useProfileStore = create<ProfileState>()(() => INITIAL);
const { getState: get, setState: set } = useProfileStore;

const line = new RequestLine();

const settle = <T>(pending: Promise<T>): Promise<T | undefined> => pending.catch(() => undefined);

export async function selectUser(name: string): Promise<void> {
  if (name !== get().selected) closePane();
  const ticket = line.begin();
  set({ selected: name, profileLoading: true, profile: null, accountQuotas: [] });
  const short = (): Profile => ({ name, description: userNamed(name)?.description, groups: [] });
  if (!fullView(name)) {
    set({ profile: short(), profileLoading: false });
    return;
  }
  const profileCall = call('user_get', { name });
  const quotaCall = settle(call('user_quota', { name }));
  let next: Profile;
  try {
    next = profileFrom(await profileCall, name);
  } catch {
    next = short();
  }
  const quotaReply = await quotaCall;
  if (!ticket.current()) return;
  set({ profile: next, accountQuotas: accountQuotasFrom(quotaReply), profileLoading: false });
}

export function closePanel(): void {
  line.drop();
  closePane();
  set(INITIAL);
}

/** Shows the user's profile again if it is the one selected (after a change to it). */
export function reselect(name: string): void {
  if (get().selected === name) void selectUser(name);
}

export function leaveProfile(): void {
  line.drop();
  set(INITIAL);
}
