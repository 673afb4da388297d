// A contrast audit that works on this page's layered, translucent panels.
//
// axe-core gives up ("incomplete") on text over background pictures and
// translucent cards, which is most of this page; so beside axe this walks the
// layout itself: every visible text against the colours actually painted
// below it (translucent backgrounds composited down to the theme's base
// colour), and the graphics that carry meaning (tracks, bars, badges, button
// outlines) against the surface they sit on. WCAG AA: 4.5:1 for text, 3:1 for
// large text and for meaningful graphics.

/**
 * Runs in the page; returns one line per failure. Takes the graphics' selectors, or
 * { graphics, root } to audit another part of the document than the layout (a
 * dialog drawn into the body). With `{ focus: true }` it judges the focused
 * element's indicator instead: an outline or a shadow ring that stands 3:1 from
 * what lies around it (the browser's own ring does not count: it follows no theme).
 */
export function auditContrast(options = []) {
  const focusOnly = !Array.isArray(options) && Boolean(options.focus);
  const graphicSelectors = Array.isArray(options) ? options : (options.graphics ?? []);
  const rootSelector = Array.isArray(options) ? '.app-layout' : (options.root ?? '.app-layout');
  // Computed colours come as rgb()/rgba(), or as color(srgb ...) for mixes.
  const parseAll = (text) => {
    const colours = [];
    for (const match of text.matchAll(/rgba?\(([^)]+)\)|color\(srgb ([^)]+)\)/g)) {
      const parts = (match[1] ?? match[2])
        .split(/[ ,/]+/)
        .filter(Boolean)
        .map(Number);
      const scale = match[1] ? 1 : 255;
      colours.push({ r: parts[0] * scale, g: parts[1] * scale, b: parts[2] * scale, a: parts.length > 3 ? parts[3] : 1 });
    }
    return colours;
  };
  const parse = (text) => parseAll(text)[0] ?? null;
  const over = (top, below) => {
    const a = top.a;
    return { r: top.r * a + below.r * (1 - a), g: top.g * a + below.g * (1 - a), b: top.b * a + below.b * (1 - a), a: 1 };
  };
  // Translucent `top` over translucent `below`, still translucent.
  const stack = (top, below) => {
    const a = top.a + below.a * (1 - top.a);
    if (a === 0) return top;
    const mix = (key) => (top[key] * top.a + below[key] * below.a * (1 - top.a)) / a;
    return { r: mix('r'), g: mix('g'), b: mix('b'), a };
  };
  // The layers of a background image, top first.
  const layers = (text) => {
    const found = [];
    let depth = 0;
    let start = 0;
    for (let i = 0; i < text.length; i += 1) {
      if (text[i] === '(') depth += 1;
      else if (text[i] === ')') depth -= 1;
      else if (text[i] === ',' && depth === 0) {
        found.push(text.slice(start, i));
        start = i + 1;
      }
    }
    return [...found, text.slice(start)].map((layer) => layer.trim());
  };
  // A gradient counts as the mean of its stops; gradient layers are laid over each
  // other. A picture layer is the panels' backdrop: the theme's base colour, blurred
  // background and all, which is what everything here is composited down to.
  const gradient = (text) => {
    if (!text || !text.includes('gradient')) return null;
    const means = layers(text)
      .filter((layer) => layer.includes('gradient'))
      .map((layer) => {
        const stops = parseAll(layer);
        if (!stops.length) return null;
        const mean = (key) => stops.reduce((sum, stop) => sum + stop[key], 0) / stops.length;
        return { r: mean('r'), g: mean('g'), b: mean('b'), a: mean('a') };
      })
      .filter(Boolean);
    return means.length ? means.reduceRight((below, layer) => stack(layer, below)) : null;
  };
  const luminance = ({ r, g, b }) => {
    const channel = (value) => {
      const v = value / 255;
      return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
    };
    return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
  };
  const ratio = (a, b) => {
    const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x);
    return (light + 0.05) / (dark + 0.05);
  };
  const base = parse(getComputedStyle(document.documentElement).getPropertyValue('--bg-primary')) ??
    parse(getComputedStyle(document.body).backgroundColor) ?? { r: 255, g: 255, b: 255, a: 1 };
  const opaqueBase = base.a < 1 ? over(base, { r: 255, g: 255, b: 255, a: 1 }) : base;

  /** The colour painted behind `element`: its and its ancestors' backgrounds. */
  const backdrop = (element, includeSelf) => {
    const layers = [];
    for (let node = includeSelf ? element : element.parentElement; node && node !== document.documentElement; node = node.parentElement) {
      const style = getComputedStyle(node);
      const image = gradient(style.backgroundImage);
      if (image && image.a > 0) layers.push(image);
      const colour = parse(style.backgroundColor);
      if (colour && colour.a > 0) layers.push(colour);
      if ((image && image.a >= 1) || (colour && colour.a >= 1)) break;
    }
    // Nearest layer first: paint from the farthest one up.
    return layers.reduceRight((below, layer) => over(layer, below), opaqueBase);
  };
  const opacity = (element) => {
    let value = 1;
    for (let node = element; node; node = node.parentElement) value *= Number(getComputedStyle(node).opacity);
    return value;
  };
  const visible = (element) => {
    const box = element.getBoundingClientRect();
    if (box.width < 1 || box.height < 1) return false;
    const style = getComputedStyle(element);
    return style.visibility === 'visible' && opacity(element) > 0.05 && !element.closest('[aria-hidden="true"], [hidden]');
  };
  const label = (element) => {
    const classes = [...element.classList].slice(0, 2).join('.');
    const text = element.textContent.trim() || element.getAttribute('aria-label') || element.getAttribute('placeholder') || '';
    return `${element.tagName.toLowerCase()}${classes ? `.${classes}` : ''} "${text.slice(0, 24)}"`;
  };

  if (focusOnly) {
    const element = document.activeElement;
    if (!element || element === document.body || !visible(element)) return [];
    const style = getComputedStyle(element);
    const behind = backdrop(element, false);
    const rings = [];
    if (style.outlineStyle !== 'none' && style.outlineStyle !== 'auto' && parseFloat(style.outlineWidth) >= 1) rings.push(parse(style.outlineColor));
    if (style.boxShadow !== 'none') rings.push(...parseAll(style.boxShadow));
    // A text field shows focus by its border, or by the border of the box it sits in.
    let around = behind;
    if (element.matches('input, select, textarea')) {
      const framed = parseFloat(style.borderTopWidth) >= 1 ? element : element.parentElement;
      rings.push(parse(getComputedStyle(framed).borderTopColor));
      around = backdrop(framed, false);
    }
    const best = Math.max(0, ...rings.filter(Boolean).map((colour) => Math.max(ratio(over(colour, behind), behind), ratio(over(colour, around), around))));
    return best + 0.005 < 3 ? [`focus ${label(element)}: ${style.outlineStyle === 'auto' ? "the browser's ring" : `${best.toFixed(2)}:1 < 3:1`}`] : [];
  }

  const failures = [];
  const root = document.querySelector(rootSelector) ?? document.body;
  for (const element of root.querySelectorAll('*')) {
    const hasText = [...element.childNodes].some((node) => node.nodeType === Node.TEXT_NODE && node.textContent.trim());
    if (!hasText || !visible(element)) continue;
    if (element.closest('button:disabled, [aria-disabled="true"], input:disabled, select:disabled')) continue;
    const style = getComputedStyle(element);
    const colour = parse(style.color);
    // Gradient-filled lettering (a transparent colour over a clipped background) is decoration.
    if (!colour || colour.a === 0 || style.webkitTextFillColor === 'rgba(0, 0, 0, 0)') continue;
    const behind = backdrop(element, true);
    const shown = over({ ...colour, a: colour.a * opacity(element) }, behind);
    const size = parseFloat(style.fontSize);
    const large = size >= 24 || (size >= 18.66 && Number(style.fontWeight) >= 700);
    const needed = large ? 3 : 4.5;
    const found = ratio(shown, behind);
    if (found + 0.005 < needed) failures.push(`text ${label(element)}: ${found.toFixed(2)}:1 < ${needed}:1`);
  }
  for (const selector of graphicSelectors ?? []) {
    for (const element of root.querySelectorAll(selector)) {
      if (!visible(element)) continue;
      const style = getComputedStyle(element);
      const fill = gradient(style.backgroundImage) ?? parse(style.backgroundColor);
      const stroke = parse(style.stroke);
      const border = parse(style.borderTopColor);
      const candidates = [
        fill && fill.a > 0 ? fill : null,
        stroke && stroke.a > 0 && style.stroke !== 'none' ? stroke : null,
        border && border.a > 0 && parseFloat(style.borderTopWidth) > 0 ? border : null,
      ].filter(Boolean);
      if (!candidates.length) continue;
      const behind = backdrop(element, false);
      const best = Math.max(...candidates.map((colour) => ratio(over({ ...colour, a: colour.a * opacity(element) }, behind), behind)));
      if (best + 0.005 < 3) failures.push(`graphic ${selector} ${label(element)}: ${best.toFixed(2)}:1 < 3:1`);
    }
  }
  return failures;
}

/** Runs in the page: the focused element's indicator, as `auditContrast` judges it. */
export const FOCUS = { focus: true };
