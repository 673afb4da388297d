import { debugText } from './logEntries';

export function EmptyBox({ icon, text }: { icon: string; text: string }) {
  return (
    <div className="log-center__empty">
      <span className="log-center__empty-icon">{icon}</span>
      <span className="log-center__empty-text">{text}</span>
    </div>
  );
}

/** A closed disclosure holding a reply exactly as it arrived. */
export function DebugDisclosure({ label, reply }: { label: string; reply: unknown }) {
  return (
    <details className="log-center__disclosure">
      <summary className="log-center__disclosure-label">{label}</summary>
      <pre className="log-center__debug">{debugText(reply)}</pre>
    </details>
  );
}

export function Caption({ title, pill, tone }: { title: string; pill: string; tone: 'indigo' | 'green' }) {
  return (
    <div className="log-center__caption">
      <span className="log-center__caption-title">{title}</span>
      <span className={`log-center__pill log-center__pill--${tone}`}>{pill}</span>
    </div>
  );
}
