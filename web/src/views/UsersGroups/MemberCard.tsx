import { Ellipsis } from 'lucide-react';
import type { MouseEvent } from 'react';
import { getAvatarColor, getInitials, type UserRecord } from './usersValues';

export function avatarStyle(name: string) {
  const colour = getAvatarColor(name);
  return { color: colour, background: `${colour}20`, borderColor: `${colour}40` };
}

interface MemberCardProps {
  user: UserRecord;
  variant: 'admin' | 'user';
  disabled: boolean;
  isSelected: boolean;
  onClick: () => void;
  onContextMenu: (event: MouseEvent) => void;
}

export function MemberCard({ user, variant, disabled, isSelected, onClick, onContextMenu }: MemberCardProps) {
  const classes = ['mc', `mc--${variant}`, disabled ? 'mc--disabled' : '', isSelected ? 'mc--selected' : ''].filter(Boolean).join(' ');
  return (
    <div
      className={classes}
      data-user={user.name}
      onClick={onClick}
      onContextMenu={(event) => {
        event.preventDefault();
        onContextMenu(event);
      }}
    >
      <div className="mc__avatar" style={avatarStyle(user.name)}>
        {getInitials(user.name)}
      </div>
      <div className="mc__text">
        <div className="mc__name">{user.name}</div>
        {(user.description || user.email) && <div className="mc__desc">{user.description || user.email}</div>}
      </div>
      <button
        type="button"
        className="mc__more"
        title="Actions"
        onClick={(event) => {
          event.stopPropagation();
          onContextMenu(event);
        }}
      >
        <Ellipsis size={14} />
      </button>
    </div>
  );
}
