import { create } from 'zustand';
import { call } from '../commands';
import type { LoginRequest, LoginResponse } from '../commands/signin';
import { errorText } from '../lib/invoke';

export type { LoginRequest, LoginResponse } from '../commands/signin';

export type NasStatus = 'offline' | 'connecting' | 'online';

/** One known device, as the page keeps it in the encrypted store. */
export interface NasConnection {
  id: string;
  name: string;
  host: string;
  port: number;
  protocol: 'http' | 'https' | string;
  username: string;
  password: string;
  device_id?: string;
  model: string | null;
  dsm_version: string | null;
  serial: string | null;
  status: NasStatus | string;
  is_admin: boolean;
  updatedAt: string;
}

export interface ConnectionState {
  connections: NasConnection[];
  activeNas: NasConnection | null;
  isConnecting: boolean;
  /**
   * The device a card click is signing in to. While its sign-in waits behind
   * the start-up check, the check's device is "connecting" too, so the status
   * alone cannot tell which one the user chose.
   */
  connectingNasId: string | null;
  connectionError: string | null;
  systemInfo: unknown;
  loadConnections: () => Promise<void>;
  checkAllConnections: () => Promise<void>;
  connectToNas: (id: string) => Promise<boolean>;
  addConnection: (entry: NasConnection) => void;
  removeConnection: (id: string) => void;
  setActiveNas: (nas: NasConnection | null) => void;
  updateNasStatus: (id: string, status: NasStatus) => void;
  updateConnection: (fields: Partial<NasConnection> & { id: string }) => void;
  setSystemInfo: (info: unknown) => void;
  setConnecting: (connecting: boolean) => void;
  setConnectionError: (error: string | null) => void;
}

export const STORE_USER = 'local-desktop';
export const STORE_KEY = 'nas_connections';
/** The plain-text list of earlier versions, read once and removed after it is saved encrypted. */
export const LEGACY_STORAGE_KEY = `tarvelos_nas_${STORE_USER}`;
/** The start-up check waits this long after the list is shown. */
export const CHECK_DELAY_MS = 500;

const TAG = '[Tarvelo Pro]';

export function connectionAddress(entry: Pick<NasConnection, 'protocol' | 'host' | 'port'>): string {
  return `${entry.protocol}://${entry.host}:${entry.port}`;
}

function tokenNote(entry: NasConnection): string {
  return entry.device_id ? 'with device token' : 'no device token';
}

/** A stored entry never carries a session id, whatever an older version wrote. */
function withoutSid(entry: NasConnection): NasConnection {
  if (!entry || typeof entry !== 'object' || !('sid' in entry)) return entry;
  const { sid: _sid, ...rest } = entry as NasConnection & { sid?: unknown };
  return rest;
}

/** Reads a stored list: every entry starts offline and loses any session id. */
export function parseStoredList(text: string): NasConnection[] {
  const parsed: unknown = JSON.parse(text);
  if (!Array.isArray(parsed)) throw new Error('stored connections are not a list');
  return parsed.map((entry: NasConnection) => ({ ...withoutSid(entry), status: 'offline' }));
}

export function storedListText(connections: NasConnection[]): string {
  return JSON.stringify(connections.map(withoutSid));
}

/**
 * Writes the whole list. Resolves whether the native store took it; a failure
 * is only a warning, since the next change writes the whole list again.
 */
export async function saveConnections(connections: NasConnection[]): Promise<boolean> {
  try {
    await call('secure_save', { userUid: STORE_USER, key: STORE_KEY, data: storedListText(connections) });
    return true;
  } catch (error) {
    console.warn('Failed to save encrypted:', error);
    return false;
  }
}

function nonEmptyText(value: unknown): string | undefined {
  return typeof value === 'string' && value !== '' ? value : undefined;
}

