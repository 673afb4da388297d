import { LoaderCircle } from 'lucide-react';
import type { ReactNode } from 'react';

export function Empty({ icon, title, line, children }: { icon: ReactNode; title: string; line: string; children?: ReactNode }) {
  return (
    <div className="photos__empty">
      {icon}
      <h3>{title}</h3>
      <p>{line}</p>
      {children}
    </div>
  );
}

export function Loading({ text }: { text: string }) {
  return (
    <div className="photos__loading">
      <LoaderCircle size={26} className="spin" />
      <span>{text}</span>
    </div>
  );
}
