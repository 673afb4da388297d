import type { PackageRow } from './dashboardValues';
import './PackagesTable.css';

interface PackagesTableProps {
  packages: PackageRow[];
  emptyText: string;
}

export function PackagesTable({ packages, emptyText }: PackagesTableProps) {
  return (
    <table className="activity-table">
      <thead>
        <tr>
          <th>Name</th>
          <th>Version</th>
          <th>Status</th>
        </tr>
      </thead>
      <tbody>
        {packages.length === 0 ? (
          <tr>
            <td className="activity-table__empty" colSpan={3}>
              {emptyText}
            </td>
          </tr>
        ) : (
          packages.map((item) => (
            <tr key={item.key}>
              <td>{item.name}</td>
              <td>{item.version}</td>
              <td>{item.running ? <span className="badge badge-success">Running</span> : <span className="badge badge-warning">Stopped</span>}</td>
            </tr>
          ))
        )}
      </tbody>
    </table>
  );
}
