// The saved devices and the device the views work on. The jobs live beside
// it in stores/connection/: the types, the stored list and its migration, the
// entry rules, and the queue of the one native session.
import { create } from 'zustand';
import { onDeviceReach } from '../commands';
import { bugLog } from '../lib/bugLog';
import { errorText } from '../lib/invoke';
import { certificateChange, mergedIntoSaved, replaced, sameDeviceAccount, signedInEntry, storedLoginRequest, withStatus } from './connection/entries';
import { callLogin, callLogout, inSessionOrder, signInForUser, userNeedsSession } from './connection/sessionQueue';
import { loadStoredList, saveConnections, startNewList } from './connection/storedList';
import type { CertificateChange, ConnectionState, NasConnection } from './connection/types';
import type { LoginResponse } from '../commands/signin';

export type { LoginRequest, LoginResponse } from '../commands/signin';
export type { CertificateChange, ConnectionState, NasConnection, NasStatus, NewConnectionForm } from './connection/types';
export { LEGACY_STORAGE_KEY, parseStoredList, saveConnections, STORE_KEY, STORE_USER, storedListText } from './connection/storedList';
export {
  certificateChange,
  connectingNasName,
  connectionAddress,
  nameForNewConnection,
  newConnection,
  newConnectionId,
  pinnedCertificateFor,
  signedInEntry,
} from './connection/entries';
export { signIn, testSignIn } from './connection/sessionQueue';

/** The start-up check waits this long after the list is shown. */
export const CHECK_DELAY_MS = 500;

const TAG = '[Tarvelo Pro]';

function tokenNote(entry: NasConnection): string {
  return entry.device_id ? 'with device token' : 'no device token';
}

function without<T>(errors: Record<string, T>, id: string): Record<string, T> {
  if (!(id in errors)) return errors;
  const rest = { ...errors };
  delete rest[id];
  return rest;
}

