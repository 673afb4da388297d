import { useState, type ReactNode } from 'react';
import { Activity, ArrowDown, ArrowUp, Cpu, Disc, HardDrive, MemoryStick, RefreshCw, Server, Thermometer, Wifi, type LucideIcon } from 'lucide-react';
import { formatMonitorRate, formatMonitorSize } from '../../lib/format';
import { asObject, cpuLoad, memoryFigures, numberOf, swapFigures } from '../../lib/formatSystemInfo';
import type { SystemInfo } from '../../commands/system';
import { DeviceStateNotice } from '../../components/DeviceStateNotice';
import { useSystemInfo } from '../../components/useSystemInfo';
import { GaugeCard } from './GaugeCard';
import { MiniChart } from './MiniChart';
import { MiniChartDual } from './MiniChartDual';
import { addSamples, EMPTY_SAMPLES, MONITOR_PERIOD_MS, memoryPercent, type MonitorSamples } from './monitorSamples';
import { diskActivityRows, HOT_DISK_TEMPERATURE, interfaceRows, physicalDiskRows, volumeCardRows } from './monitorValues';
import { VolCard } from './VolCard';
import './status-tag.css';
import './ResourceMonitor.css';

/** A titled part of the details below the charts (`kind` names its own layout). */
function Section({ Icon, title, kind, children }: { Icon: LucideIcon; title: string; kind?: 'volumes' | 'disks'; children: ReactNode }) {
  return (
    <section className={kind ? `resmon__section resmon__section--${kind}` : 'resmon__section'}>
      <h2 className="resmon__section-title">
        <Icon size={14} /> {title}
      </h2>
      {children}
    </section>
  );
}

const CPU_COLOR = 'var(--tone-sky)';
const MEMORY_COLOR = 'var(--tone-violet)';
const UPLOAD_COLOR = 'var(--tone-pink)';
const DOWNLOAD_COLOR = 'var(--tone-cyan)';

function percentText(value: number): string {
  return `${value.toFixed(1)}%`;
}

