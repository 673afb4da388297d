import { Activity, CircleUserRound, Container, Film, FolderOpen, Image, LayoutDashboard, Package, ScrollText, Users, type LucideIcon } from 'lucide-react';

export interface NavItem {
  label: string;
  path: string;
  icon: LucideIcon;
  colorClass: string;
}

export const MAIN_NAV_ITEMS: readonly NavItem[] = [
  { label: 'Dashboard', path: '/app/dashboard', icon: LayoutDashboard, colorClass: 'icon--dashboard' },
  { label: 'File Station', path: '/app/files', icon: FolderOpen, colorClass: 'icon--files' },
  { label: 'Media', path: '/app/media', icon: Film, colorClass: 'icon--media' },
  { label: 'Photos', path: '/app/photos', icon: Image, colorClass: 'icon--photos' },
];

export const ADMIN_NAV_ITEMS: readonly NavItem[] = [
  { label: 'Resource Monitor', path: '/app/monitor', icon: Activity, colorClass: 'icon--monitor' },
  { label: 'Users & Groups', path: '/app/users', icon: Users, colorClass: 'icon--users' },
  { label: 'Packages', path: '/app/packages', icon: Package, colorClass: 'icon--packages' },
  { label: 'Docker', path: '/app/docker', icon: Container, colorClass: 'icon--docker' },
  { label: 'Log Center', path: '/app/logs', icon: ScrollText, colorClass: 'icon--monitor' },
];

export const BOTTOM_NAV_ITEM: NavItem = {
  label: 'NAS Account',
  path: '/app/settings',
  icon: CircleUserRound,
  colorClass: 'icon--settings',
};
