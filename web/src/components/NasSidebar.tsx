// The server rack (device list, Add Server) comes with the connection store's
// own issue; until then the layout keeps its place on the left.
export function NasSidebar() {
  return <aside className="nas-sidebar nas-sidebar--placeholder" aria-label="Servers" />;
}
