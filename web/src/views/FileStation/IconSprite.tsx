// The row icons drawn once per view and reused by reference: a listing has up
// to 200 rows with four icons each, and a referenced icon costs two elements
// instead of the whole drawing.
import { Download, FileArchive, FileCode, FileHeadphone, FileImage, FilePlay, FileText, FolderOpen, Pencil, Share2, type LucideIcon } from 'lucide-react';
import type { FileKind } from './formats';

export type RowIcon = FileKind | 'download' | 'rename' | 'share';

const DRAWINGS: Record<RowIcon, LucideIcon> = {
  folder: FolderOpen,
  image: FileImage,
  video: FilePlay,
  audio: FileHeadphone,
  archive: FileArchive,
  code: FileCode,
  file: FileText,
  download: Download,
  rename: Pencil,
  share: Share2,
};

const symbolId = (icon: RowIcon) => `filestation-icon-${icon}`;

export function IconSprite() {
  return (
    <svg className="filestation__sprite" aria-hidden="true" width="0" height="0">
      {(Object.keys(DRAWINGS) as RowIcon[]).map((icon) => {
        const Drawing = DRAWINGS[icon];
        return (
          <symbol key={icon} id={symbolId(icon)} viewBox="0 0 24 24">
            <Drawing size={24} />
          </symbol>
        );
      })}
    </svg>
  );
}

export function SpriteIcon({ icon, size, className }: { icon: RowIcon; size: number; className?: string }) {
  return (
    <svg className={className ? `lucide ${className}` : 'lucide'} width={size} height={size} aria-hidden="true">
      <use href={`#${symbolId(icon)}`} />
    </svg>
  );
}
