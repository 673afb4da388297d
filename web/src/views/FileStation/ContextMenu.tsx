import { Archive, ClipboardPaste, Copy, Download, FolderPlus, Info, Pencil, QrCode, Scissors, Share2, Trash2, type LucideIcon } from 'lucide-react';
import { Fragment, useEffect, useRef } from 'react';
import { createPortal } from 'react-dom';
import { placeBelow, useMenuKeys } from '../../components/useMenuKeys';
import { useMenuPlace } from '../../components/useMenuPlace';
import { menuPosition, type MenuAction, type MenuItem } from './contextMenuModel';
import { TEXTS } from './texts';
import './ContextMenu.css';

const ICONS: Record<MenuAction, LucideIcon> = {
  download: Download,
  createFolder: FolderPlus,
  compress: Archive,
  copy: Copy,
  cut: Scissors,
  paste: ClipboardPaste,
  delete: Trash2,
  rename: Pencil,
  shareLink: Share2,
  qrShare: QrCode,
  properties: Info,
};

interface ContextMenuProps {
  left: number;
  top: number;
  /** The row a menu opened by keyboard hangs below. */
  from?: HTMLElement;
  items: MenuItem[];
  onChoose: (action: MenuAction) => void;
  onClose: () => void;
}

export function ContextMenu({ left, top, from, items, onChoose, onClose }: ContextMenuProps) {
  const menuRef = useRef<HTMLDivElement>(null);
  // Focus goes to the first entry; arrows, Home and End move, Escape closes and
  // gives focus back to the row the menu was opened on.
  useMenuKeys(menuRef, true, onClose);
  // Opened at the pointer it stays there; below a row it follows the row.
  useMenuPlace(
    menuRef,
    from,
    (element) => {
      const at = from ? placeBelow(from) : null;
      const place = at ? menuPosition(at.x, at.y, window.innerWidth, window.innerHeight) : { left, top };
      element.style.left = `${place.left}px`;
      element.style.top = `${place.top}px`;
    },
    onClose,
  );

  // Any click elsewhere in the document closes the menu; its own clicks do not.
  useEffect(() => {
    const onClick = (event: MouseEvent) => {
      if (!menuRef.current?.contains(event.target as Node)) onClose();
    };
    document.addEventListener('click', onClick);
    return () => document.removeEventListener('click', onClick);
  }, [onClose]);

  return createPortal(
    <div
      ref={menuRef}
      className="ctx-menu"
      role="menu"
      onContextMenu={(event) => {
        event.preventDefault();
        event.stopPropagation();
      }}
    >
      {items.length === 0 && <div className="ctx-menu__empty">{TEXTS.noActions}</div>}
      {items.map((item) => {
        const Icon = ICONS[item.action];
        return (
          <Fragment key={item.action}>
            {item.dividerBefore && <div className="ctx-menu__divider" />}
            <button
              type="button"
              role="menuitem"
              className={item.danger ? 'ctx-menu__item ctx-menu__item--danger' : 'ctx-menu__item'}
              onClick={() => onChoose(item.action)}
            >
              <span className="ctx-menu__icon">
                <Icon size={16} />
              </span>
              <span className="ctx-menu__label">{item.label}</span>
            </button>
          </Fragment>
        );
      })}
    </div>,
    document.body,
  );
}
