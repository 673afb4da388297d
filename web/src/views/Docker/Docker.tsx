import { RunBadge } from '../../components/RunBadge';
import { useEffect, useMemo, useRef, useState } from 'react';
import { CircleAlert, Container, Cpu, MemoryStick, Play, RefreshCw, RotateCw, Search, Square } from 'lucide-react';
import { call } from '../../commands';
import { errorText } from '../../lib/invoke';
import {
  actionRejectionError,
  actionReplyError,
  containerRecords,
  failedListOutcome,
  filterContainers,
  formatCpu,
  formatMemory,
  formatUptime,
  isRunning,
  listOutcomeState,
  rejectedListOutcome,
  runningSeconds,
  withResources,
  type ContainerAction,
  type ContainerRecord,
  type ListOutcome,
} from './dockerValues';
import { DeviceStateNotice } from '../../components/DeviceStateNotice';
import { StatBox } from '../../components/StatBox';
import { useDeviceQuery } from '../../components/useDeviceQuery';
import './Docker.css';

const POLL_MS = 10_000;
const AFTER_ACTION_MS = 1_500;

// A container's action button: its title, icon and colour class; the restart icon
// turns while an action is pending.
const ACTION_BUTTONS: Record<ContainerAction, { title: string; Icon: typeof Play }> = {
  restart: { title: 'Restart', Icon: RotateCw },
  stop: { title: 'Stop', Icon: Square },
  start: { title: 'Start', Icon: Play },
};

function ActionButton({ action, pending, onClick }: { action: ContainerAction; pending: boolean; onClick: () => void }) {
  const { title, Icon } = ACTION_BUTTONS[action];
  return (
    <button type="button" className={`docker-card__action docker-card__action--${action}`} title={title} disabled={pending} onClick={onClick}>
      <Icon size={14} className={action === 'restart' && pending ? 'animate-spin' : undefined} />
    </button>
  );
}

interface DockerCardProps {
  container: ContainerRecord;
  onAction: (name: string, action: ContainerAction) => void;
  pending: boolean;
}

/** One of a running container's figures. */
function Resource({ Icon, value, label }: { Icon: typeof Cpu; value: string; label: string }) {
  return (
    <div className="docker-card__resource">
      <span className="docker-card__resource-value">
        <Icon size={11} /> {value}
      </span>
      <span className="docker-card__resource-label">{label}</span>
    </div>
  );
}

function DockerCard({ container, onAction, pending }: DockerCardProps) {
  const running = isRunning(container);
  const seconds = runningSeconds(container.up_time, Date.now() / 1000);
  const hasFigures = container.cpu !== undefined || container.memory !== undefined;
  return (
    <div className={`docker-card${running ? ' docker-card--running' : ''}`} data-container={container.name}>
      <div className="docker-card__icon">
        <Container size={18} />
      </div>
      <div className="docker-card__info">
        <div className="docker-card__name" title={container.name}>
          {container.name}
        </div>
        <div className="docker-card__image" title={container.image}>
          {container.image}
        </div>
        {running && seconds > 0 && <div className="docker-card__uptime">Up {formatUptime(seconds)}</div>}
      </div>
      {running && hasFigures && (
        <>
          <Resource Icon={Cpu} value={formatCpu(container.cpu)} label="CPU" />
          <Resource Icon={MemoryStick} value={formatMemory(container.memory)} label="MEM" />
        </>
      )}
      <RunBadge running={running} className="docker-card__badge" />
      <div className="docker-card__actions">
        {(running ? (['restart', 'stop'] as const) : (['start'] as const)).map((action: ContainerAction) => (
          <ActionButton key={action} action={action} pending={pending} onClick={() => onAction(container.name, action)} />
        ))}
      </div>
    </div>
  );
}

// One load: the list, then the figures; a refused or failed list says what it means.
async function loadContainers(): Promise<ListOutcome> {
  try {
    const reply = await call('docker_list', {});
    if (reply?.success !== true) return failedListOutcome(reply);
    let list = containerRecords(reply);
    try {
      list = withResources(list, await call('docker_get_resource', {}));
    } catch {
      // The figures stay out; the list shows.
    }
    return { kind: 'list', list };
  } catch (reason) {
    return rejectedListOutcome(errorText(reason));
  }
}

