import { create } from 'zustand';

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
  connectionError: string | null;
  systemInfo: unknown;
  /** Reads the saved device list once at start; filled in with the server sidebar. */
  loadConnections: () => Promise<void>;
}

export const useConnectionStore = create<ConnectionState>()(() => ({
  connections: [],
  activeNas: null,
  isConnecting: false,
  connectionError: null,
  systemInfo: null,
  loadConnections: async () => {},
}));

/** The name the loading screen shows: the device being signed in to. */
export function connectingNasName(connections: NasConnection[]): string | undefined {
  const connecting = connections.find((connection) => connection.status === 'connecting');
  if (!connecting) return undefined;
  return connecting.name || connecting.model || undefined;
}