export default function ResourceMonitor() {
  const [samples, setSamples] = useState<MonitorSamples>(EMPTY_SAMPLES);
  // The latest answered read: a later refusal or failure says so above it.
  const [reply, setReply] = useState<SystemInfo | null>(null);
  const { state, refresh } = useSystemInfo(MONITOR_PERIOD_MS, (value) => {
    setReply(value);
    // Rates are stamped with the arrival time on the page, not the device's clock.
    const arrived = Date.now();
    setSamples((current) => addSamples(current, value.utilization, arrived));
  });

  if (reply === null && state.kind === 'loading') {
    return (
      <div className="resmon" data-view="Resource Monitor">
        <div className="resmon__loading">
          <Activity size={24} className="animate-spin" />
          <span>Loading Resource Monitor...</span>
        </div>
      </div>
    );
  }

  const header = (
    <div className="resmon__header">
      <h1 className="resmon__heading">
        <Activity size={16} /> Resource Monitor
      </h1>
      <button type="button" className="btn btn-ghost btn-icon" title="Refresh" onClick={refresh}>
        <RefreshCw size={14} />
      </button>
    </div>
  );

  if (reply === null) {
    return (
      <div className="resmon" data-view="Resource Monitor">
        {header}
        <DeviceStateNotice state={state} what="resource use" onRetry={refresh} />
      </div>
    );
  }

  const root = asObject(reply);
  const utilization = root?.utilization;
  const used = asObject(utilization) !== null;
  const notRead = (what: string, none: string) => (used ? none : `${what} could not be read`);
  const cpu = asObject(asObject(utilization)?.cpu);
  const cpuValue = cpuLoad(utilization);
  const memory = memoryFigures(utilization);
  const swap = swapFigures(asObject(utilization)?.memory);
  const interfaces = interfaceRows(utilization);
  const disks = diskActivityRows(utilization);
  const volumes = volumeCardRows(root?.storage);
  const physical = physicalDiskRows(root?.storage);

  const memoryDetails = [
    { label: 'Used', value: formatMonitorSize(memory.used * 1024) },
    { label: 'Total', value: formatMonitorSize(memory.total * 1024) },
    { label: 'Cached', value: formatMonitorSize(memory.cached * 1024) },
    { label: 'Buffer', value: formatMonitorSize(memory.buffer * 1024) },
  ];
  if (swap.total > 0) {
    memoryDetails.push({ label: 'Swap', value: `${formatMonitorSize(swap.used * 1024)} / ${formatMonitorSize(swap.total * 1024)}` });
  }

  return (
    <div className="resmon" data-view="Resource Monitor">
      {header}
      <DeviceStateNotice state={state} what="resource use" inline onRetry={refresh} />

      <div className="resmon__gauges">
        <GaugeCard
          icon={Cpu}
          label="CPU"
          value={used ? cpuValue : null}
          color={CPU_COLOR}
          details={[
            { label: 'User', value: used ? percentText(numberOf(cpu, 'user_load')) : '—' },
            { label: 'System', value: used ? percentText(numberOf(cpu, 'system_load')) : '—' },
            { label: 'Idle', value: used ? percentText(100 - cpuValue) : '—' },
          ]}
        />
        <GaugeCard
          icon={MemoryStick}
          label="Memory"
          value={used ? memoryPercent(utilization) : null}
          color={MEMORY_COLOR}
          details={used ? memoryDetails : memoryDetails.map((detail) => ({ ...detail, value: '—' }))}
        />
      </div>

      <div className="resmon__charts">
        <MiniChart title="CPU Usage" values={samples.cpu.map((sample) => sample.value)} color={CPU_COLOR} suffix="%" max={100} />
        <MiniChart title="RAM Usage" values={samples.memory.map((sample) => sample.value)} color={MEMORY_COLOR} suffix="%" max={100} />
        <MiniChartDual
          title="Network I/O"
          upload={samples.network.map((sample) => sample.tx)}
          download={samples.network.map((sample) => sample.rx)}
          uploadColor={UPLOAD_COLOR}
          downloadColor={DOWNLOAD_COLOR}
        />
      </div>

      <div className="resmon__details">
        <Section Icon={Wifi} title="Network Interfaces">
          {interfaces.length === 0 ? (
            <div className="resmon__empty">{notRead('Network use', 'No network data')}</div>
          ) : (
            <div className="resmon__list resmon__list--net">
              {interfaces.map((row, index) => (
                <div key={`${index}:${row.name}`} className="resmon__net-card">
                  <span className="resmon__net-name" title={row.name}>
                    {row.name}
                  </span>
                  <span className="resmon__net-rates">
                    <span className="resmon__net-rx">
                      RX <ArrowDown size={11} /> {formatMonitorRate(row.rx)}
                    </span>
                    <span className="resmon__net-tx">
                      TX <ArrowUp size={11} /> {formatMonitorRate(row.tx)}
                    </span>
                  </span>
                </div>
              ))}
            </div>
          )}
        </Section>

        <Section Icon={HardDrive} title="Disk Activity">
          {disks.length === 0 ? (
            <div className="resmon__empty">{notRead('Disk activity', 'No disk I/O data')}</div>
          ) : (
            <div className="resmon__list resmon__list--disk">
              {disks.map((row, index) => (
                <div key={`${index}:${row.name}`} className="resmon__disk-card">
                  <span className="resmon__disk-name">
                    <Disc size={14} /> {row.name}
                  </span>
                  <span className="resmon__disk-stat">
                    <span className="resmon__disk-stat-label">Read</span>
                    <span className="resmon__disk-stat-value">{formatMonitorRate(row.read)}</span>
                  </span>
                  <span className="resmon__disk-stat">
                    <span className="resmon__disk-stat-label">Write</span>
                    <span className="resmon__disk-stat-value">{formatMonitorRate(row.write)}</span>
                  </span>
                  {row.utilization !== null && (
                    <span className="resmon__disk-busy">
                      <span className="resmon__busy-track">
                        <span className="resmon__busy-fill" style={{ width: `${Math.min(row.utilization, 100)}%` }} />
                      </span>
                      <span className="resmon__busy-text">{row.utilization.toFixed(0)}% busy</span>
                    </span>
                  )}
                </div>
              ))}
            </div>
          )}
        </Section>
      </div>

      {root?.storage === null && <div className="resmon__empty resmon__empty--storage">Storage could not be read</div>}

      {volumes.length > 0 && (
        <Section Icon={Server} title="Storage Volumes" kind="volumes">
          <div className="resmon__vol-grid">
            {volumes.map((volume, index) => (
              <VolCard key={`${index}:${volume.name}`} {...volume} />
            ))}
          </div>
        </Section>
      )}

      {physical.length > 0 && (
        <Section Icon={HardDrive} title="Physical Disks" kind="disks">
          <div className="resmon__phys-grid">
            {physical.map((disk, index) => (
              <div key={`${index}:${disk.name}`} className="resmon__phys-card">
                <div className="resmon__phys-header">
                  <span className="resmon__phys-name">{disk.name}</span>
                  <span className={`resmon__phys-status ${disk.statusClass}`}>{disk.status}</span>
                </div>
                <div className="resmon__phys-model">{disk.model}</div>
                <div className="resmon__phys-details">
                  {disk.size !== null && <span className="resmon__phys-size">{formatMonitorSize(disk.size)}</span>}
                  {disk.temperature !== null && (
                    <span className={disk.temperature > HOT_DISK_TEMPERATURE ? 'resmon__phys-temp resmon__phys-temp--hot' : 'resmon__phys-temp'}>
                      <Thermometer size={11} /> {disk.temperature}°C
                    </span>
                  )}
                  {disk.smart !== null && (
                    <span className={disk.smart === 'normal' ? 'resmon__phys-smart resmon__phys-smart--ok' : 'resmon__phys-smart resmon__phys-smart--warn'}>
                      S.M.A.R.T. {disk.smart}
                    </span>
                  )}
                </div>
              </div>
            ))}
          </div>
        </Section>
      )}
    </div>
  );
}
