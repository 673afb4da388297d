import { Ellipsis } from 'lucide-react';
import { memo, type KeyboardEvent, type MouseEvent } from 'react';
import { isMenuKey, placeBelow, type MenuPlace } from '../../components/useMenuKeys';
import { getAvatarColor, getInitials, type UserRecord } from './usersValues';

export type { MenuPlace };

export function avatarStyle(name: string) {
  const colour = getAvatarColor(name);
  // The initials keep the text colour: a palette colour on its own tint reads in neither theme.
  return { color: 'var(--color-text)', background: `${colour}33`, borderColor: colour };
}

interface MemberCardProps {
  user: UserRecord;
  variant: 'admin' | 'user';
  disabled: boolean;
  isSelected: boolean;
  onSelect: (name: string) => void;
  onMenu: (place: MenuPlace, name: string) => void;
}

// A device may have thousands of users: a card is drawn again only when its own
// props change, so the handlers it gets must stay the same from render to render.
// The card takes focus: Enter or Space selects it, the menu key opens its menu.
export const MemberCard = memo(function MemberCard({ user, variant, disabled, isSelected, onSelect, onMenu }: MemberCardProps) {
  const onClick = () => onSelect(user.name);
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (isMenuKey(event)) {
      event.preventDefault();
      onMenu(placeBelow(event.currentTarget), user.name);
    } else if (event.target === event.currentTarget && (event.key === 'Enter' || event.key === ' ')) {
      event.preventDefault();
      onSelect(user.name);
    }
  };
  const onMore = (event: MouseEvent<HTMLButtonElement>) => {
    event.stopPropagation();
    // A click made by keyboard (Enter or Space on the button) carries no pointer position.
    onMenu(event.detail === 0 ? placeBelow(event.currentTarget) : { x: event.clientX, y: event.clientY }, user.name);
  };
  const classes = ['mc', `mc--${variant}`, disabled ? 'mc--disabled' : '', isSelected ? 'mc--selected' : ''].filter(Boolean).join(' ');
  return (
    <div
      className={classes}
      data-user={user.name}
      tabIndex={0}
      aria-current={isSelected || undefined}
      onClick={onClick}
      onKeyDown={onKeyDown}
      onContextMenu={(event) => {
        event.preventDefault();
        event.stopPropagation();
        onMenu({ x: event.clientX, y: event.clientY }, user.name);
      }}
    >
      <div className="mc__avatar" style={avatarStyle(user.name)}>
        {getInitials(user.name)}
      </div>
      <div className="mc__text">
        <div className="mc__name" title={user.name}>
          {user.name}
        </div>
        {(user.description || user.email) && <div className="mc__desc">{user.description || user.email}</div>}
      </div>
      <button type="button" className="mc__more" title="Actions" onClick={onMore}>
        <Ellipsis size={14} />
      </button>
    </div>
  );
});
