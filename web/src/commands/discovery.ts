// Local network discovery for the Add Server dialog.
import type { CommandEntry, NoArgs } from './dsm';

/** One device that `nas_discover` found. */
export interface DiscoveredNas {
  host: string;
  port: number;
  protocol: string;
  address: string;
  name: string;
  model: string | null;
  dsm_version: string | null;
}

export interface DiscoveryResponse {
  devices: DiscoveredNas[];
  scanned_subnets: string[];
  elapsed_ms: number;
}

export interface DiscoveryCommands {
  nas_discover: CommandEntry<NoArgs, DiscoveryResponse>;
}
