import logoUrl from '../assets/tarvelo-pro-logo.png';

export interface BrandLogoProps {
  size?: number;
  className?: string;
}

export function BrandLogo({ size = 48, className }: BrandLogoProps) {
  return (
    <img
      src={logoUrl}
      width={size}
      height={size}
      className={className ? `tarvelo-pro-logo ${className}` : 'tarvelo-pro-logo'}
      alt="Tarvelo Pro"
      draggable={false}
    />
  );
}
