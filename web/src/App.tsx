import { useEffect, useRef } from 'react';
import { Navigate, Route, Routes } from 'react-router';
import { AppLayout } from './components/AppLayout';
import { LazyView, viewLoader } from './components/LazyView';
import { useConnectionStore } from './stores/connectionStore';

// Each view's code is its own script, loaded when the view is first opened, so
// that the first screen parses only the layout.
const Dashboard = viewLoader(() => import('./views/Dashboard/Dashboard'));
const Docker = viewLoader(() => import('./views/Docker/Docker'));
const FileStation = viewLoader(() => import('./views/FileStation/FileStation'));
const LogCenter = viewLoader(() => import('./views/LogCenter/LogCenter'));
const Media = viewLoader(() => import('./views/Media/Media'));
const NasAccount = viewLoader(() => import('./views/NasAccount/NasAccount'));
const Packages = viewLoader(() => import('./views/Packages/Packages'));
const Photos = viewLoader(() => import('./views/Photos/Photos'));
const ResourceMonitor = viewLoader(() => import('./views/ResourceMonitor/ResourceMonitor'));
const UsersGroups = viewLoader(() => import('./views/UsersGroups/UsersGroups'));

export function App() {
  const loadConnections = useConnectionStore((state) => state.loadConnections);
  const loaded = useRef(false);

  // Once per page: development's strict mode runs effects twice.
  useEffect(() => {
    if (loaded.current) return;
    loaded.current = true;
    loadConnections();
  }, [loadConnections]);

  return (
    <Routes>
      <Route path="/app" element={<AppLayout />}>
        <Route index element={<LazyView view={Dashboard} name="Dashboard" />} />
        <Route path="dashboard" element={<LazyView view={Dashboard} name="Dashboard" />} />
        <Route path="files" element={<LazyView view={FileStation} name="File Station" />} />
        <Route path="photos" element={<LazyView view={Photos} name="Photos" />} />
        <Route path="media" element={<LazyView view={Media} name="Media" />} />
        <Route path="monitor" element={<LazyView view={ResourceMonitor} name="Resource Monitor" />} />
        <Route path="users" element={<LazyView view={UsersGroups} name="Users & Groups" />} />
        <Route path="packages" element={<LazyView view={Packages} name="Packages" />} />
        <Route path="docker" element={<LazyView view={Docker} name="Docker" />} />
        <Route path="logs" element={<LazyView view={LogCenter} name="Log Center" />} />
        <Route path="settings" element={<LazyView view={NasAccount} name="NAS Account" />} />
      </Route>
      <Route path="*" element={<Navigate to="/app" replace />} />
    </Routes>
  );
}
