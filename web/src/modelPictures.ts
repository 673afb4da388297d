// Every model picture is bundled; the server sidebar looks them up by base
// name (the file name without ".png", e.g. "DS918plus").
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