export default function Docker() {
  // Null until a list was answered: no count and no empty list before that.
  const [containers, setContainers] = useState<ContainerRecord[] | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [search, setSearch] = useState('');
  const [pending, setPending] = useState<string | null>(null);
  const [available, setAvailable] = useState(true);
  const timers = useRef(new Set<ReturnType<typeof setTimeout>>());

  // Refresh and the reload after an action drop the reply of a load still
  // waiting and ask once more when it is back; the poll's ticks wait for it.
  const { loading, reload, state } = useDeviceQuery('containers', loadContainers, {
    pollMs: POLL_MS,
    classify: listOutcomeState,
    onAsk: () => setError(null),
    onAnswer(outcome) {
      if (outcome.kind === 'list') {
        setContainers(outcome.list);
        setAvailable(true);
      } else if (outcome.kind === 'unavailable') setAvailable(false);
    },
  });

  useEffect(() => {
    const pendingTimers = timers.current;
    return () => {
      for (const timer of pendingTimers) clearTimeout(timer);
      pendingTimers.clear();
    };
  }, []);

  const later = (run: () => void, ms: number) => {
    const timer = setTimeout(() => {
      timers.current.delete(timer);
      run();
    }, ms);
    timers.current.add(timer);
  };

  const onAction = async (name: string, action: ContainerAction) => {
    setPending(name);
    try {
      const reply = await call(`docker_${action}`, { name });
      const failure = actionReplyError(action, name, reply);
      if (failure) setError(failure);
      else later(() => void reload(), AFTER_ACTION_MS);
    } catch (reason) {
      setError(actionRejectionError(action, name, errorText(reason)));
    }
    later(() => setPending(null), AFTER_ACTION_MS);
  };

  const shown = useMemo(() => filterContainers(containers ?? [], search), [containers, search]);
  const running = shown.filter(isRunning);
  const stopped = shown.filter((c) => !isRunning(c));
  const runningTotal = containers === null ? null : containers.filter(isRunning).length;
  const groups = [
    ['Running', running],
    ['Stopped', stopped],
  ] as const;

  const card = (container: ContainerRecord) => (
    <DockerCard key={container.name} container={container} onAction={onAction} pending={pending === container.name} />
  );

  const unavailable = !available && !loading;
  return (
    <section className="docker" data-view="Docker">
      <header className="docker__header">
        <h1 className="docker__title">
          <Container size={18} /> Docker
        </h1>
        {!unavailable && (
          <div className="docker__tools">
            <label className="search-box docker__search">
              <Search size={12} />
              <input value={search} placeholder="Search containers..." onChange={(event) => setSearch(event.target.value)} />
            </label>
            <button type="button" className="btn btn-ghost btn-icon" title="Refresh" onClick={() => void reload()}>
              <RefreshCw size={15} className={loading ? 'animate-spin' : undefined} />
            </button>
          </div>
        )}
      </header>
      {unavailable ? (
        <div className="docker__not-installed">
          <Container size={56} />
          <h2>Docker Not Available</h2>
          <p>Container Manager (Docker) is not installed or not running on this NAS. Install it from Package Center to manage containers.</p>
        </div>
      ) : (
        <>
          {error && (
            <div className="docker__error" role="alert">
              <CircleAlert size={14} /> {error}
            </div>
          )}
          {!loading && <DeviceStateNotice state={state} what="the containers" inline onRetry={() => void reload()} />}
          <div className="docker__stats">
            <StatBox view="docker" value={containers?.length ?? null} label="Total" />
            <StatBox view="docker" value={runningTotal} label="Running" tone="running" />
            <StatBox view="docker" value={containers === null || runningTotal === null ? null : containers.length - runningTotal} label="Stopped" />
          </div>
          {groups.map(
            ([label, group]) =>
              group.length > 0 && (
                <div key={label} className="docker__section">
                  <div className="docker__section-label">
                    {label} ({group.length})
                  </div>
                  <div className="docker__list">{group.map(card)}</div>
                </div>
              ),
          )}
          {!loading && state.kind === 'answered' && shown.length === 0 && (
            <div className="docker__empty">
              <Container size={40} />
              <p>{search ? 'No containers match your search' : 'No Docker containers found'}</p>
            </div>
          )}
        </>
      )}
    </section>
  );
}
