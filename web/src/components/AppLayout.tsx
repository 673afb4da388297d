import { useLayoutEffect } from 'react';
import { Outlet } from 'react-router';
import { useAudioStore } from '../stores/audioStore';
import { connectingNasName, useConnectionStore } from '../stores/connectionStore';
import { AppFooter } from './AppFooter';
import { DownloadsPanel } from './DownloadsPanel';
import { EmptyState } from './EmptyState';
import { InstallStatus } from './InstallStatus';
import { MiniPlayer } from './MiniPlayer';
import { NasLoading } from './NasLoading';
import { NasSidebar } from './NasSidebar';
import { NavSidebar } from './NavSidebar';
import { Titlebar } from './Titlebar';

function LayoutContent() {
  const isConnecting = useConnectionStore((state) => state.isConnecting);
  const activeNasId = useConnectionStore((state) => state.activeNas?.id ?? null);
  const connectingNasId = useConnectionStore((state) => state.connectingNasId);
  const connections = useConnectionStore((state) => state.connections);

  if (isConnecting) return <NasLoading nasName={connectingNasName(connections, connectingNasId)} />;
  // Keyed by device so that a switch of device remounts the view and it loads again.
  if (activeNasId !== null) return <Outlet key={activeNasId} />;
  return <EmptyState />;
}

export function AppLayout() {
  const hasPlayer = useAudioStore((state) => state.currentTrack !== null);
  // Before the first frame: the background's glow is drawn with the layout (base.css).
  useLayoutEffect(() => {
    document.documentElement.dataset.shell = 'drawn';
  }, []);
  return (
    <div className={hasPlayer ? 'app-layout app-layout--has-player' : 'app-layout'}>
      <div className="app-layout__backdrop" aria-hidden="true" />
      <div className="app-layout__light" aria-hidden="true" />
      <Titlebar />
      <div className="app-layout__body">
        <div className="app-layout__sweep" aria-hidden="true" />
        <NasSidebar />
        <NavSidebar />
        <main className="app-layout__content" tabIndex={-1}>
          <LayoutContent />
        </main>
        <InstallStatus />
      </div>
      <MiniPlayer />
      <DownloadsPanel />
      <AppFooter />
    </div>
  );
}
