// The Resource Monitor's sample lists: one entry per answer, at most 60 per
// series, stamped with the answer's arrival time on the page.
import { asObject, cpuLoad, memoryFigures, networkRate } from '../../lib/formatSystemInfo';

export const SAMPLE_WINDOW = 60;
export const MONITOR_PERIOD_MS = 5_000;

export interface ValueSample {
  t: number;
  value: number;
}

export interface NetworkSample {
  t: number;
  rx: number;
  tx: number;
}

export interface MonitorSamples {
  cpu: ValueSample[];
  memory: ValueSample[];
  network: NetworkSample[];
}

export const EMPTY_SAMPLES: MonitorSamples = { cpu: [], memory: [], network: [] };

function append<T>(list: readonly T[], entry: T): T[] {
  return [...list.slice(Math.max(0, list.length - SAMPLE_WINDOW + 1)), entry];
}

/** Memory in use in percent of the total (0 when the total is unknown). */
export function memoryPercent(utilization: unknown): number {
  const memory = memoryFigures(utilization);
  return memory.total > 0 ? (memory.used / memory.total) * 100 : 0;
}

/**
 * Adds the samples of one answer that arrived at `t` (ms). Devices send the
 * network figures as rates already, so every answer adds a network point of
 * its own; differencing them would chart the change of the rate instead.
 * A read without resource use adds nothing.
 */
export function addSamples(samples: MonitorSamples, utilization: unknown, t: number): MonitorSamples {
  // A read of resource use that failed or was refused adds no point: it is no zero.
  if (asObject(utilization) === null) return samples;
  const rate = networkRate(utilization);
  return {
    cpu: append(samples.cpu, { t, value: cpuLoad(utilization) }),
    memory: append(samples.memory, { t, value: Math.max(0, memoryPercent(utilization)) }),
    network: append(samples.network, { t, rx: Math.max(0, rate.rx), tx: Math.max(0, rate.tx) }),
  };
}
