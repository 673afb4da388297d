import { useRef, useState, type FormEvent, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { Eye, EyeOff, LoaderCircle, PenLine, UserPlus, X, type LucideIcon } from 'lucide-react';
import { useDialogFocus } from '../../components/useDialogFocus';
import { DeviceText } from '../../components/DeviceText';

export interface CreateFields {
  name: string;
  password: string;
  email: string;
  description: string;
}

export const EMPTY_CREATE: CreateFields = { name: '', password: '', email: '', description: '' };

// Both dialogs lie over the whole window, footer and mini player included: they are
// drawn into the document's body, outside the content area's stacking level.

interface UserFormProps {
  title: string;
  /** The device's name of what the dialog is about, apart from the title's words. */
  subject?: string;
  Icon: LucideIcon;
  /** The request is under way: the submit button says `busyText`. */
  busy: boolean;
  blocked: boolean;
  busyText: string;
  submitText: string;
  onClose: () => void;
  /** Enter in a field or the submit button. */
  onSubmit: () => void;
  children: ReactNode;
}

/** A user dialog's frame: title, close button, the fields, Cancel and the submit button. */
function UserForm({ title, subject, Icon, busy, blocked, busyText, submitText, onClose, onSubmit, children }: UserFormProps) {
  const form = useRef<HTMLFormElement>(null);
  useDialogFocus(form, onClose);
  const submit = (event: FormEvent) => {
    event.preventDefault();
    onSubmit();
  };
  return createPortal(
    <div className="ug__modal-overlay" onClick={onClose}>
      <form
        ref={form}
        className="ug__modal"
        role="dialog"
        aria-label={subject === undefined ? title : `${title} — ${subject}`}
        noValidate
        onClick={(event) => event.stopPropagation()}
        onSubmit={submit}
      >
        <div className="ug__modal-header">
          <h3>
            <Icon size={15} /> {title}
            {subject !== undefined && (
              <>
                {' — '}
                <DeviceText>{subject}</DeviceText>
              </>
            )}
          </h3>
          <button type="button" className="ug__modal-close" onClick={onClose} aria-label="Close">
            <X size={14} />
          </button>
        </div>
        {children}
        <div className="ug__modal-actions">
          <button type="button" className="btn btn-ghost" onClick={onClose}>
            Cancel
          </button>
          <button type="submit" className="ug__btn-primary" disabled={blocked}>
            {busy ? <LoaderCircle size={13} className="animate-spin" /> : <Icon size={13} />}
            {busy ? busyText : submitText}
          </button>
        </div>
      </form>
    </div>,
    document.body,
  );
}

function DescriptionField({ value, onChange }: { value: string; onChange: (value: string) => void }) {
  return (
    <label className="ug__field">
      <span>Description</span>
      <input placeholder="Full name or description" value={value} onChange={(event) => onChange(event.target.value)} />
    </label>
  );
}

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
  const email = useRef<HTMLInputElement>(null);
  const blocked = creating || !fields.name.trim() || !fields.password.trim();
  // The page checks the e-mail itself (the field's own e-mail syntax) and says
  // why under the field: the web view shows no message of its own for a refused field.
  const submit = () => {
    if (blocked) return;
    if (email.current && !email.current.validity.valid) {
      setEmailRefused(true);
      email.current.focus();
      return;
    }
    onSubmit();
  };
  return (
    <UserForm
      title="Create New User"
      Icon={UserPlus}
      busy={creating}
      blocked={blocked}
      busyText="Creating..."
      submitText="Create User"
      onClose={onClose}
      onSubmit={submit}
    >
      <label className="ug__field">
        <span>Username *</span>
        <input required placeholder="username" value={fields.name} onChange={(event) => onChange({ ...fields, name: event.target.value })} />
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
      <DescriptionField value={fields.description} onChange={(description) => onChange({ ...fields, description })} />
    </UserForm>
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
  // Enter in a field saves; the fields go to the device as typed, unchecked.
  const submit = () => {
    if (!saving) onSave();
  };
  return (
    <UserForm
      title="Edit"
      subject={name}
      Icon={PenLine}
      busy={saving}
      blocked={saving}
      busyText="Saving..."
      submitText="Save Changes"
      onClose={onClose}
      onSubmit={submit}
    >
      <label className="ug__field">
        <span>Email</span>
        <input type="email" placeholder="user@example.com" value={email} onChange={(event) => onChange(event.target.value, description)} />
      </label>
      <DescriptionField value={description} onChange={(text) => onChange(email, text)} />
    </UserForm>
  );
}
