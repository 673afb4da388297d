import { Suspense, useEffect, type ComponentType, type LazyExoticComponent } from 'react';
import { RefreshCw } from 'lucide-react';
import './DeviceStateNotice.css';
import './LazyView.css';

interface Props {
  /** The view, loaded when it is first shown (React.lazy). */
  view: LazyExoticComponent<ComponentType>;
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

/**
 * Focus that the route change took away (it sat in the view that left) goes to
 * the content area, so that Tab goes on from the new view instead of from the
 * top of the page.
 */
function KeepFocus() {
  useEffect(() => {
    const focused = document.activeElement;
    if (focused !== null && focused !== document.body) return;
    document.querySelector<HTMLElement>('.app-layout__content')?.focus({ preventScroll: true });
  }, []);
  return null;
}

/**
 * A view whose code loads the first time it is opened, with its loading state
 * meanwhile. Each view has a boundary of its own (keyed by its name): a route
 * change inside one boundary would go on showing the view that was left until
 * the next one's code came.
 */
export function LazyView({ view: View, name }: Props) {
  return (
    <Suspense key={name} fallback={<ViewLoading name={name} />}>
      <KeepFocus />
      <View />
    </Suspense>
  );
}