export const useConnectionStore = create<ConnectionState>()((set, get) => {
  /** The shown device that a command found unreachable; it is online again once a command is answered. */
  let unreachableId: string | null = null;

  /**
   * A sign-in the user asked for failed: the card says so, and the device
   * shown, when it is this one, is shown offline rather than online.
   */
  const failed = (id: string, message: string, change: CertificateChange | null = null) => {
    set((state) => ({
      certificateChanges: change ? { ...state.certificateChanges, [id]: change } : state.certificateChanges,
      connections: withStatus(state.connections, id, 'offline'),
      activeNas: state.activeNas?.id === id ? { ...state.activeNas, status: 'offline' } : state.activeNas,
      isConnecting: false,
      connectingNasId: null,
      connectionError: message,
      signInErrors: { ...state.signInErrors, [id]: message },
    }));
  };

  /** One device of the start-up check: sign in, note what it answers, sign out. */
  const checkOne = async (entry: NasConnection): Promise<void> => {
    set((state) => ({ connections: withStatus(state.connections, entry.id, 'connecting') }));
    bugLog.note(`${TAG} Checking ${entry.name}...`, tokenNote(entry));
    try {
      const reply = await callLogin(storedLoginRequest(entry));
      if (reply?.success) {
        bugLog.note(`${TAG} ✅ ${entry.name} is ONLINE (admin: ${reply.is_admin})`);
        set((state) => ({
          connections: replaced(state.connections, signedInEntry(entry, reply)),
          signInErrors: without(state.signInErrors, entry.id),
          certificateChanges: without(state.certificateChanges, entry.id),
        }));
        void saveConnections(get().connections);
        // The check only needed to know that the device lets us in.
        await callLogout();
      } else {
        bugLog.warn(`${TAG} ❌ ${entry.name} login failed:`, reply?.error, `(code: ${reply?.error_code})`);
        const change = certificateChange(entry, reply);
        set((state) => ({
          certificateChanges: change ? { ...state.certificateChanges, [entry.id]: change } : state.certificateChanges,
          connections: withStatus(state.connections, entry.id, 'offline'),
          signInErrors: { ...state.signInErrors, [entry.id]: reply?.error || 'Login failed' },
        }));
      }
    } catch (error) {
      bugLog.warn(`${TAG} ❌ ${entry.name} connection error:`, errorText(error));
      set((state) => ({
        connections: withStatus(state.connections, entry.id, 'offline'),
        signInErrors: { ...state.signInErrors, [entry.id]: errorText(error) || 'Connection failed' },
      }));
    }
  };

  return {
    connections: [],
    activeNas: null,
    isConnecting: false,
    connectingNasId: null,
    connectionError: null,
    signInErrors: {},
    certificateChanges: {},
    systemInfo: null,
    storeFailure: null,
    keyPlace: null,

    loadConnections: async () => {
      let loaded: Awaited<ReturnType<typeof loadStoredList>>;
      try {
        loaded = await loadStoredList();
      } catch (error) {
        bugLog.warn('Failed to load connections:', errorText(error));
        set({ storeFailure: errorText(error) || 'The saved list could not be read' });
        return;
      }
      set({ connections: loaded.connections, keyPlace: loaded.keyPlace });
      setTimeout(() => void get().checkAllConnections(), CHECK_DELAY_MS);
    },

    startNewList: async () => {
      try {
        await startNewList(get().connections);
        set({ storeFailure: null });
      } catch (error) {
        set({ storeFailure: errorText(error) || 'The saved list could not be set aside' });
      }
    },

    checkAllConnections: async () => {
      const snapshot = get().connections;
      bugLog.note(`${TAG} Auto-checking ${snapshot.length} NAS connection(s)...`);
      for (const [index, entry] of snapshot.entries()) {
        if (!entry.host || !entry.password) {
          bugLog.note(`${TAG} Skipping ${entry.name}: no host or password stored`);
          continue;
        }
        // A changed certificate waits for the user's word; the check never signs in again by itself.
        if (get().certificateChanges[entry.id]) {
          bugLog.note(`${TAG} Skipping ${entry.name}: its certificate has changed`);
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
          bugLog.note(`${TAG} Auto-check stopped: a chosen device holds the session; ${snapshot.length - index} not checked`);
          break;
        }
      }
      bugLog.note(`${TAG} Auto-check complete.`);
    },

    connectToNas: async (id) => {
      const entry = get().connections.find((connection) => connection.id === id);
      if (!entry) return false;
      if (!entry.password) {
        bugLog.warn(`${TAG} Cannot connect to ${entry.name}: no password stored. Delete and re-add.`);
        return false;
      }
      bugLog.note(`${TAG} Connecting to ${entry.name}...`, tokenNote(entry));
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
        failed(id, errorText(error) || 'Connection failed');
        return false;
      }

      if (!reply?.success) {
        bugLog.warn(`${TAG} ❌ Connect to ${entry.name} failed:`, reply?.error, `(code: ${reply?.error_code})`);
        failed(id, reply?.error || 'Login failed', certificateChange(signedIn, reply));
        return false;
      }

      bugLog.note(`${TAG} ✅ Connected to ${entry.name} (admin: ${reply.is_admin})`);
      const updated = signedInEntry(signedIn, reply);
      if (unreachableId === id) unreachableId = null;
      set((state) => ({
        connections: replaced(state.connections, updated),
        activeNas: updated,
        isConnecting: false,
        connectingNasId: null,
        signInErrors: without(state.signInErrors, id),
        certificateChanges: without(state.certificateChanges, id),
      }));
      void saveConnections(get().connections);
      return true;
    },

    trustNewCertificate: async (id) => {
      const change = get().certificateChanges[id];
      if (!change || !get().connections.some((entry) => entry.id === id)) return false;
      bugLog.note(`${TAG} Trusting the new certificate of ${id}`);
      const connections = get().connections.map((entry) =>
        entry.id === id ? { ...entry, certificate_sha256: change.presented, updatedAt: new Date().toISOString() } : entry,
      );
      void saveConnections(connections);
      set((state) => ({ connections, certificateChanges: without(state.certificateChanges, id) }));
      return get().connectToNas(id);
    },

    restoreActiveSession: async () => {
      const active = get().activeNas;
      if (!active || !get().connections.some((entry) => entry.id === active.id)) return;
      bugLog.note(`${TAG} Restoring the session of ${active.name}`);
      await get().connectToNas(active.id);
    },

    saveSignedInConnection: (entry, editingId = null) => {
      const known = get().connections;
      // A card's changed sign-in (address, account, password) stays that card.
      const saved = known.find((connection) => connection.id === editingId) ?? known.find((connection) => sameDeviceAccount(connection, entry));
      if (!saved) {
        get().addConnection(entry);
        return get().connections.find((connection) => connection.id === entry.id) ?? entry;
      }
      // Where it stands in the rack, under its own id and name.
      const kept = { ...mergedIntoSaved(saved, entry), updatedAt: new Date().toISOString() };
      const connections = replaced(get().connections, kept);
      void saveConnections(connections);
      set((state) => ({
        connections,
        activeNas: state.activeNas?.id === kept.id ? kept : state.activeNas,
        signInErrors: without(state.signInErrors, kept.id),
        certificateChanges: without(state.certificateChanges, kept.id),
      }));
      return kept;
    },

    addConnection: (entry) => {
      const connections = [...get().connections.filter((connection) => connection.id !== entry.id), { ...entry, updatedAt: new Date().toISOString() }];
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
      const connections = get().connections.map((entry) => (entry.id === fields.id ? { ...entry, ...fields, updatedAt } : entry));
      void saveConnections(connections);
      set({ connections });
    },

    noteDeviceReach: (answered) => {
      const active = get().activeNas;
      if (!active || get().isConnecting) return;
      if (answered ? unreachableId !== active.id : active.status !== 'online') return;
      const status = answered ? 'online' : 'offline';
      unreachableId = answered ? null : active.id;
      set((state) => ({
        connections: withStatus(state.connections, active.id, status),
        activeNas: state.activeNas && { ...state.activeNas, status },
      }));
    },

    setSystemInfo: (systemInfo) => set({ systemInfo }),
    setConnecting: (isConnecting) => set(isConnecting ? { isConnecting } : { isConnecting, connectingNasId: null }),
    setConnectionError: (connectionError) => set({ connectionError }),
  };
});

// Whether the shown device answers is learnt where every command is called.
onDeviceReach((answered) => useConnectionStore.getState().noteDeviceReach(answered));
