import { useState, type ReactNode } from 'react';
import { Film, Play, Star } from 'lucide-react';
import type { MediaItem } from './libraryLogic';
import { videoTitle } from './mediaNames';

function MediaCard({ item, onPlay }: { item: MediaItem; onPlay(item: MediaItem): void }) {
  const picture = item.posterUrl ?? item.thumbnailUrl;
  const [failed, setFailed] = useState(false);
  const showPicture = !!picture && !failed;
  const title = videoTitle(item);
  return (
    <button type="button" className="media-card" data-testid="media-card" title={item.name} onClick={() => onPlay(item)}>
      <div className="media-card__poster">
        {showPicture && <img src={picture} alt={title} loading="lazy" onError={() => setFailed(true)} />}
        <div className={showPicture ? 'media-card__no-poster' : 'media-card__no-poster media-card__no-poster--visible'}>
          <Film size={28} />
          <span className="media-card__no-poster-name">{title}</span>
        </div>
        <div className="media-card__overlay"><Play className="media-card__play-icon" size={28} /></div>
        {item.rating !== undefined && item.rating > 0 && (
          <span className="media-card__rating"><Star size={9} /> {item.rating.toFixed(1)}</span>
        )}
      </div>
      <div className="media-card__info">
        <div className="media-card__name">{title}</div>
        {item.year && <div className="media-card__year">{item.year}</div>}
      </div>
    </button>
  );
}

export function MediaRow({ title, icon, items, onPlay }: { title: string; icon: ReactNode; items: MediaItem[]; onPlay(item: MediaItem): void }) {
  return (
    <section className="media-row" data-testid="media-row" aria-label={title}>
      <div className="media-row__header">
        {icon}
        <h3 className="media-row__title">{title}</h3>
        <span className="media-row__count">{items.length}</span>
      </div>
      <div className="media-row__scroll">
        {items.map((item) => <MediaCard key={item.id} item={item} onPlay={onPlay} />)}
      </div>
    </section>
  );
}
