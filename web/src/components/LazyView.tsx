import { useEffect, useState, type ComponentType } from 'react';
import { AlertTriangle, RefreshCw } from 'lucide-react';
import './DeviceStateNotice.css';
import './LazyView.css';

type ViewModule = { default: ComponentType };

/** A view's code, loaded the first time the view is shown and kept for the page's life. */
export interface ViewLoader {
  load(): Promise<ViewModule>;
  loaded: ComponentType | null;
}

export function viewLoader(load: () => Promise<ViewModule>): ViewLoader {
  return { load, loaded: null };
}

interface Props {
  view: ViewLoader;
  /** The view's name, for "Loading {name}...". */
  name: string;
}

/** Says that a view's code is on its way, in the place the view takes. */
export function ViewLoading({ name }: { name: string }) {
  return (
    <div className="view-loading" data-view-loading={name}>
      <div className="device-state device-state--loading" role="status">
        <RefreshCw size={14} className="animate-spin" /> Loading {name}...
      </div>
    </div>
  );
}

function ViewSlot({ view, name }: Props) {
  const [View, setView] = useState<ComponentType | null>(() => view.loaded);
  const [failure, setFailure] = useState<string | null>(null);

  useEffect(() => {
    if (View) return;
    let live = true;
    view.load().then(
      (module) => {
        view.loaded = module.default;
        if (live) setView(() => module.default);
      },
      (reason: unknown) => live && setFailure(reason instanceof Error ? reason.message : String(reason)),
    );
    return () => {
      live = false;
    };
  }, [view, View]);

  // Focus that the route change took away (it sat in the view that left) goes to
  // the content area, so that Tab goes on from the new view instead of from the
  // top of the page.
  useEffect(() => {
    if (!View) return;
    const focused = document.activeElement;
    if (focused !== null && focused !== document.body) return;
    document.querySelector<HTMLElement>('.app-layout__content')?.focus({ preventScroll: true });
  }, [View]);

  if (View) return <View />;
  if (failure === null) return <ViewLoading name={name} />;
  return (
    <div className="view-loading" data-view-loading={name}>
      <div className="device-state device-state--failed" role="alert">
        <AlertTriangle size={16} className="device-state__icon" />
        <div className="device-state__text">
          <strong className="device-state__words">The {name} view could not be loaded.</strong>
          <span className="device-state__detail">{failure}</span>
        </div>
      </div>
    </div>
  );
}

/**
 * A view whose code loads the first time it is opened, with its loading line
 * meanwhile (not a Suspense boundary: its reveal waits on a timer of its own,
 * which the page's clock may hold). Each view has a slot of its own (keyed by
 * its name), so a route change never goes on showing the view that was left.
 */
export function LazyView({ view, name }: Props) {
  return <ViewSlot key={name} view={view} name={name} />;
}