/** An entry after a successful sign-in: what the device now reports replaces what was known. */
export function signedInEntry(entry: NasConnection, reply: LoginResponse): NasConnection {
  const updated: NasConnection = {
    ...entry,
    status: 'online',
    is_admin: reply.is_admin === true,
    model: nonEmptyText(reply.model) ?? entry.model,
    dsm_version: nonEmptyText(reply.dsm_version) ?? entry.dsm_version,
  };
  const token = nonEmptyText(reply.did) ?? entry.device_id;
  if (token !== undefined) updated.device_id = token;
  return updated;
}

/** The name of a new device: its host name, else its model, else the start of the typed address. */
export function nameForNewConnection(reply: LoginResponse, typedAddress: string): string {
  const hostname = nonEmptyText(reply.hostname);
  if (hostname) return hostname;
  const model = nonEmptyText(reply.model);
  if (model) return model;
  const head = typedAddress.split('.')[0] ?? '';
  return head !== '' ? head : typedAddress;
}

export interface NewConnectionForm {
  /** The address that was sent to the device. */
  address: string;
  /** The user name as typed; it is stored trimmed, the name that signed in. */
  username: string;
  password: string;
}

/** The entry that the Add Server dialog creates from a successful sign-in. */
export function newConnection(id: string, reply: LoginResponse, form: NewConnectionForm): NasConnection {
  const entry: NasConnection = {
    id,
    name: nameForNewConnection(reply, form.address),
    host: reply.host ?? '',
    port: reply.port ?? 0,
    protocol: reply.use_https ? 'https' : 'http',
    username: form.username.trim(),
    password: form.password,
    model: reply.model ?? null,
    dsm_version: reply.dsm_version ?? null,
    serial: reply.serial ?? null,
    status: 'online',
    is_admin: reply.is_admin === true,
    updatedAt: new Date().toISOString(),
  };
  const token = nonEmptyText(reply.did);
  if (token !== undefined) entry.device_id = token;
  return entry;
}

/**
 * "nas-" and the creation time. Two devices added within the same millisecond
 * would otherwise share an id, and adding the second would drop the first.
 */
export function newConnectionId(connections: NasConnection[], now: number = Date.now()): string {
  let stamp = now;
  while (connections.some((entry) => entry.id === `nas-${stamp}`)) stamp += 1;
  return `nas-${stamp}`;
}

function storedLoginRequest(entry: NasConnection): LoginRequest {
  return {
    address: connectionAddress(entry),
    username: entry.username,
    password: entry.password,
    otp_code: null,
    device_id: entry.device_id ?? null,
  };
}

function callLogin(request: LoginRequest): Promise<LoginResponse> {
  return call('nas_login', { request });
}

async function callLogout(): Promise<void> {
  try {
    await call('nas_logout');
  } catch {
    // Nothing to undo: a failed sign-out leaves no session the page relies on.
  }
}

/**
 * The native side holds one session: every sign-in replaces it and every
 * sign-out ends it. Left to interleave, the start-up check's sign-in and
 * sign-out could land after the user's sign-in and silently end the session
 * the views work in. So every step of the page that changes the session runs
 * through this chain, one after another, in the order it was asked for.
 */
const session = {
  tail: Promise.resolve() as Promise<unknown>,
  /** Sign-ins for the user's own session that wait in the chain or run. */
  userSignInsPending: 0,
  /** The last sign-in that succeeded was the user's, and nothing has signed out since. */
  userSessionHeld: false,
};

function inSessionOrder<T>(step: () => Promise<T>): Promise<T> {
  const run = session.tail.then(step);
  session.tail = run.catch(() => undefined);
  return run;
}

/** A test of a device would end a session the user has or is about to get. */
function userNeedsSession(): boolean {
  return session.userSignInsPending > 0 || session.userSessionHeld;
}

/**
 * Signs in for a session the user works in (a card click, Connect in the
 * dialog). The request is formed only when its turn comes, so it carries what
 * the steps before it learnt.
 */
function signInForUser(request: () => LoginRequest): Promise<LoginResponse> {
  session.userSignInsPending += 1;
  return inSessionOrder(async () => {
    try {
      const reply = await callLogin(request());
      if (reply?.success) session.userSessionHeld = true;
      return reply;
    } finally {
      session.userSignInsPending -= 1;
    }
  });
}

