import { useState } from 'react';
import { closeWindow, minimizeWindow, toggleMaximizeWindow } from '../lib/windowControls';
import { bugLog } from '../lib/bugLog';
import { errorText } from '../lib/invoke';

const glyphProps = {
  width: 8,
  height: 8,
  viewBox: '0 0 8 8',
  fill: 'none',
  stroke: 'currentColor',
  strokeLinecap: 'round' as const,
  strokeLinejoin: 'round' as const,
  'aria-hidden': true,
};

function reportFailure(operation: string) {
  return (reason: unknown) => bugLog.warn(`Window ${operation} failed:`, errorText(reason));
}

export function WindowButtons() {
  // Chooses only the title and glyph; the window is asked for its real state
  // on every press.
  const [maximized, setMaximized] = useState(false);

  const onMaximize = () => {
    toggleMaximizeWindow().then(setMaximized, reportFailure('maximize'));
  };

  return (
    <div className="titlebar__traffic-lights">
      <button
        type="button"
        className="titlebar__light titlebar__light--close"
        title="Close"
        aria-label="Close"
        onClick={() => closeWindow().catch(reportFailure('close'))}
      >
        <svg {...glyphProps} strokeWidth={1.2}>
          <path d="M1 1L7 7" />
          <path d="M7 1L1 7" />
        </svg>
      </button>
      <button
        type="button"
        className="titlebar__light titlebar__light--minimize"
        title="Minimize"
        aria-label="Minimize"
        onClick={() => minimizeWindow().catch(reportFailure('minimize'))}
      >
        <svg {...glyphProps} strokeWidth={1.2}>
          <path d="M1 4H7" />
        </svg>
      </button>
      <button
        type="button"
        className="titlebar__light titlebar__light--maximize"
        title={maximized ? 'Restore' : 'Maximize'}
        aria-label={maximized ? 'Restore' : 'Maximize'}
        onClick={onMaximize}
      >
        {maximized ? (
          <svg {...glyphProps} strokeWidth={1.0}>
            <path d="M1 2.5L4 0.5L7 2.5" />
            <path d="M1 5.5L4 7.5L7 5.5" />
          </svg>
        ) : (
          <svg {...glyphProps} strokeWidth={1.0}>
            <path d="M1 5.5L4 0.5L7 5.5" />
          </svg>
        )}
      </button>
    </div>
  );
}
