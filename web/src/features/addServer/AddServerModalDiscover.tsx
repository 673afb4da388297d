import { ChevronRight, CircleCheck, Globe, Monitor, RefreshCw, ScanLine, Server, Wifi, WifiOff } from 'lucide-react';
import { modelPicture } from '../../modelPictures';
import type { AddServerModalControl, DiscoveredNas } from './AddServerModalState';
import { DeviceText } from '../../components/DeviceText';

function introLine(scanning: boolean, subnets: string[]): string {
  if (scanning) return 'Checking the active Wi-Fi and Ethernet subnet. This usually takes a few seconds.';
  if (subnets.length > 0) return `Scanned ${subnets.join(', ')}`;
  return 'Select a discovered server, or enter an address manually.';
}

function DeviceButton({ device, onPick }: { device: DiscoveredNas; onPick: () => void }) {
  const picture = modelPicture(device.model);
  return (
    <button type="button" className="nas-discovery__device" onClick={onPick}>
      <span className="nas-discovery__device-img">
        {picture ? <img src={picture} alt={device.model || 'Synology NAS'} draggable={false} /> : <Server size={29} />}
      </span>
      <span className="nas-discovery__device-info">
        <span className="nas-discovery__device-name">{device.name}</span>
        <span className="nas-discovery__device-model">{device.model || 'Synology DSM server'}</span>
        <span className="nas-discovery__device-address">
          <DeviceText>{`${device.host}:${device.port}`}</DeviceText>
          {` · ${String(device.protocol).toUpperCase()}`}
        </span>
      </span>
      <span className="nas-discovery__verified">
        <CircleCheck size={15} /> Found
      </span>
      <ChevronRight size={17} className="nas-discovery__chevron" />
    </button>
  );
}

function Results({ modal }: { modal: AddServerModalControl }) {
  const { scanning, scanError, devices } = modal.state;
  if (scanning) {
    return (
      <div className="nas-discovery__scanning">
        <span className="nas-discovery__pulse">
          <Wifi size={23} />
        </span>
        <p>Looking for DSM on ports 5000 and 5001…</p>
      </div>
    );
  }
  if (scanError) {
    return (
      <div className="nas-discovery__empty nas-discovery__empty--error">
        <WifiOff size={28} />
        <strong>Couldn’t scan this network</strong>
        <p className="nas-discovery__error">{scanError}</p>
        <button type="button" className="btn btn-secondary btn-sm" onClick={modal.scan}>
          Try again
        </button>
      </div>
    );
  }
  if (devices.length > 0) {
    return (
      <>
        {devices.map((device, index) => (
          <DeviceButton key={`${index}:${device.address}`} device={device} onPick={() => modal.pick(device)} />
        ))}
      </>
    );
  }
  return (
    <div className="nas-discovery__empty">
      <Monitor size={30} />
      <strong>No Synology servers found</strong>
      <p>Check that the NAS and this computer are on the same local network, then scan again.</p>
      <button type="button" className="btn btn-secondary btn-sm" onClick={modal.scan}>
        Scan again
      </button>
    </div>
  );
}

export function AddServerModalDiscover({ modal }: { modal: AddServerModalControl }) {
  const { scanning, subnets } = modal.state;
  return (
    <div className="nas-discovery">
      <div className="nas-discovery__intro">
        <span className={scanning ? 'nas-discovery__radar nas-discovery__radar--active' : 'nas-discovery__radar'}>
          <ScanLine size={24} />
        </span>
        <div className="nas-discovery__intro-text">
          <h3 className="nas-discovery__heading">{scanning ? 'Scanning your local network…' : 'Synology devices on this network'}</h3>
          <p className="nas-discovery__line">{introLine(scanning, subnets)}</p>
        </div>
        <button
          type="button"
          className="btn btn-ghost btn-icon nas-discovery__rescan"
          title="Scan again"
          aria-label="Scan again"
          disabled={scanning}
          onClick={modal.scan}
        >
          <RefreshCw size={16} className={scanning ? 'spin' : undefined} />
        </button>
      </div>
      <div className="nas-discovery__results">
        <Results modal={modal} />
      </div>
      <div className="nas-discovery__footer">
        <span>Custom port, hostname, QuickConnect, or another subnet?</span>
        <button type="button" className="btn btn-outline btn-sm" onClick={modal.enterManually}>
          <Globe size={14} /> Enter address manually
        </button>
      </div>
    </div>
  );
}