/** Connect in the dialog: signs in and keeps the session. */
export function signIn(request: LoginRequest): Promise<LoginResponse> {
  return signInForUser(() => request);
}

/**
 * Test in the dialog: signs in to prove the account and out again at once.
 * Resolves with the sign-in's reply without waiting for the sign-out; the
 * next session step still waits for it.
 */
export function testSignIn(request: LoginRequest): Promise<LoginResponse> {
  return new Promise((resolve, reject) => {
    void inSessionOrder(async () => {
      let reply: LoginResponse;
      try {
        reply = await callLogin(request);
      } catch (error) {
        reject(error);
        return;
      }
      resolve(reply);
      if (!reply?.success) return;
      await callLogout();
      session.userSessionHeld = false;
    });
  });
}

function withStatus(connections: NasConnection[], id: string, status: NasStatus): NasConnection[] {
  return connections.map((entry) => (entry.id === id ? { ...entry, status } : entry));
}

function replaced(connections: NasConnection[], updated: NasConnection): NasConnection[] {
  return connections.map((entry) => (entry.id === updated.id ? updated : entry));
}

function readLegacyList(): string | null {
  try {
    return globalThis.localStorage?.getItem(LEGACY_STORAGE_KEY) ?? null;
  } catch {
    return null;
  }
}

