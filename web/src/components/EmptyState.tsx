import { accessLabel } from '../lib/sessionSecurity';
import { useConnectionStore } from '../stores/connectionStore';
import { BrandLogo } from './BrandLogo';

export function EmptyState() {
  const access = useConnectionStore((state) => accessLabel(state.connections));
  return (
    <div className="empty-state">
      <div className="empty-state__logo">
        <span className="empty-state__ring" />
        <BrandLogo size={104} />
      </div>
      <div className="empty-state__eyebrow">MULTI-SERVER CONTROL PLANE</div>
      <h1 className="empty-state__title">Select a Synology Server</h1>
      <p className="empty-state__text">Choose a server from the rack or open Add Server to discover one on your network.</p>
      <div className="empty-state__labels">
        <span className="empty-state__label">LAN DISCOVERY</span>
        <span className="empty-state__label" data-security-label>
          {access}
        </span>
        <span className="empty-state__label">LIVE TELEMETRY</span>
      </div>
    </div>
  );
}
