import type { ReactNode } from 'react';
import { showBidiControls } from '../lib/deviceText';

// Device text in the app's own lines: isolated (its direction never runs into the
// words around it) and laid out in its own direction.

interface DeviceTextProps {
  children: ReactNode;
  className?: string;
  title?: string;
}

export function DeviceText({ children, className, title }: DeviceTextProps) {
  return (
    <bdi dir="auto" className={className ? `device-text ${className}` : 'device-text'} title={title}>
      {children}
    </bdi>
  );
}

/** A file or folder name: isolated, with its direction controls shown (lib/deviceText.ts). */
export function FileName({ name, className }: { name: string; className?: string }) {
  return <DeviceText className={className}>{showBidiControls(name)}</DeviceText>;
}
