import { Server, ShieldCheck } from 'lucide-react';
import { VERSION_LABEL } from '../lib/version';
import { useConnectionStore } from '../stores/connectionStore';
import { useTheme } from '../theme';
import { BrandLogo } from './BrandLogo';
import { DeviceText } from './DeviceText';

export function AppFooter() {
  const activeNas = useConnectionStore((state) => state.activeNas);
  const { theme } = useTheme();
  const online = activeNas?.status === 'online';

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
        <span className="app-footer__session">
          <ShieldCheck size={12} /> Local encrypted session
        </span>
        <span className="app-footer__theme">{theme === 'dark' ? 'Dark console' : 'Light console'}</span>
        <span className="app-footer__version">{VERSION_LABEL}</span>
      </div>
    </footer>
  );
}
