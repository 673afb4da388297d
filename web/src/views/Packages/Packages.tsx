import { RunBadge } from '../../components/RunBadge';
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { CircleCheckBig, CirclePlay, CircleStop, Download, Grid3x3, LoaderCircle, Package, RefreshCw, Search, Trash2 } from 'lucide-react';
import { call } from '../../commands';
import { DeviceStateNotice } from '../../components/DeviceStateNotice';
import { StatBox } from '../../components/StatBox';
import { useDeviceQuery } from '../../components/useDeviceQuery';
import { replyState } from '../../lib/deviceState';
import { failureLine, refusalWords } from '../../lib/failureWords';
import { bugLog } from '../../lib/bugLog';
import { errorText } from '../../lib/invoke';
import { useInstallStore } from '../../stores/installStore';
import { useConfirmDialog } from '../../components/useConfirmDialog';
import {
  canInstall,
  categoriesOf,
  detectedVolume,
  installArgs,
  installedName,
  installedShown,
  installFailure,
  isPackageRunning,
  isPackageStartable,
  isSystemPackage,
  offeredOnly,
  offeredShown,
  packageKey,
  packagesOf,
  refusalMessage,
  type InstalledPackage,
  type OfferedPackage,
} from './packageValues';
import './Packages.css';

interface PackageCardProps {
  pkg: InstalledPackage;
  running: boolean;
  startable: boolean;
  systemPkg: boolean;
  actionLoading: string | null;
  onStartStop: () => void;
  onUninstall: () => void;
}

function PackageCard({ pkg, running, startable, systemPkg, actionLoading, onStartStop, onUninstall }: PackageCardProps) {
  const busy = actionLoading === packageKey(pkg);
  const description = pkg.additional?.description || pkg.desc;
  return (
    <div className={`package-card${running ? ' package-card--running' : ''}`} data-package={packageKey(pkg)}>
      <div className="package-card__icon">
        <Package size={18} />
      </div>
      <div className="package-card__info">
        <div className="package-card__name">{installedName(pkg)}</div>
        <div className="package-card__version">v{pkg.version ?? '?'}</div>
        {description && <div className="package-card__desc">{description}</div>}
      </div>
      <RunBadge running={running} className="package-card__badge" />
      <div className="package-card__btns">
        {startable && (
          <button
            type="button"
            className={`package-card__action-btn package-card__action-btn--${running ? 'stop' : 'start'}`}
            title={running ? 'Stop' : 'Start'}
            disabled={busy}
            onClick={onStartStop}
          >
            {busy ? <LoaderCircle size={14} className="animate-spin" /> : running ? <CircleStop size={14} /> : <CirclePlay size={14} />}
          </button>
        )}
        {!systemPkg && (
          <button
            type="button"
            className="package-card__action-btn package-card__action-btn--uninstall"
            title="Uninstall"
            disabled={busy}
            onClick={onUninstall}
          >
            <Trash2 size={14} />
          </button>
        )}
      </div>
    </div>
  );
}

interface ServerCardProps {
  pkg: OfferedPackage;
  isInstalled: boolean;
  /** The package being installed, if any: one installation runs at a time. */
  installing: string | null;
  onInstall: () => void;
}

function ServerCard({ pkg, isInstalled, installing, onInstall }: ServerCardProps) {
  const picture = pkg.icon || (Array.isArray(pkg.thumbnail) ? pkg.thumbnail[0] : undefined);
  const [failed, setFailed] = useState(false);
  const busy = installing === pkg.id;
  return (
    <div className="server-card" data-package={pkg.id}>
      <div className="server-card__icon">
        {picture && !failed && <img src={picture} alt={pkg.dname ?? pkg.id} onError={() => setFailed(true)} />}
        <Package size={22} className={`server-card__icon-fallback${picture && !failed ? ' server-card__icon-fallback--hidden' : ''}`} />
      </div>
      <div className="server-card__info">
        <div className="server-card__name">{pkg.dname ?? pkg.id}</div>
        <div className="server-card__version">v{pkg.version}</div>
        {pkg.desc && <div className="server-card__desc">{pkg.desc}</div>}
        {pkg.category && <span className="server-card__category">{pkg.category}</span>}
      </div>
      <div className="server-card__side">
        {isInstalled ? (
          <span className="server-card__installed-badge">
            <CircleCheckBig size={12} /> Installed
          </span>
        ) : canInstall(pkg) ? (
          <button
            type="button"
            className="server-card__install-btn"
            disabled={installing !== null}
            title={installing !== null && !busy ? 'Another installation is running' : undefined}
            onClick={onInstall}
          >
            {busy ? <LoaderCircle size={12} className="animate-spin" /> : <Download size={12} />}
            {busy ? 'Installing...' : 'Install'}
          </button>
        ) : null}
      </div>
    </div>
  );
}

