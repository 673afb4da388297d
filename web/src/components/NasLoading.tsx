import { BrandLogo } from './BrandLogo';

export interface NasLoadingProps {
  nasName?: string;
}

export function NasLoading({ nasName }: NasLoadingProps) {
  return (
    <div className="nas-loading" role="status">
      <BrandLogo size={64} className="nas-loading__logo" />
      <div className="nas-loading__title">Connecting</div>
      {nasName && <div className="nas-loading__name">{nasName}</div>}
    </div>
  );
}
