// Replies of `nas_get_system_info` for the system views' browser tests, in the
// shapes real devices send (network "total" first with rates in bytes per
// second, drive activity under `disk.disk`, sizes as texts, no `used_swap`),
// with values of our own. Also a gate that holds chosen commands until a test
// lets them answer.

const TIB = 1024 ** 4;

export const UPTIME = 3 * 86_400 + 5 * 3_600 + 59 * 60;

export function systemInfo({ dsm = {}, utilization = {}, storage = {}, packages } = {}) {
  return {
    dsm: {
      codepage: 'enu',
      model: 'DS1522+',
      ram: 8192,
      serial: '2290QRT0042',
      temperature: 47,
      temperature_warn: false,
      time: 'Tue Dec 15 10:00:00 2026',
      uptime: UPTIME,
      version: '72806',
      version_string: 'DSM 7.2.2-72806 Update 3',
      ...dsm,
    },
    packages: packages === undefined ? packageList(12) : packages,
    storage: {
      disks: [
        {
          device: '/dev/sata1',
          id: 'sata1',
          model: 'ST8000VN004-3CP101    ',
          name: 'Drive 1',
          size_total: '8001563222016',
          smart_status: 'normal',
          status: 'normal',
          temp: 34,
          vendor: 'Seagate ',
        },
        {
          device: '/dev/sata2',
          id: 'sata2',
          model: 'WD80EFPX',
          name: 'Drive 2',
          size_total: '8001563222016',
          smart_status: 'abnormal',
          status: 'warning',
          temp: 58,
          vendor: 'WDC',
        },
      ],
      storagePools: [],
      volumes: [
        {
          fs_type: 'btrfs',
          id: 'volume_1',
          raidType: 'single',
          size: { total: String(4 * TIB), used: String(Math.round(4 * TIB * 0.72)) },
          status: 'normal',
          vol_path: '/volume1',
        },
        {
          fs_type: 'ext4',
          id: 'volume_2',
          raidType: 'single',
          size: { total: String(TIB), used: String(Math.round(TIB * 0.95)) },
          status: 'degraded',
          vol_path: '/volume2',
        },
      ],
      ...storage,
    },
    utilization: {
      cpu: { '15min_load': 20, '1min_load': 31, '5min_load': 25, device: 'System', other_load: 2, system_load: 6, user_load: 15 },
      disk: {
        disk: [
          {
            device: 'sata1',
            display_name: 'Drive 1',
            read_access: 9,
            read_byte: 2_097_152,
            type: 'internal',
            utilization: 37,
            write_access: 20,
            write_byte: 524_288,
          },
          { device: 'sata2', display_name: 'Drive 2', read_access: 0, read_byte: 0, type: 'internal', utilization: 0, write_access: 1, write_byte: 4_096 },
        ],
        total: { device: 'total', read_access: 9, read_byte: 2_097_152, utilization: 18, write_access: 21, write_byte: 528_384 },
      },
      memory: {
        avail_real: 630_000,
        avail_swap: 1_572_860,
        buffer: 40_000,
        cached: 1_800_000,
        device: 'Memory',
        memory_size: 4_194_304,
        real_usage: 38,
        si_disk: 0,
        so_disk: 0,
        swap_usage: 25,
        total_real: 4_030_000,
        total_swap: 2_097_148,
      },
      network: [
        { device: 'total', rx: 153_600, tx: 51_200 },
        { device: 'eth0', rx: 102_400, tx: 51_200 },
        { device: 'eth1', rx: 51_200, tx: 0 },
      ],
      time: 1_797_328_800,
      ...utilization,
    },
  };
}

export function packageList(count) {
  const packages = Array.from({ length: count }, (_, index) => ({
    additional: index % 3 === 2 ? { status: 'stop', status_origin: 'stop' } : { status: 'running', status_origin: 'running' },
    id: `Package${index + 1}`,
    name: `Package ${index + 1}`,
    timestamp: 1_700_000_000_000,
    version: `1.${index}.0`,
  }));
  return { packages, total: count };
}

/** A network list whose total is given in bytes per second. */
export function network(rx, tx) {
  return [
    { device: 'total', rx, tx },
    { device: 'eth0', rx, tx },
  ];
}

/** Runs inside the page before its script: wraps whatever bridge is installed. */
function installGate() {
  const gate = { holding: new Set(), held: [], answered: 0 };
  window.__TARVELO_GATE__ = gate;
  let inner;
  const wrapped = {
    invoke(cmd, args) {
      const answer = inner.invoke(cmd, args);
      if (!gate.holding.has(cmd)) return answer;
      return new Promise((resolve, reject) => {
        gate.held.push({ cmd, release: () => answer.then(resolve, reject) });
      });
    },
  };
  Object.defineProperty(window, '__TARVELO_INTERNALS__', {
    configurable: true,
    get: () => (inner ? wrapped : undefined),
    set: (value) => {
      inner = value;
    },
  });
}

/** Holds chosen commands' answers until the test releases them, oldest first. */
export class Gate {
  constructor(page) {
    this.page = page;
  }

  install() {
    return this.page.addInitScript(installGate);
  }

  hold(cmd) {
    return this.page.evaluate((name) => window.__TARVELO_GATE__.holding.add(name), cmd);
  }

  stopHolding(cmd) {
    return this.page.evaluate((name) => window.__TARVELO_GATE__.holding.delete(name), cmd);
  }

  heldCount() {
    return this.page.evaluate(() => window.__TARVELO_GATE__.held.length);
  }

  releaseOne() {
    return this.page.evaluate(() => window.__TARVELO_GATE__.held.shift().release());
  }
}

export const START = new Date('2026-12-15T10:00:00Z');
