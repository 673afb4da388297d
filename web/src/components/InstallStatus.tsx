import { CircleAlert, CircleCheckBig, LoaderCircle, X } from 'lucide-react';
import { useInstallStore } from '../stores/installStore';
import './InstallStatus.css';

/** The running package installation and, once it ended, its outcome: shown over every view. */
export function InstallStatus() {
  const running = useInstallStore((state) => state.running);
  const ended = useInstallStore((state) => state.ended);
  const dismiss = useInstallStore((state) => state.dismiss);
  if (running) {
    return (
      <div className="install-status" role="status" data-install="running">
        <LoaderCircle size={16} className="animate-spin install-status__icon" />
        <div className="install-status__text">
          <strong>Installing {running.name}...</strong>
        </div>
      </div>
    );
  }
  if (!ended) return null;
  const { outcome } = ended;
  const failed = outcome.kind === 'failed';
  return (
    <div className={`install-status${failed ? ' install-status--failed' : ''}`} role={failed ? 'alert' : 'status'} data-install={outcome.kind}>
      {failed ? <CircleAlert size={16} className="install-status__icon" /> : <CircleCheckBig size={16} className="install-status__icon" />}
      <div className="install-status__text">
        {failed ? (
          <>
            <strong>{outcome.title}</strong>
            <span className="install-status__lead">{outcome.lead}</span>
            {outcome.detail !== null && <pre className="install-status__detail">{outcome.detail}</pre>}
          </>
        ) : (
          <strong>{outcome.message}</strong>
        )}
      </div>
      <button type="button" className="icon-button install-status__close" title="Dismiss" aria-label="Dismiss" onClick={dismiss}>
        <X size={14} />
      </button>
    </div>
  );
}
