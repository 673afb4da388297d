import { useState } from 'react';
import { Bell, Cpu, HardDrive, MemoryStick, RefreshCw, Search, Server, Shield, ShieldAlert, ShieldQuestion, Wifi, type LucideIcon } from 'lucide-react';
import type { SystemInfo } from '../../commands/system';
import { DeviceStateNotice } from '../../components/DeviceStateNotice';
import { useSystemInfo } from '../../components/useSystemInfo';
import { stateLabel } from '../../lib/deviceState';
import { modelPicture } from '../../modelPictures';
import { useConnectionStore } from '../../stores/connectionStore';
import { dashboardValues, NETWORK_SAMPLE_COUNT, pushNetworkSample, type Health } from './dashboardValues';
import { DashboardGauge } from './DashboardGauge';
import { DiskHealth } from './DiskHealth';
import { NetworkChart } from './NetworkChart';
import { PackagesTable } from './PackagesTable';
import { StorageCapacity } from './StorageCapacity';
import './Dashboard.css';

const DASHBOARD_PERIOD_MS = 10_000;

type Tint = 'green' | 'blue' | 'amber';

function CardHeader({ title, icon: Icon, tint, children }: { title: string; icon?: LucideIcon; tint?: Tint; children?: React.ReactNode }) {
  return (
    <div className="metric-card__header">
      {Icon && (
        <span className={`metric-card__icon metric-card__icon--${tint}`}>
          <Icon size={14} />
        </span>
      )}
      <span className="metric-card__title">{title}</span>
      {children}
    </div>
  );
}

function HealthBadge({ health }: { health: Health }) {
  if (health.kind === 'unknown') {
    return (
      <span className="hero-card__badge hero-card__badge--unknown" title="The device's state and storage were not read">
        <ShieldQuestion size={12} /> UNKNOWN
      </span>
    );
  }
  if (health.kind === 'warning') {
    return (
      <span className="hero-card__badge hero-card__badge--warn" title={health.reason}>
        <ShieldAlert size={12} /> WARNING
      </span>
    );
  }
  return (
    <span className="hero-card__badge">
      <Shield size={12} /> HEALTHY
    </span>
  );
}

function InfoRow({ label, children }: { label: string; children: React.ReactNode }) {
  // A value too long for the card is cut; its title shows it whole.
  const title = typeof children === 'string' ? children : undefined;
  return (
    <div className="info-card__row">
      <span className="info-card__label">{label}</span>
      <span className="info-card__value" title={title}>
        {children}
      </span>
    </div>
  );
}

export default function Dashboard() {
  const activeNas = useConnectionStore((state) => state.activeNas);
  // The first drawing adds a sample of its own, like every answer after it.
  const [samples, setSamples] = useState(() => pushNetworkSample(new Array<number>(NETWORK_SAMPLE_COUNT).fill(0), 0));
  // The latest answered read: a later refusal or failure says so above it.
  const [shown, setShown] = useState<SystemInfo | null>(null);
  const info = useSystemInfo(DASHBOARD_PERIOD_MS, (value) => {
    setShown(value);
    const figures = dashboardValues(value, null);
    setSamples((current) => pushNetworkSample(current, (figures.upload ?? 0) + (figures.download ?? 0)));
  });
  const { refresh, state } = info;
  const loading = state.kind === 'loading';

  const values = dashboardValues(shown, activeNas);
  const picture = modelPicture(values.model === 'Unknown' ? null : values.model);
  const emptyText = (member: keyof typeof values.read, what: string, none: string) => {
    if (shown === null) return loading ? 'Loading...' : `${what} could not be read`;
    return values.read[member] ? none : `${what} could not be read`;
  };
  const status = stateLabel(state);
  const health = state.kind === 'answered' ? values.health : { kind: 'unknown' as const };

  return (
    <div className="dashboard" data-view="Dashboard">
      <div className="dashboard__topbar">
        <h1 className="dashboard__heading">Dashboard</h1>
        <select className="select dashboard__device-select" aria-label="Device">
          <option>{values.hostname || values.model}</option>
        </select>
        <Search size={16} className="dashboard__topbar-icon" />
        <Bell size={16} className="dashboard__topbar-icon" />
        <div className="dashboard__spacer" />
        <button type="button" className="btn btn-ghost btn-sm" title="Refresh" onClick={refresh}>
          <RefreshCw size={14} className={loading ? 'animate-spin' : undefined} />
        </button>
      </div>

      <div className="dashboard__content" tabIndex={0} role="region" aria-label="Dashboard">
        {!loading && <DeviceStateNotice state={state} what="the device's state" inline onRetry={refresh} />}
        <div className="dashboard__grid">
          <div className="dashboard__row">
            <div className="metric-card hero-card">
              <div className="hero-card__picture">
                {picture ? (
                  <img className="hero-card__nas-image" src={picture} alt={values.model} />
                ) : (
                  <Server size={64} className="hero-card__nas-placeholder" />
                )}
              </div>
              <div className="hero-card__name">Synology {values.model}</div>
              <HealthBadge health={health} />
            </div>

            <div className="metric-card info-card">
              <CardHeader title="DEVICE INFO" icon={Server} tint="blue" />
              <InfoRow label="DSM VERSION">{values.version}</InfoRow>
              <InfoRow label="UPTIME">{values.uptime || '—'}</InfoRow>
              <InfoRow label="LAN IP">{activeNas?.host || '—'}</InfoRow>
              <InfoRow label="SERIAL">{values.serial || '—'}</InfoRow>
              <InfoRow label="TEMPERATURE">{values.temperature > 0 ? `${values.temperature}°C` : '—'}</InfoRow>
              <InfoRow label="STATUS">
                <span className={`badge badge-${status.tone}`}>{status.text}</span>
              </InfoRow>
            </div>
          </div>

          <div className="dashboard__row">
            <div className="metric-card dashboard__cpu">
              <CardHeader title="CPU USAGE" icon={Cpu} tint="green" />
              <DashboardGauge percent={values.cpu} color="var(--color-accent)" label="Usage" subLabel={values.model} />
            </div>

            <div className="metric-card dashboard__memory">
              <CardHeader title="MEMORY" icon={MemoryStick} tint="amber" />
              <DashboardGauge percent={values.memoryPercent} color="var(--color-warning)" label="Used" subLabel={values.memoryText} />
            </div>

            <div className="metric-card dashboard__network">
              <CardHeader title="NETWORK" icon={Wifi} tint="blue" />
              <NetworkChart samples={samples} upload={values.upload} download={values.download} />
            </div>
          </div>

          <div className="dashboard__row">
            <div className="metric-card storage-capacity-card">
              <CardHeader title="STORAGE CAPACITY" icon={HardDrive} tint="green" />
              <StorageCapacity
                volumes={values.volumes}
                usedText={values.storage.usedText}
                totalText={values.storage.totalText}
                percent={values.read.storage ? values.storage.percent : null}
                emptyText={emptyText('storage', 'Storage', 'No storage data')}
              />
            </div>

            <div className="metric-card disk-health-card">
              <CardHeader title="DISK HEALTH">{values.fileSystem && <span className="disk-health__fs-badge">{values.fileSystem}</span>}</CardHeader>
              <DiskHealth disks={values.disks} emptyText={emptyText('storage', 'Disks', 'No disk data')} />
            </div>
          </div>

          <div className="dashboard__row">
            <div className="metric-card activity-card">
              <CardHeader title="INSTALLED PACKAGES" />
              <PackagesTable packages={values.packages} emptyText={emptyText('packages', 'Packages', 'No package data')} />
            </div>
          </div>
        </div>
      </div>
    </div>
  );
}
