import { CircleUserRound, HardDrive, Server, User, Wifi, type LucideIcon } from 'lucide-react';
import { useConnectionStore, type NasConnection } from '../../stores/connectionStore';
import { accountCards, type CardIcon } from './accountCards';
import './nas-account.css';

const ICONS: Record<CardIcon, LucideIcon> = {
  wifi: Wifi,
  user: User,
  server: Server,
  'hard-drive': HardDrive,
};

export default function NasAccount() {
  const activeNas = useConnectionStore((state) => state.activeNas);
  const savedConnections = useConnectionStore((state) => state.connections.length);
  return <NasAccountScreen activeNas={activeNas} savedConnections={savedConnections} />;
}

export function NasAccountScreen({ activeNas, savedConnections }: { activeNas: NasConnection | null; savedConnections: number }) {
  return (
    <section className="nas-account" data-view="NAS Account">
      <header className="nas-account__header">
        <CircleUserRound size={20} />
        <h2 className="nas-account__title">NAS Account</h2>
      </header>
      {activeNas ? (
        <div className="nas-account__grid">
          {accountCards(activeNas, savedConnections).map((card) => {
            const Icon = ICONS[card.icon];
            return (
              <div key={card.title} className="nas-acc-card">
                <div className="nas-acc-card__title">
                  <Icon size={16} />
                  {` ${card.title}`}
                </div>
                {card.rows.map((row) => (
                  <div key={row.label} className="nas-acc-row">
                    <span className="nas-acc-label">{row.label}</span>
                    <span className={row.className} title={typeof row.value === 'string' ? row.value : undefined}>
                      {row.value}
                    </span>
                  </div>
                ))}
              </div>
            );
          })}
        </div>
      ) : (
        <div className="nas-account__empty">
          <Server size={48} strokeWidth={1} />
          <h3 className="nas-account__empty-title">No NAS Connected</h3>
          <p className="nas-account__empty-text">Connect to a NAS device to view account details.</p>
        </div>
      )}
    </section>
  );
}
