import { Server, ShieldAlert, ShieldCheck, ShieldOff } from 'lucide-react';
import { FOOTER_SECURITY_TEXT, sessionSecurity } from '../lib/sessionSecurity';
import { VERSION_LABEL } from '../lib/version';
import { useConnectionStore } from '../stores/connectionStore';
import { useTheme } from '../theme';
import { BrandLogo } from './BrandLogo';
import { DeviceText } from './DeviceText';

export function AppFooter() {
  const activeNas = useConnectionStore((state) => state.activeNas);
  const { theme } = useTheme();
  const online = activeNas?.status === 'online';
  // The shown device as the rack knows it now: a pin learnt since it became active counts.
  const current = useConnectionStore((state) =>
    state.activeNas ? (state.connections.find((entry) => entry.id === state.activeNas?.id) ?? state.activeNas) : null,
  );
  const security = current ? sessionSecurity(current) : 'none';
  const SecurityIcon = security === 'pinned' ? ShieldCheck : security === 'plain' ? ShieldOff : ShieldAlert;

  return (
    <footer className="app-footer">
      <div className="app-footer__product">
        <BrandLogo size={18} />
        <strong className="app-footer__name">Tarvelo Pro</strong>
        <span className="app-footer__tag">SERVER CONSOLE</span>
      </div>
      <div className="app-footer__connection">
        <span className={online ? 'app-footer__dot app-footer__dot--online' : 'app-footer__dot'} />
        <Server size={12} className="app-footer__server-icon" />
        <span className="app-footer__connection-text">
          {activeNas ? (
            <>
              <DeviceText>{activeNas.name}</DeviceText> · {activeNas.status}
            </>
          ) : (
            'Ready for server connection'
          )}
        </span>
      </div>
      <div className="app-footer__meta">
        <span className={`app-footer__session app-footer__session--${security}`} data-security={security}>
          <SecurityIcon size={12} /> {FOOTER_SECURITY_TEXT[security]}
        </span>
        <span className="app-footer__theme">{theme === 'dark' ? 'Dark console' : 'Light console'}</span>
        <span className="app-footer__version">{VERSION_LABEL}</span>
      </div>
    </footer>
  );
}
