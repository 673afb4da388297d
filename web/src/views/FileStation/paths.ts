// Moves within the device's folder tree. "" stands for the list of shared folders.
import { lastSegment } from './fileEntries';

export const ROOT_PATH = '';

/** The parent of a folder; a first-level folder such as /video goes back to the shared folders. */
export function parentPath(path: string): string {
  if (path === ROOT_PATH) return ROOT_PATH;
  const pieces = path.split('/');
  pieces.pop();
  return pieces.length <= 1 ? ROOT_PATH : pieces.join('/');
}

export interface Crumb {
  label: string;
  target: string;
}

/** One crumb per non-empty segment, each leading to the path up to and including it. */
export function crumbsOf(path: string): Crumb[] {
  const crumbs: Crumb[] = [];
  let prefix = '';
  for (const segment of path.split('/')) {
    if (segment === '') continue;
    prefix += `/${segment}`;
    crumbs.push({ label: segment, target: prefix });
  }
  return crumbs;
}

/** The archive's base name: the first target's last segment, "archive" when that is empty. */
export function archiveName(targets: readonly string[]): string {
  return (targets.length > 0 ? lastSegment(targets[0]) : '') || 'archive';
}

export function archivePath(folder: string, targets: readonly string[]): string {
  return `${folder}/${archiveName(targets)}.zip`;
}
