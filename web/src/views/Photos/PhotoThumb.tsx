import { Image as ImageIcon, LoaderCircle } from 'lucide-react';
import { createContext, memo, useContext, useEffect, useRef, useState } from 'react';
import { call } from '../../commands';
import type { ThumbSize } from './photoModel';
import { fetchThumbnail, thumbnailCache, thumbnailCacheKey, thumbnailQueue, type ThumbnailRequest } from './thumbnails';

/** Which device the pictures come from: part of every cache key. */
export const PhotoDeviceContext = createContext('');

/**
 * How long a picture may take before its loading box shows the turning icon. A
 * picture that comes quicker never shows it: a scrolled grid then starts no
 * animation (each one a layer of its own) for tiles whose pictures arrive at once.
 */
export const SPINNER_DELAY_MS = 250;

interface PhotoThumbProps {
  id: number;
  cacheKey?: string;
  shared: boolean;
  size?: ThumbSize;
  alt: string;
  className?: string;
}

function getThumbnail(request: ThumbnailRequest): Promise<string> {
  return call('photo_get_thumbnail', { request });
}

export const PhotoThumb = memo(function PhotoThumb({ id, cacheKey, shared, size = 'm', alt, className }: PhotoThumbProps) {
  const device = useContext(PhotoDeviceContext);
  const key = thumbnailCacheKey(device, shared ? 'shared' : 'personal', id, size, cacheKey);
  const [shown, setShown] = useState<{ key: string; url: string } | null>(() => {
    const url = thumbnailCache.get(key);
    return url ? { key, url } : null;
  });
  const [failed, setFailed] = useState<string | null>(null);
  const [slow, setSlow] = useState<string | null>(null);
  // The inputs the element shows now; a picture that arrives for other inputs is dropped.
  const current = useRef(key);
  current.current = key;

  useEffect(() => {
    setFailed(null);
    const cached = thumbnailCache.get(key);
    if (cached) {
      setShown({ key, url: cached });
      return;
    }
    setShown(null);
    if (!cacheKey || id === 0) {
      setFailed(key);
      return;
    }
    let live = true;
    const wanted = () => live && current.current === key;
    const request: ThumbnailRequest = { id, cache_key: cacheKey, size, shared };
    const spinner = window.setTimeout(() => setSlow(key), SPINNER_DELAY_MS);
    thumbnailQueue
      .enqueue(() => fetchThumbnail(getThumbnail, request, wanted), wanted)
      .then(
        (url) => {
          if (!wanted()) return;
          thumbnailCache.put(key, url);
          setShown({ key, url });
        },
        () => {
          if (wanted()) setFailed(key);
        },
      )
      .finally(() => window.clearTimeout(spinner));
    return () => {
      live = false;
      window.clearTimeout(spinner);
    };
  }, [key, id, cacheKey, size, shared]);

  const classes = (base: string) => (className ? `${base} ${className}` : base);
  if (shown && shown.key === key) return <img className={className} src={shown.url} alt={alt} draggable={false} />;
  if (failed === key)
    return (
      <div className={classes('photos__thumb-fallback')}>
        <ImageIcon size={size === 'xl' ? 42 : 24} />
      </div>
    );
  return <div className={classes('photos__thumb-loading')}>{slow === key && <LoaderCircle size={size === 'xl' ? 30 : 18} className="spin" />}</div>;
});
