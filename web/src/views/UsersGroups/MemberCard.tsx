import { Ellipsis } from 'lucide-react';
import { memo, type MouseEvent } from 'react';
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
  onSelect: (name: string) => void;
  onMenu: (event: MouseEvent, name: string) => void;
}

// A device may have thousands of users: a card is drawn again only when its own
// props change, so the handlers it gets must stay the same from render to render.
export const MemberCard = memo(function MemberCard({ user, variant, disabled, isSelected, onSelect, onMenu }: MemberCardProps) {
  const onClick = () => onSelect(user.name);
  const onContextMenu = (event: MouseEvent) => onMenu(event, user.name);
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
});