export default function Packages() {
  const [tab, setTab] = useState<'installed' | 'available'>('installed');
  const [search, setSearch] = useState('');
  const [actionPackage, setActionPackage] = useState<string | null>(null);
  const [category, setCategory] = useState('all');
  const volumeRef = useRef('/volume1');
  const { showDialog, DialogComponent } = useConfirmDialog();
  const installing = useInstallStore((state) => state.running);
  const installedCount = useInstallStore((state) => state.installedCount);
  const runInstall = useInstallStore((state) => state.install);

  const installedQuery = useDeviceQuery('installed', () => call('package_list_installed', {}), {
    onAnswer(reply) {
      const volume = detectedVolume(packagesOf<InstalledPackage>(reply));
      if (volume) volumeRef.current = volume;
    },
    onFailure: (text) => bugLog.error('[Packages] Installed list:', text),
  });
  const offeredQuery = useDeviceQuery('offered', () => call('package_list_server', {}), {
    onFailure: (text) => bugLog.error('[Packages] Offered list:', text),
  });
  // A list is shown, and counted, only while its latest read was answered.
  const installedRead = installedQuery.state.kind === 'answered';
  const offeredRead = offeredQuery.state.kind === 'answered';
  const installed = useMemo(() => (installedRead ? packagesOf<InstalledPackage>(installedQuery.data) : []), [installedRead, installedQuery.data]);
  const offered = useMemo(() => (offeredRead ? offeredOnly(packagesOf<OfferedPackage>(offeredQuery.data)) : []), [offeredRead, offeredQuery.data]);
  const installedLoading = installedQuery.loading;
  const offeredLoading = offeredQuery.loading;

  const { reload: reloadInstalled } = installedQuery;
  const { reload: reloadOffered } = offeredQuery;
  const refresh = useCallback(() => {
    void reloadInstalled();
    void reloadOffered();
  }, [reloadInstalled, reloadOffered]);

  // An installation that succeeded while this view is shown lists the packages afresh.
  const installsSeen = useRef(installedCount);
  useEffect(() => {
    if (installsSeen.current === installedCount) return;
    installsSeen.current = installedCount;
    void reloadInstalled();
  }, [installedCount, reloadInstalled]);

  const failure = (title: string, message: string) => showDialog({ title, message, variant: 'danger', showCancel: false, confirmText: 'OK' });

  // The list is asked afresh once the action's reply is back: the device has then done it or refused.
  const startStop = async (pkg: InstalledPackage) => {
    const id = packageKey(pkg);
    const running = isPackageRunning(pkg);
    const action = running ? 'stop' : 'start';
    setActionPackage(id);
    try {
      const reply = await call(`package_${action}`, { id });
      const reloaded = reloadInstalled();
      const refused = replyState(reply);
      if (refused.kind === 'refused') await failure(`Failed to ${action} package`, failureLine(refusalWords(refused.code)));
      await reloaded;
    } catch (reason) {
      await failure(`Failed to ${action} package`, errorText(reason) || 'Unknown error');
    } finally {
      setActionPackage(null);
    }
  };

  const install = async (pkg: OfferedPackage) => {
    const name = pkg.dname ?? pkg.id;
    const confirmed = await showDialog({
      title: `Install ${name}?`,
      message: pkg.desc || 'This package will be downloaded and installed on your NAS.',
      variant: 'info',
      confirmText: 'Install',
    });
    if (!confirmed) return;
    const volume = volumeRef.current;
    // The page keeps the installation: it goes on, and its outcome shows, wherever the user goes meanwhile.
    await runInstall({ id: pkg.id, name }, async () => {
      try {
        const reply = await call('package_install', installArgs(pkg, volume));
        if (reply?.success === false) return { kind: 'failed', ...installFailure(refusalMessage(reply)) };
        return { kind: 'installed', message: `${name} has been successfully installed.` };
      } catch (reason) {
        return { kind: 'failed', ...installFailure(errorText(reason) || 'Could not install the package.') };
      }
    });
  };

  const uninstall = async (pkg: InstalledPackage) => {
    const name = pkg.dname ?? pkg.name;
    const confirmed = await showDialog({
      title: `Uninstall ${name}?`,
      message: 'The package and its configuration may be removed. This action cannot be undone.',
      variant: 'danger',
      confirmText: 'Uninstall',
    });
    if (!confirmed) return;
    const id = packageKey(pkg);
    setActionPackage(id);
    try {
      const reply = await call('package_uninstall', { id });
      if (reply?.success === false) {
        await failure('Uninstall Failed', refusalMessage(reply));
      } else {
        await reloadInstalled();
        await showDialog({
          title: 'Uninstalled',
          message: `${name} has been successfully removed.`,
          variant: 'info',
          showCancel: false,
          confirmText: 'OK',
        });
      }
    } catch (reason) {
      await failure('Uninstall Failed', errorText(reason) || 'Could not uninstall the package.');
    } finally {
      setActionPackage(null);
    }
  };

  const shownInstalled = useMemo(() => installedShown(installed, search), [installed, search]);
  const running = shownInstalled.filter(isPackageRunning);
  const stopped = shownInstalled.filter((pkg) => !isPackageRunning(pkg));
  const shownOffered = useMemo(() => offeredShown(offered, search, category), [offered, search, category]);
  const categories = useMemo(() => categoriesOf(offered), [offered]);
  const installedIds = useMemo(() => new Set(installed.map(packageKey)), [installed]);

  const packageCard = (pkg: InstalledPackage) => (
    <PackageCard
      key={packageKey(pkg)}
      pkg={pkg}
      running={isPackageRunning(pkg)}
      startable={isPackageStartable(pkg)}
      systemPkg={isSystemPackage(pkg)}
      actionLoading={actionPackage}
      onStartStop={() => void startStop(pkg)}
      onUninstall={() => void uninstall(pkg)}
    />
  );

  return (
    <section className="packages" data-view="Packages">
      <header className="packages__header">
        <div className="packages__tabs">
          <button type="button" className={`packages__tab${tab === 'installed' ? ' packages__tab--active' : ''}`} onClick={() => setTab('installed')}>
            <Package size={13} /> Installed <span className="packages__tab-count">{installedRead ? installed.length : '—'}</span>
          </button>
          <button type="button" className={`packages__tab${tab === 'available' ? ' packages__tab--active' : ''}`} onClick={() => setTab('available')}>
            <Grid3x3 size={13} /> All Packages <span className="packages__tab-count">{offeredRead ? offered.length : '—'}</span>
          </button>
        </div>
        <div className="packages__tools">
          <label className="search-box packages__search">
            <Search size={12} />
            <input
              value={search}
              placeholder={tab === 'installed' ? 'Search installed...' : 'Search all packages...'}
              onChange={(event) => setSearch(event.target.value)}
            />
          </label>
          {tab === 'available' && (
            <select className="select packages__category" aria-label="Category" value={category} onChange={(event) => setCategory(event.target.value)}>
              <option value="all">All Categories</option>
              {categories.map((name) => (
                <option key={name} value={name}>
                  {name}
                </option>
              ))}
            </select>
          )}
          <button type="button" className="btn btn-ghost btn-icon" title="Refresh" onClick={refresh}>
            <RefreshCw size={15} className={installedLoading || offeredLoading ? 'animate-spin' : undefined} />
          </button>
        </div>
      </header>
      {tab === 'installed'
        ? !installedLoading && <DeviceStateNotice state={installedQuery.state} what="the installed packages" inline onRetry={() => void reloadInstalled()} />
        : !offeredLoading && <DeviceStateNotice state={offeredQuery.state} what="the packages offered" inline onRetry={() => void reloadOffered()} />}
      {tab === 'installed' ? (
        <div className="packages__list">
          <div className="packages__stats">
            <StatBox view="packages" value={installedRead ? shownInstalled.length : null} label="Total" />
            <StatBox view="packages" value={installedRead ? running.length : null} label="Running" tone="running" />
            <StatBox view="packages" value={installedRead ? stopped.length : null} label="Stopped" tone="stopped" />
          </div>
          {running.length > 0 && (
            <>
              <div className="packages__section-label">Running ({running.length})</div>
              {running.map(packageCard)}
            </>
          )}
          {stopped.length > 0 && (
            <>
              <div className="packages__section-label">Stopped ({stopped.length})</div>
              {stopped.map(packageCard)}
            </>
          )}
          {!installedLoading && installedRead && shownInstalled.length === 0 && (
            <div className="packages__empty">{search ? 'No packages match your search' : 'No packages installed'}</div>
          )}
        </div>
      ) : (
        <div className="packages__grid">
          {offeredLoading ? (
            <div className="packages__loading">
              <LoaderCircle size={22} className="animate-spin" />
              Loading packages from Synology server...
            </div>
          ) : !offeredRead ? null : shownOffered.length === 0 ? (
            <div className="packages__empty">{search ? 'No packages match your search' : 'No packages available'}</div>
          ) : (
            shownOffered.map((pkg) => (
              <ServerCard
                key={pkg.id}
                pkg={pkg}
                isInstalled={installedIds.has(pkg.id)}
                installing={installing?.id ?? null}
                onInstall={() => void install(pkg)}
              />
            ))
          )}
        </div>
      )}
      {DialogComponent}
    </section>
  );
}
