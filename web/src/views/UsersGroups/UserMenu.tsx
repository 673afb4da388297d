import { useEffect, useRef } from 'react';
import { createPortal } from 'react-dom';
import { PenLine, ShieldCheck, ShieldOff, User, UserMinus } from 'lucide-react';
import { placeBelow, useMenuKeys } from '../../components/useMenuKeys';
import { useMenuPlace } from '../../components/useMenuPlace';
import type { MenuPlace } from './MemberCard';
import { selectUser } from './profileStore';
import { deleteUser, startEdit, toggleEnabled, type Confirm } from './userEdits';
import { useUsersStore } from './usersStore';
import { PROTECTED, isDisabled } from './usersValues';

export type UserMenuPlace = MenuPlace & { userName: string };

interface UserMenuProps {
  menu: UserMenuPlace;
  confirm: Confirm;
  onClose: () => void;
}

/** A user card's menu. It lies over the footer and the mini player, so it is drawn into the document's body. */
export function UserMenu({ menu, confirm, onClose }: UserMenuProps) {
  const adminMode = useUsersStore((state) => state.adminMode);
  const disabled = useUsersStore((state) => isDisabled(state.users.find((u) => u.name === menu.userName)));
  const menuRef = useRef<HTMLDivElement>(null);
  useMenuKeys(menuRef, true, onClose);

  useEffect(() => {
    window.addEventListener('click', onClose);
    return () => window.removeEventListener('click', onClose);
  }, [onClose]);

  // The menu stays inside the window (its layout size: its entrance scales it for a
  // moment). Opened by keyboard it hangs below its card, or above it when the window
  // has no room below, and follows the card when the layout moves it; opened at the
  // pointer it moves up and left just enough.
  useMenuPlace(
    menuRef,
    menu.from,
    (element) => {
      const at = menu.from ? placeBelow(menu.from) : menu;
      const [width, height] = [element.offsetWidth, element.offsetHeight];
      let [left, top] = [at.x, at.y];
      if (left + width > window.innerWidth) left = Math.max(0, window.innerWidth - width);
      if (top + height > window.innerHeight) top = Math.max(0, menu.from ? menu.from.getBoundingClientRect().top - height : window.innerHeight - height);
      element.style.left = `${left}px`;
      element.style.top = `${top}px`;
    },
    onClose,
  );

  const pick = (action: () => void) => () => {
    onClose();
    action();
  };
  const name = menu.userName;
  return createPortal(
    <div ref={menuRef} className="ug__ctx" role="menu" onClick={(event) => event.stopPropagation()}>
      <button type="button" role="menuitem" onClick={pick(() => void selectUser(name))}>
        <User size={12} /> View Profile
      </button>
      {adminMode && (
        <>
          <button type="button" role="menuitem" onClick={pick(() => startEdit(name))}>
            <PenLine size={12} /> Edit User
          </button>
          {!PROTECTED.has(name) && (
            <>
              <button type="button" role="menuitem" onClick={pick(() => void toggleEnabled(confirm, name))}>
                {disabled ? <ShieldCheck size={12} /> : <ShieldOff size={12} />}
                {disabled ? 'Enable' : 'Disable'}
              </button>
              <div className="ug__ctx-divider" />
              <button type="button" role="menuitem" className="ug__ctx--danger" onClick={pick(() => void deleteUser(confirm, name))}>
                <UserMinus size={12} /> Delete User
              </button>
            </>
          )}
        </>
      )}
    </div>,
    document.body,
  );
}
