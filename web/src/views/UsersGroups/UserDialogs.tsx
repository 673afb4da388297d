import { useRef, useState, type FormEvent } from 'react';
import { createPortal } from 'react-dom';
import { Eye, EyeOff, LoaderCircle, PenLine, UserPlus, X } from 'lucide-react';
import { useDialogFocus } from '../../components/useDialogFocus';

export interface CreateFields {
  name: string;
  password: string;
  email: string;
  description: string;
}

export const EMPTY_CREATE: CreateFields = { name: '', password: '', email: '', description: '' };

// Both dialogs lie over the whole window, footer and mini player included: they are
// drawn into the document's body, outside the content area's stacking level.

const EMAIL_REFUSED = 'Enter a valid e-mail address, such as user@example.com.';

interface CreateDialogProps {
  fields: CreateFields;
  creating: boolean;
  onChange: (fields: CreateFields) => void;
  onClose: () => void;
  onSubmit: () => void;
}

export function CreateUserDialog({ fields, creating, onChange, onClose, onSubmit }: CreateDialogProps) {
  const [shown, setShown] = useState(false);
  const [emailRefused, setEmailRefused] = useState(false);
  const form = useRef<HTMLFormElement>(null);
  const email = useRef<HTMLInputElement>(null);
  useDialogFocus(form, onClose);
  const blocked = creating || !fields.name.trim() || !fields.password.trim();
  // The page checks the e-mail itself (the field's own e-mail syntax) and says
  // why under the field: the web view shows no message of its own for a refused field.
  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (blocked) return;
    if (email.current && !email.current.validity.valid) {
      setEmailRefused(true);
      email.current.focus();
      return;
    }
    onSubmit();
  };
  return createPortal(
    <div className="ug__modal-overlay" onClick={onClose}>
      <form ref={form} className="ug__modal" role="dialog" aria-label="Create New User" noValidate onClick={(event) => event.stopPropagation()} onSubmit={submit}>
        <div className="ug__modal-header">
          <h3>
            <UserPlus size={15} /> Create New User
          </h3>
          <button type="button" className="ug__modal-close" onClick={onClose} aria-label="Close">
            <X size={14} />
          </button>
        </div>
        <label className="ug__field">
          <span>Username *</span>
          <input
            required
            placeholder="username"
            value={fields.name}
            onChange={(event) => onChange({ ...fields, name: event.target.value })}
          />
        </label>
        <label className="ug__field">
          <span>Password *</span>
          <div className="ug__pwd">
            <input
              required
              type={shown ? 'text' : 'password'}
              placeholder="Min 8 chars, mixed case + number"
              value={fields.password}
              onChange={(event) => onChange({ ...fields, password: event.target.value })}
            />
            <button type="button" className="ug__pwd-toggle" onClick={() => setShown(!shown)} aria-label={shown ? 'Hide password' : 'Show password'}>
              {shown ? <EyeOff size={13} /> : <Eye size={13} />}
            </button>
          </div>
        </label>
        <label className="ug__field">
          <span>Email</span>
          <input
            ref={email}
            type="email"
            placeholder="user@example.com"
            value={fields.email}
            aria-invalid={emailRefused || undefined}
            aria-describedby={emailRefused ? 'ug-create-email-refused' : undefined}
            onChange={(event) => {
              setEmailRefused(false);
              onChange({ ...fields, email: event.target.value });
            }}
          />
          {emailRefused && (
            <em id="ug-create-email-refused" className="ug__field-refused" role="alert">
              {EMAIL_REFUSED}
            </em>
          )}
        </label>
        <label className="ug__field">
          <span>Description</span>
          <input
            placeholder="Full name or description"
            value={fields.description}
            onChange={(event) => onChange({ ...fields, description: event.target.value })}
          />
        </label>
        <div className="ug__modal-actions">
          <button type="button" className="btn btn-ghost" onClick={onClose}>
            Cancel
          </button>
          <button type="submit" className="ug__btn-primary" disabled={blocked}>
            {creating ? <LoaderCircle size={13} className="animate-spin" /> : <UserPlus size={13} />}
            {creating ? 'Creating...' : 'Create User'}
          </button>
        </div>
      </form>
    </div>,
    document.body,
  );
}

interface EditDialogProps {
  name: string;
  email: string;
  description: string;
  saving: boolean;
  onChange: (email: string, description: string) => void;
  onClose: () => void;
  onSave: () => void;
}

export function EditUserDialog({ name, email, description, saving, onChange, onClose, onSave }: EditDialogProps) {
  const dialog = useRef<HTMLFormElement>(null);
  useDialogFocus(dialog, onClose);
  // Enter in a field saves; the fields go to the device as typed, unchecked.
  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (!saving) onSave();
  };
  return createPortal(
    <div className="ug__modal-overlay" onClick={onClose}>
      <form ref={dialog} className="ug__modal" role="dialog" aria-label={`Edit — ${name}`} noValidate onClick={(event) => event.stopPropagation()} onSubmit={submit}>
        <div className="ug__modal-header">
          <h3>
            <PenLine size={15} /> Edit — {name}
          </h3>
          <button type="button" className="ug__modal-close" onClick={onClose} aria-label="Close">
            <X size={14} />
          </button>
        </div>
        <label className="ug__field">
          <span>Email</span>
          <input type="email" placeholder="user@example.com" value={email} onChange={(event) => onChange(event.target.value, description)} />
        </label>
        <label className="ug__field">
          <span>Description</span>
          <input placeholder="Full name or description" value={description} onChange={(event) => onChange(email, event.target.value)} />
        </label>
        <div className="ug__modal-actions">
          <button type="button" className="btn btn-ghost" onClick={onClose}>
            Cancel
          </button>
          <button type="submit" className="ug__btn-primary" disabled={saving}>
            {saving ? <LoaderCircle size={13} className="animate-spin" /> : <PenLine size={13} />}
            {saving ? 'Saving...' : 'Save Changes'}
          </button>
        </div>
      </form>
    </div>,
    document.body,
  );
}
