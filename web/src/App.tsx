import { useEffect, useRef } from 'react';
import { Navigate, Route, Routes } from 'react-router';
import { AppLayout } from './components/AppLayout';
import { useConnectionStore } from './stores/connectionStore';
import Dashboard from './views/Dashboard/Dashboard';
import Docker from './views/Docker/Docker';
import FileStation from './views/FileStation/FileStation';
import LogCenter from './views/LogCenter/LogCenter';
import Media from './views/Media/Media';
import NasAccount from './views/NasAccount/NasAccount';
import Packages from './views/Packages/Packages';
import Photos from './views/Photos/Photos';
import ResourceMonitor from './views/ResourceMonitor/ResourceMonitor';
import UsersGroups from './views/UsersGroups/UsersGroups';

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
        <Route index element={<Dashboard />} />
        <Route path="dashboard" element={<Dashboard />} />
        <Route path="files" element={<FileStation />} />
        <Route path="photos" element={<Photos />} />
        <Route path="media" element={<Media />} />
        <Route path="monitor" element={<ResourceMonitor />} />
        <Route path="users" element={<UsersGroups />} />
        <Route path="packages" element={<Packages />} />
        <Route path="docker" element={<Docker />} />
        <Route path="logs" element={<LogCenter />} />
        <Route path="settings" element={<NasAccount />} />
      </Route>
      <Route path="*" element={<Navigate to="/app" replace />} />
    </Routes>
  );
}
