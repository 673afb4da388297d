import qrcode from 'qrcode-generator';
import { useMemo } from 'react';

interface QrCodeProps {
  /** What the code carries; it is drawn here and never leaves the page. */
  text: string;
  size: number;
  className?: string;
  label: string;
  foreground: string;
  background: string;
}

/** The dark modules of `text`'s QR code (medium error correction) as one SVG path, with a quiet zone of 4. */
export function qrPath(text: string): { path: string; modules: number } {
  const code = qrcode(0, 'M');
  // The encoder takes one byte per character: hand it the text's UTF-8 bytes.
  const bytes = new TextEncoder().encode(text);
  code.addData(String.fromCharCode(...bytes), 'Byte');
  code.make();
  const count = code.getModuleCount();
  let path = '';
  for (let row = 0; row < count; row += 1) {
    for (let col = 0; col < count; col += 1) {
      if (code.isDark(row, col)) path += `M${col + 4} ${row + 4}h1v1h-1z`;
    }
  }
  return { path, modules: count + 8 };
}

export function QrCode({ text, size, className, label, foreground, background }: QrCodeProps) {
  const { path, modules } = useMemo(() => qrPath(text), [text]);
  return (
    <svg className={className} role="img" aria-label={label} width={size} height={size} viewBox={`0 0 ${modules} ${modules}`} shapeRendering="crispEdges">
      <rect width={modules} height={modules} fill={background} />
      <path d={path} fill={foreground} />
    </svg>
  );
}