export const useConnectionStore = create<ConnectionState>()((set, get) => {
  /** One device of the start-up check: sign in, note what it answers, sign out. */
  const checkOne = async (entry: NasConnection): Promise<void> => {
    set((state) => ({ connections: withStatus(state.connections, entry.id, 'connecting') }));
    console.log(`${TAG} Checking ${entry.name} (${connectionAddress(entry)})...`, tokenNote(entry));
    try {
      const reply = await callLogin(storedLoginRequest(entry));
      if (reply?.success) {
        console.log(`${TAG} ✅ ${entry.name} is ONLINE (admin: ${reply.is_admin})`);
        set((state) => ({ connections: replaced(state.connections, signedInEntry(entry, reply)) }));
        void saveConnections(get().connections);
        // The check only needed to know that the device lets us in.
        await callLogout();
      } else {
        console.warn(`${TAG} ❌ ${entry.name} login failed:`, reply?.error, `(code: ${reply?.error_code})`);
        set((state) => ({ connections: withStatus(state.connections, entry.id, 'offline') }));
      }
    } catch (error) {
      console.warn(`${TAG} ❌ ${entry.name} connection error:`, error);
      set((state) => ({ connections: withStatus(state.connections, entry.id, 'offline') }));
    }
  };

  return {
    connections: [],
    activeNas: null,
    isConnecting: false,
    connectingNasId: null,
    connectionError: null,
    systemInfo: null,

    loadConnections: async () => {
      let connections: NasConnection[] = [];
      try {
        const stored = await call('secure_load', { userUid: STORE_USER, key: STORE_KEY });
        if (typeof stored === 'string' && stored !== '') {
          connections = parseStoredList(stored);
        } else {
          const legacy = readLegacyList();
          if (legacy !== null) {
            connections = parseStoredList(legacy);
            // The plain copy goes only once the encrypted one is known to be written.
            if (await saveConnections(connections)) globalThis.localStorage.removeItem(LEGACY_STORAGE_KEY);
          }
        }
      } catch (error) {
        console.warn('Failed to load connections:', error);
        return;
      }
      set({ connections });
      setTimeout(() => void get().checkAllConnections(), CHECK_DELAY_MS);
    },

    checkAllConnections: async () => {
      const snapshot = get().connections;
      console.log(`${TAG} Auto-checking ${snapshot.length} NAS connection(s)...`);
      for (const [index, entry] of snapshot.entries()) {
        if (!entry.host || !entry.password) {
          console.log(`${TAG} Skipping ${entry.name}: no host or password stored`);
          continue;
        }
        const checked = await inSessionOrder(async () => {
          // The user chose a device: a further test would replace its session
          // and sign out of it. The devices left keep the status of the load.
          if (userNeedsSession()) return false;
          await checkOne(entry);
          return true;
        });
        if (!checked) {
          console.log(`${TAG} Auto-check stopped: a chosen device holds the session; ${snapshot.length - index} not checked`);
          break;
        }
      }
      console.log(`${TAG} Auto-check complete.`);
    },

    connectToNas: async (id) => {
      const entry = get().connections.find((connection) => connection.id === id);
      if (!entry) return false;
      if (!entry.password) {
        console.warn(`${TAG} Cannot connect to ${entry.name}: no password stored. Delete and re-add.`);
        return false;
      }
      console.log(`${TAG} Connecting to ${entry.name}...`, tokenNote(entry));
      set((state) => ({
        isConnecting: true,
        connectingNasId: id,
        connectionError: null,
        connections: withStatus(state.connections, id, 'connecting'),
      }));

      // The turn may come after a check of this very device: sign in with what
      // it learnt (a new token, a rename) and write back that entry.
      let signedIn = entry;
      let reply: LoginResponse;
      try {
        reply = await signInForUser(() => {
          signedIn = get().connections.find((connection) => connection.id === id) ?? entry;
          set((state) => ({ connections: withStatus(state.connections, id, 'connecting') }));
          return storedLoginRequest(signedIn);
        });
      } catch (error) {
        set((state) => ({
          connections: withStatus(state.connections, id, 'offline'),
          isConnecting: false,
          connectingNasId: null,
          connectionError: errorText(error) || 'Connection failed',
        }));
        return false;
      }

      if (!reply?.success) {
        console.warn(`${TAG} ❌ Connect to ${entry.name} failed:`, reply?.error, `(code: ${reply?.error_code})`);
        set((state) => ({
          connections: withStatus(state.connections, id, 'offline'),
          isConnecting: false,
          connectingNasId: null,
          connectionError: reply?.error || 'Login failed',
        }));
        return false;
      }

      console.log(`${TAG} ✅ Connected to ${entry.name} (admin: ${reply.is_admin})`);
      const updated = signedInEntry(signedIn, reply);
      set((state) => ({ connections: replaced(state.connections, updated), activeNas: updated, isConnecting: false, connectingNasId: null }));
      void saveConnections(get().connections);
      return true;
    },

    addConnection: (entry) => {
      const connections = [
        ...get().connections.filter((connection) => connection.id !== entry.id),
        { ...entry, updatedAt: new Date().toISOString() },
      ];
      void saveConnections(connections);
      set({ connections });
    },

    removeConnection: (id) => {
      const connections = get().connections.filter((connection) => connection.id !== id);
      void saveConnections(connections);
      set((state) => ({ connections, activeNas: state.activeNas?.id === id ? null : state.activeNas }));
    },

    setActiveNas: (nas) => set({ activeNas: nas }),

    updateNasStatus: (id, status) => {
      const connections = withStatus(get().connections, id, status);
      void saveConnections(connections);
      set({ connections });
    },

    updateConnection: (fields) => {
      const updatedAt = new Date().toISOString();
      const connections = get().connections.map((entry) =>
        entry.id === fields.id ? { ...entry, ...fields, updatedAt } : entry,
      );
      void saveConnections(connections);
      set({ connections });
    },

    setSystemInfo: (systemInfo) => set({ systemInfo }),
    setConnecting: (isConnecting) => set(isConnecting ? { isConnecting } : { isConnecting, connectingNasId: null }),
    setConnectionError: (connectionError) => set({ connectionError }),
  };
});

/**
 * The name the loading screen shows: the device being signed in to. That is
 * the chosen device when one is known (and still listed), else the first
 * entry marked "connecting".
 */
export function connectingNasName(
  connections: NasConnection[],
  targetId: string | null = null,
): string | undefined {
  const connecting =
    (targetId !== null ? connections.find((connection) => connection.id === targetId) : undefined) ??
    connections.find((connection) => connection.status === 'connecting');
  if (!connecting) return undefined;
  return connecting.name || connecting.model || undefined;
}
