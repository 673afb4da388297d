// What the Packages view derives from the package lists.

type Json = Record<string, unknown>;

export interface InstalledPackage {
  id?: string;
  name?: string;
  dname?: string;
  version?: string;
  desc?: string;
  status?: string;
  is_running?: boolean;
  additional?: {
    description?: string;
    installed_info?: { path?: string };
    status?: string;
    status_origin?: string;
    running_status?: string;
    is_running?: boolean;
    startable?: boolean;
    install_type?: string;
    ctl_uninstall?: boolean;
  };
}

export interface OfferedPackage {
  id: string;
  dname?: string;
  version?: string;
  desc?: string;
  category?: string;
  beta?: boolean;
  link?: string;
  md5?: string;
  size?: number | string;
  icon?: string;
  thumbnail?: string[];
}

export function packagesOf<T>(reply: unknown): T[] {
  const data = (reply as Json | null)?.data as Json | undefined;
  return Array.isArray(data?.packages) ? (data.packages as T[]) : [];
}

export function isPackageRunning(pkg: InstalledPackage): boolean {
  const a = pkg.additional ?? {};
  return (
    a.status === 'running' ||
    a.status_origin === 'running' ||
    a.running_status === 'running' ||
    a.is_running === true ||
    pkg.status === 'running' ||
    pkg.is_running === true
  );
}

export function isPackageStartable(pkg: InstalledPackage): boolean {
  return pkg.additional?.startable === true;
}

export function isSystemPackage(pkg: InstalledPackage): boolean {
  return pkg.additional?.install_type === 'system' && pkg.additional?.ctl_uninstall !== true;
}

export function packageKey(pkg: InstalledPackage): string {
  return pkg.id ?? pkg.name ?? '';
}

export function installedName(pkg: InstalledPackage): string {
  return pkg.dname ?? pkg.name ?? pkg.id ?? '';
}

export function installedShown(list: InstalledPackage[], search: string): InstalledPackage[] {
  const needle = search.toLowerCase();
  const shown = list.filter((pkg) => installedName(pkg).toLowerCase().includes(needle));
  return [...shown.filter(isPackageRunning), ...shown.filter((pkg) => !isPackageRunning(pkg))];
}

export function offeredOnly(list: OfferedPackage[]): OfferedPackage[] {
  return list.filter((pkg) => pkg.beta !== true);
}

export function offeredShown(list: OfferedPackage[], search: string, category: string): OfferedPackage[] {
  const needle = search.toLowerCase();
  return list.filter((pkg) => {
    const matches = (pkg.dname ?? pkg.id ?? '').toLowerCase().includes(needle) || (pkg.desc ?? '').toLowerCase().includes(needle);
    return matches && (category === 'all' || pkg.category === category);
  });
}

export function categoriesOf(list: OfferedPackage[]): string[] {
  const names = new Set<string>();
  for (const pkg of list) if (typeof pkg.category === 'string' && pkg.category) names.add(pkg.category);
  return [...names].sort((a, b) => (a < b ? -1 : a > b ? 1 : 0));
}

/** The volume of the first installed package's path ("/volume2/@appstore/x" gives "/volume2"), if any. */
export function detectedVolume(list: InstalledPackage[]): string | null {
  if (list.length === 0) return null;
  const path = list[0].additional?.installed_info?.path ?? '';
  const match = /^\/volume\d+/.exec(path);
  return match ? match[0] : null;
}

/** A package can be installed only from a download link. */
export function canInstall(pkg: OfferedPackage): boolean {
  return typeof pkg.link === 'string' && pkg.link !== '';
}

/** A size as a whole byte count: a number, or a text of digits; anything else is 0. */
export function sizeOf(value: unknown): number {
  if (typeof value === 'number') return Number.isSafeInteger(value) && value >= 0 ? value : 0;
  if (typeof value === 'string' && /^\d+$/.test(value.trim())) {
    const parsed = Number(value.trim());
    return Number.isSafeInteger(parsed) ? parsed : 0;
  }
  return 0;
}

export function installArgs(pkg: OfferedPackage, volume: string) {
  return { id: pkg.id, url: pkg.link ?? '', volume, size: sizeOf(pkg.size), checksum: pkg.md5 ?? '' };
}

/** "Error code: {code}", an empty line, and the reply's `error` (else the reply) as indented JSON. */
export function refusalMessage(reply: unknown): string {
  const object = (reply ?? {}) as Json;
  const error = object.error as Json | undefined;
  const code = error?.code;
  const shownCode = code == null || code === 0 ? 'unknown' : String(code);
  return `Error code: ${shownCode}\n\n${JSON.stringify(error ?? reply, null, 2)}`;
}

/**
 * An installation's failure as the page shows it: the words first, and the
 * reply they carry ("Response: {reply}", or the JSON under "Error code: ...")
 * beneath them, preformatted.
 */
export function installFailure(message: string): { title: string; lead: string; detail: string | null } {
  const title = 'Installation Failed';
  const response = message.indexOf('Response: ');
  if (response >= 0) return { title, lead: message.slice(0, response + 'Response:'.length), detail: message.slice(response + 'Response: '.length) };
  const blank = message.indexOf('\n\n');
  if (blank >= 0) return { title, lead: message.slice(0, blank), detail: message.slice(blank + 2) };
  return { title, lead: message, detail: null };
}
