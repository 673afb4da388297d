// What the Docker view derives from the device's replies, and its load gate.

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

export type ListOutcome = { kind: 'list'; list: ContainerRecord[] } | { kind: 'unavailable' } | { kind: 'error'; text: string };

/** What a list reply that is not a success means: Docker missing, or an error text. */
export function failedListOutcome(reply: unknown): ListOutcome {
  const error = asObject(reply)?.error;
  const code = asObject(error)?.code;
  if (code === 109 || code === 119) return { kind: 'unavailable' };
  return { kind: 'error', text: `Docker API error: ${JSON.stringify(error ?? 'Unknown')}` };
}

export function rejectedListOutcome(text: string): ListOutcome {
  if (text.includes('119') || text.includes('not found') || text.includes('does not exist')) return { kind: 'unavailable' };
  return { kind: 'error', text: text || 'Failed to load containers' };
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
