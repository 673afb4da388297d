import type { CSSProperties } from 'react';
import './NasLoading.css';

export interface NasLoadingProps {
  nasName?: string;
}

const PARTICLE_COUNT = 20;

function particleStyle(): CSSProperties {
  return {
    left: `${Math.random() * 100}%`,
    top: `${Math.random() * 100}%`,
    animationDelay: `${Math.random() * 5}s`,
    animationDuration: `${3 + Math.random() * 4}s`,
  };
}

/** The "Connecting" screen of the content area while a device is being signed in to. */
export function NasLoading({ nasName }: NasLoadingProps) {
  return (
    <div className="nas-loading" role="status">
      <div className="nas-loading__particles" aria-hidden="true">
        {Array.from({ length: PARTICLE_COUNT }, (_, index) => (
          <span key={index} className="nas-loading__particle" style={particleStyle()} />
        ))}
      </div>
      <div className="nas-loading__card">
        <div className="nas-loading__spinner">
          <span className="nas-loading__ring" />
          <span className="nas-loading__ring nas-loading__ring--inner" />
          <span className="nas-loading__pulse" />
        </div>
        {nasName && <div className="nas-loading__name">{nasName}</div>}
        <div className="nas-loading__text">
          Connecting
          <span className="nas-loading__dots" />
        </div>
      </div>
    </div>
  );
}
