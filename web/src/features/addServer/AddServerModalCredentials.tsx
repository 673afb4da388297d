import { CircleCheck, Eye, EyeOff, FlaskConical, Globe, KeyRound, Lock, Server, User, Wifi, type LucideIcon } from 'lucide-react';
import type { FormEvent, ReactNode } from 'react';
import { modelPicture } from '../../modelPictures';
import type { AddServerModalControl, DiscoveredNas } from './AddServerModalState';
import { DeviceText } from '../../components/DeviceText';

/** One labelled field of the form: its icon in the box, the input (and any button beside it), a hint below. */
function Field({ id, label, Icon, hint, children }: { id: string; label: string; Icon: LucideIcon; hint?: string; children: ReactNode }) {
  return (
    <div className="input-group">
      <label htmlFor={id}>{label}</label>
      <div className="input-wrapper">
        <Icon size={14} className="input-icon" />
        {children}
      </div>
      {hint && <div className="input-hint">{hint}</div>}
    </div>
  );
}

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
          <DeviceText>{device.model || 'Synology NAS'}</DeviceText>
          {' · '}
          <DeviceText>{`${device.host}:${device.port}`}</DeviceText>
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
        <Field id="m-addr" label="Server Address" Icon={Globe} hint="e.g. 192.168.1.100:5001 • nas.example.com • myQCID">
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
        </Field>
      )}

      <div className="nas-credentials__hint">
        <Lock size={13} /> Use the DSM account credentials for this server. They are encrypted on this computer.
      </div>

      <Field id="m-user" label="Username" Icon={User}>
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
      </Field>

      <Field id="m-pass" label="Password" Icon={Lock}>
        <input
          id="m-pass"
          className="input"
          type={state.passwordShown ? 'text' : 'password'}
          placeholder="DSM password"
          autoComplete="off"
          value={state.password}
          onChange={(event) => modal.setField('password', event.target.value)}
        />
        <button type="button" className="input-action" aria-label={state.passwordShown ? 'Hide password' : 'Show password'} onClick={modal.togglePassword}>
          {state.passwordShown ? <EyeOff size={14} /> : <Eye size={14} />}
        </button>
      </Field>

      {state.codeNeeded && (
        <Field id="m-otp" label="2FA Code" Icon={KeyRound}>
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
        </Field>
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
