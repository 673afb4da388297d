import { describe, expect, it } from 'vitest';
import {
  actionRejectionError,
  actionReplyError,
  containerRecords,
  failedListOutcome,
  formatCpu,
  formatMemory,
  formatUptime,
  rejectedListOutcome,
  runningSeconds,
  withResources,
} from '../../src/views/Docker/dockerValues';

describe('container records', () => {
  it('read names, images and states from either spelling', () => {
    const reply = {
      success: true,
      data: {
        containers: [
          { name: 'emby', image: 'emby:1', status: 'running', up_time: 5 },
          { Names: ['/web'], Image: 'nginx', State: 'Exited' },
          { state: 'RUNNING' },
        ],
      },
    };
    expect(containerRecords(reply)).toEqual([
      { name: 'emby', image: 'emby:1', status: 'running', up_time: 5 },
      { name: 'web', image: 'nginx', status: 'exited', up_time: 0 },
      { name: 'unknown', image: '', status: 'running', up_time: 0 },
    ]);
    expect(containerRecords({ success: true, data: {} })).toEqual([]);
  });

  it('take cpu and memory from the first resource entry of the same name', () => {
    const containers = containerRecords({ data: { containers: [{ name: 'a' }, { name: 'b' }] } });
    const merged = withResources(containers, {
      success: true,
      data: {
        resources: [
          { name: 'a', cpu: 2.5, memory: 100 },
          { name: 'a', cpu: 9, memory: 9 },
          { name: 'c', cpu: 1 },
        ],
      },
    });
    expect(merged.map((c) => [c.name, c.cpu, c.memory])).toEqual([
      ['a', 2.5, 100],
      ['b', undefined, undefined],
    ]);
    expect(withResources(containers, { success: false })).toBe(containers);
  });
});

describe('list failures', () => {
  it.each<[unknown, unknown]>([
    [{ success: false, error: { code: 109 } }, { kind: 'unavailable' }],
    [
      { success: false, error: { code: 119 } },
      { kind: 'not-read', state: { kind: 'refused', code: 119, sessionEnded: true } },
    ],
    [
      { success: false, error: { code: 105 } },
      { kind: 'not-read', state: { kind: 'refused', code: 105, sessionEnded: false } },
    ],
    [{ success: false }, { kind: 'not-read', state: { kind: 'refused', code: undefined, sessionEnded: false } }],
  ])('reply %j', (reply, outcome) => {
    expect(failedListOutcome(reply)).toEqual(outcome);
  });

  it.each<[string, unknown]>([
    ['The API does not exist', { kind: 'unavailable' }],
    [
      'Network error: Failed to connect to 10.0.0.119 port 5001',
      { kind: 'not-read', state: { kind: 'failed', text: 'Network error: Failed to connect to 10.0.0.119 port 5001', sessionEnded: false } },
    ],
    ['Not connected', { kind: 'not-read', state: { kind: 'failed', text: 'Not connected', sessionEnded: true } }],
    ['', { kind: 'not-read', state: { kind: 'failed', text: '', sessionEnded: false } }],
  ])('rejection %j', (text, outcome) => {
    expect(rejectedListOutcome(text)).toEqual(outcome);
  });

  it('action texts name the container in quotes', () => {
    expect(actionReplyError('start', 'web', { success: true })).toBeNull();
    expect(actionReplyError('stop', 'web', { success: false, error: { code: 1202 } })).toBe('Failed to stop "web": {"code":1202}');
    expect(actionReplyError('start', 'web', {})).toBe('Failed to start "web": "Unknown error"');
    expect(actionRejectionError('restart', 'db', 'Failed to stop container: {"success":false}')).toBe(
      'Failed to restart "db": Failed to stop container: {"success":false}',
    );
  });
});

describe('figures', () => {
  it.each<[number | undefined, string]>([
    [undefined, ''],
    [0, ''],
    [59, '0m'],
    [3600, '1h 0m'],
    [90000, '1d 1h'],
    [3 * 86400 + 5 * 3600 + 59, '3d 5h'],
  ])('uptime %j', (seconds, text) => expect(formatUptime(seconds)).toBe(text));

  it.each<[number | undefined, string]>([
    [undefined, '—'],
    [0, '—'],
    [1536, '2 KB'],
    [1024 ** 2, '1024 KB'],
    [1024 ** 3, '1024 MB'],
    [1_073_741_825, '1.0 GB'],
  ])('memory %j', (bytes, text) => expect(formatMemory(bytes)).toBe(text));

  it.each<[number | undefined, string]>([
    [undefined, '—'],
    [0, '0.0%'],
    [2.875, '2.9%'],
  ])('cpu %j', (percent, text) => expect(formatCpu(percent)).toBe(text));

  it('takes a start time for the moment the container started', () => {
    expect(runningSeconds(1_765_700_000, 1_765_703_600)).toBe(3600);
    expect(runningSeconds(7200, 1_765_703_600)).toBe(7200);
    expect(runningSeconds(0, 1_765_703_600)).toBe(0);
  });
});
