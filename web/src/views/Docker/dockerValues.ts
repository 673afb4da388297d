// What the Docker view derives from the device's replies, and its load gate.
import { failureState, refusal, type DeviceState, type UnansweredState } from '../../lib/deviceState';

type Json = Record<string, unknown>;

export interface ContainerRecord {
  name: string;
  image: string;
  status: string;
  up_time: number;
  cpu?: number;
  memory?: number;
}

function asObject(value: unknown): Json | null {
  return value && typeof value === 'object' && !Array.isArray(value) ? (value as Json) : null;
}

function text(value: unknown): string | undefined {
  return typeof value === 'string' && value !== '' ? value : undefined;
}

function containerName(entry: Json): string {
  const own = text(entry.name);
  if (own) return own;
  const names = Array.isArray(entry.Names) ? entry.Names : [];
  const first = typeof names[0] === 'string' ? names[0] : '';
  return first ? first.replace(/^\//, '') : 'unknown';
}

export function containerRecord(entry: unknown): ContainerRecord {
  const object = asObject(entry) ?? {};
  const status = text(object.status) ?? text(object.state) ?? text(object.State) ?? 'unknown';
  return {
    name: containerName(object),
    image: text(object.image) ?? text(object.Image) ?? '',
    status: status.toLowerCase(),
    up_time: typeof object.up_time === 'number' ? object.up_time : 0,
  };
}

/** The containers of a list reply (`data.containers`), an empty list when absent. */
export function containerRecords(reply: unknown): ContainerRecord[] {
  const data = asObject(asObject(reply)?.data);
  const list = Array.isArray(data?.containers) ? data.containers : [];
  return list.map(containerRecord);
}

/**
 * The figures of a resource reply laid onto the containers: each container with
 * an entry of its name (the first one) takes `cpu` and `memory`.
 */
export function withResources(containers: ContainerRecord[], reply: unknown): ContainerRecord[] {
  const root = asObject(reply);
  const resources = asObject(root?.data)?.resources;
  if (root?.success !== true || !Array.isArray(resources)) return containers;
  return containers.map((container) => {
    const entry = resources.map(asObject).find((item) => item?.name === container.name);
    if (!entry) return container;
    return { ...container, cpu: (entry.cpu ?? entry.CPUPerc ?? 0) as number, memory: (entry.memory ?? entry.MemUsage ?? 0) as number };
  });
}

/** One load: the list, Docker missing, or a list that was not read (refused with its code, or failed). */
export type ListOutcome = { kind: 'list'; list: ContainerRecord[] } | { kind: 'unavailable' } | { kind: 'not-read'; state: UnansweredState };

/**
 * What a list reply that is not a success means: 109 is Docker missing; any
 * other code is a refusal (119 an ended session, not a missing Docker).
 */
export function failedListOutcome(reply: unknown): ListOutcome {
  const error = asObject(reply)?.error;
  const code = asObject(error)?.code;
  if (code === 109) return { kind: 'unavailable' };
  return { kind: 'not-read', state: refusal(typeof code === 'number' || typeof code === 'string' ? code : undefined) };
}

export function rejectedListOutcome(text: string): ListOutcome {
  if (text.includes('not found') || text.includes('does not exist')) return { kind: 'unavailable' };
  return { kind: 'not-read', state: failureState(text) };
}

/** A load that came back with a list or with Docker missing is answered. */
export function listOutcomeState(outcome: ListOutcome): DeviceState<ListOutcome> {
  return outcome.kind === 'not-read' ? outcome.state : { kind: 'answered', data: outcome };
}

export type ContainerAction = 'start' | 'stop' | 'restart';

export function actionReplyError(action: ContainerAction, name: string, reply: unknown): string | null {
  const object = asObject(reply);
  if (object?.success === true) return null;
  return `Failed to ${action} "${name}": ${JSON.stringify(object?.error ?? 'Unknown error')}`;
}

export function actionRejectionError(action: ContainerAction, name: string, text: string): string {
  return `Failed to ${action} "${name}": ${text}`;
}

/**
 * Seconds a container has run. Devices report `up_time` as the moment it started
 * (seconds since 1970); a small value is taken as a duration already.
 */
export function runningSeconds(upTime: number, nowSeconds: number): number {
  if (!(upTime > 0)) return 0;
  return upTime > 946_684_800 ? Math.max(0, nowSeconds - upTime) : upTime;
}

export function formatUptime(seconds: number | null | undefined): string {
  if (!seconds) return '';
  const days = Math.floor(seconds / 86_400);
  const hours = Math.floor((seconds % 86_400) / 3_600);
  const minutes = Math.floor((seconds % 3_600) / 60);
  if (days > 0) return `${days}d ${hours}h`;
  if (hours > 0) return `${hours}h ${minutes}m`;
  return `${minutes}m`;
}

const MIB = 1024 ** 2;
const GIB = 1024 ** 3;

export function formatMemory(bytes: number | null | undefined): string {
  if (!bytes || typeof bytes !== 'number') return '—';
  if (bytes > GIB) return `${(bytes / GIB).toFixed(1)} GB`;
  if (bytes > MIB) return `${Math.round(bytes / MIB)} MB`;
  return `${Math.round(bytes / 1024)} KB`;
}

export function formatCpu(percent: number | null | undefined): string {
  if (percent == null || typeof percent !== 'number') return '—';
  return `${percent.toFixed(1)}%`;
}

export function isRunning(container: ContainerRecord): boolean {
  return container.status === 'running';
}

export function filterContainers(containers: ContainerRecord[], search: string): ContainerRecord[] {
  const needle = search.toLowerCase();
  return containers.filter((c) => c.name.toLowerCase().includes(needle) || c.image.toLowerCase().includes(needle));
}
