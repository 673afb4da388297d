import { CircleCheck, Eye, EyeOff, FlaskConical, Globe, KeyRound, Lock, Server, User, Wifi } from 'lucide-react';
import type { FormEvent } from 'react';
import { modelPicture } from '../modelPictures';
import type { AddServerModalControl, DiscoveredNas } from './AddServerModalState';

function PickedDevice({ device }: { device: DiscoveredNas }) {
  const picture = modelPicture(device.model);
  return (
    <div className="nas-credentials__selected">
      <span className="nas-credentials__selected-img">
        {picture ? <img src={picture} alt={device.model || 'Synology NAS'} draggable={false} /> : <Server size={28} />}
      </span>
      <span className="nas-credentials__selected-info">
        <span className="nas-credentials__selected-name">{device.name}</span>
        <span className="nas-credentials__selected-meta">
          {`${device.model || 'Synology NAS'} · ${device.host}:${device.port}`}
        </span>
      </span>
      <CircleCheck size={17} className="nas-credentials__selected-check" />
    </div>
  );
}

export function AddServerModalCredentials({ modal }: { modal: AddServerModalControl }) {
  const { state } = modal;
  const busy = state.status === 'testing' || state.status === 'connecting';

  const onSubmit = (event: FormEvent) => {
    event.preventDefault();
    void modal.submit('connect');
  };

  return (
    <form className="nas-modal__form" onSubmit={onSubmit}>
      {state.picked ? (
        <PickedDevice device={state.picked} />
      ) : (
        <div className="input-group">
          <label htmlFor="m-addr">Server Address</label>
          <div className="input-wrapper">
            <Globe size={14} className="input-icon" />
            <input
              id="m-addr"
              className="input"
              placeholder="IP, domain, or QuickConnect ID"
              autoFocus
              autoComplete="off"
              spellCheck={false}
              value={state.address}
              onChange={(event) => modal.setField('address', event.target.value)}
            />
          </div>
          <div className="input-hint">e.g. 192.168.1.100:5001 • nas.example.com • myQCID</div>
        </div>
      )}

      <div className="nas-credentials__hint">
        <Lock size={13} /> Use the DSM account credentials for this server. They are encrypted on this computer.
      </div>

      <div className="input-group">
        <label htmlFor="m-user">Username</label>
        <div className="input-wrapper">
          <User size={14} className="input-icon" />
          <input
            id="m-user"
            className="input"
            placeholder="DSM username"
            autoFocus={state.picked !== null}
            autoComplete="off"
            spellCheck={false}
            value={state.username}
            onChange={(event) => modal.setField('username', event.target.value)}
          />
        </div>
      </div>

      <div className="input-group">
        <label htmlFor="m-pass">Password</label>
        <div className="input-wrapper">
          <Lock size={14} className="input-icon" />
          <input
            id="m-pass"
            className="input"
            type={state.passwordShown ? 'text' : 'password'}
            placeholder="DSM password"
            autoComplete="off"
            value={state.password}
            onChange={(event) => modal.setField('password', event.target.value)}
          />
          <button
            type="button"
            className="input-action"
            aria-label={state.passwordShown ? 'Hide password' : 'Show password'}
            onClick={modal.togglePassword}
          >
            {state.passwordShown ? <EyeOff size={14} /> : <Eye size={14} />}
          </button>
        </div>
      </div>

      {state.codeNeeded && (
        <div className="input-group">
          <label htmlFor="m-otp">2FA Code</label>
          <div className="input-wrapper">
            <KeyRound size={14} className="input-icon" />
            <input
              id="m-otp"
              className="input"
              placeholder="6-digit code"
              maxLength={6}
              autoFocus
              autoComplete="one-time-code"
              inputMode="numeric"
              value={state.otpCode}
              onChange={(event) => modal.setField('otpCode', event.target.value)}
            />
          </div>
        </div>
      )}

      {/* The line's room is kept while it is empty, so the dialog never jumps. */}
      <div className="nas-login__status-slot">
        {state.status !== 'idle' && (
          <div className={`nas-login__status nas-login__status--${state.status}`} role="status">
            {busy && <span className="spinner-sm" />}
            {state.message}
          </div>
        )}
      </div>

      <div className="nas-modal__actions">
        <button type="button" className="btn btn-outline" onClick={modal.close}>
          Cancel
        </button>
        <button type="button" className="btn btn-secondary" disabled={busy} onClick={() => void modal.submit('test')}>
          <FlaskConical size={14} /> {state.status === 'testing' ? 'Testing...' : 'Test'}
        </button>
        <button type="submit" className="btn btn-primary" disabled={busy}>
          <Wifi size={14} /> {state.status === 'connecting' ? 'Connecting...' : 'Connect'}
        </button>
      </div>
    </form>
  );
}
