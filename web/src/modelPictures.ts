// Every model picture is bundled; the server sidebar, the Add Server dialog and
// the Dashboard look them up by base name (the file name without ".png", e.g.
// "DS918plus"), in code-point order of the base names.
const pictureModules = import.meta.glob<string>('./assets/models/*.png', {
  eager: true,
  query: '?url',
  import: 'default',
});

export const MODEL_PICTURES: Readonly<Record<string, string>> = Object.freeze(
  Object.fromEntries(
    Object.entries(pictureModules)
      .map(([path, url]) => [path.slice(path.lastIndexOf('/') + 1, -'.png'.length), url] as const)
      .sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0)),
  ),
);

/** The base name whose picture shows a model, or null. Exported for the lookup's tests. */
export function modelPictureName(model: string | null | undefined, baseNames: readonly string[] = Object.keys(MODEL_PICTURES)): string | null {
  if (!model) return null;
  // Picture names write "+" as "plus" and carry no blanks ("DS 920+" is a DS920plus).
  const normalised = model.trim().replace(/\+/g, 'plus').replace(/\s/g, '');
  const lower = normalised.toLowerCase();
  const exact = (text: string) => baseNames.find((name) => name.toLowerCase() === text);

  const found =
    exact(lower) ??
    // A "+" model without a picture of its own looks like its plain sibling.
    (normalised.endsWith('plus') ? exact(lower.slice(0, -'plus'.length)) : undefined) ??
    baseNames.find((name) => lower.includes(name.toLowerCase())) ??
    // Same series and generation: "DS16xx" of any kind looks like the first DS16 picture.
    (/^(ds|rs)\d\d/i.test(normalised) ? baseNames.find((name) => name.toLowerCase().startsWith(lower.slice(0, 4))) : undefined);
  return found ?? null;
}

/** The picture URL for a model, or null when the server icon stands in its place. */
export function modelPicture(model: string | null | undefined): string | null {
  const name = modelPictureName(model);
  return name === null ? null : (MODEL_PICTURES[name] ?? null);
}

/** The colour of the server icon that stands in for a missing picture. */
export function getModelColor(model: string | null | undefined): string {
  if (!model) return 'var(--color-accent)';
  const upper = model.toUpperCase();
  const has = (...parts: string[]) => parts.some((part) => upper.includes(part));
  if (has('DS36', 'DS38', 'DS24', 'DS18')) return '#E3B23C';
  if (has('DS15', 'DS16')) return '#4ADE80';
  if (has('DS9', 'DS7', 'DS4')) return '#60A5FA';
  return '#A78BFA';
}
