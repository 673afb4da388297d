import { useLocation, useNavigate } from 'react-router';
import { VERSION_LABEL } from '../lib/version';
import { useConnectionStore } from '../stores/connectionStore';
import { ADMIN_NAV_ITEMS, BOTTOM_NAV_ITEM, MAIN_NAV_ITEMS, type NavItem } from './navItems';
import { DeviceText } from './DeviceText';

function NavButton({ item, currentPath }: { item: NavItem; currentPath: string }) {
  const navigate = useNavigate();
  const Icon = item.icon;
  // Exact match on purpose: the index route "/app" marks no item.
  const active = currentPath === item.path;
  return (
    <button type="button" className={active ? 'sidebar__item active' : 'sidebar__item'} title={item.label} onClick={() => navigate(item.path)}>
      <Icon size={15} className={`sidebar__icon ${item.colorClass}`} />
      <span className="sidebar__label">{item.label}</span>
    </button>
  );
}

export function NavSidebar() {
  const activeNas = useConnectionStore((state) => state.activeNas);
  const { pathname } = useLocation();
  if (!activeNas) return null;

  return (
    <nav className="nav-sidebar" aria-label="Navigation">
      <div className="nav-sidebar__device">
        <div className="nav-sidebar__device-name" title={activeNas.name}>
          <DeviceText>{activeNas.name}</DeviceText>
        </div>
        <div className="nav-sidebar__device-model">{activeNas.model}</div>
      </div>
      <div className="nav-sidebar__items">
        {MAIN_NAV_ITEMS.map((item) => (
          <NavButton key={item.path} item={item} currentPath={pathname} />
        ))}
        {activeNas.is_admin === true && (
          <>
            <div className="nav-sidebar__section">Admin</div>
            {ADMIN_NAV_ITEMS.map((item) => (
              <NavButton key={item.path} item={item} currentPath={pathname} />
            ))}
          </>
        )}
      </div>
      <div className="nav-sidebar__bottom">
        <NavButton item={BOTTOM_NAV_ITEM} currentPath={pathname} />
        <div className="nav-sidebar__version">{VERSION_LABEL}</div>
      </div>
    </nav>
  );
}
