import { fileKind } from './formats';
import { SpriteIcon } from './IconSprite';

export function FileIcon({ name, isdir }: { name: string; isdir: boolean }) {
  const kind = fileKind(name, isdir);
  return <SpriteIcon icon={kind} size={18} className={`filestation__icon-${kind}`} />;
}
