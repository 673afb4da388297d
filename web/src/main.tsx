import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { BrowserRouter } from 'react-router';
import { App } from './App';
import { startAmbientMotion } from './lib/ambientMotion';
import { watchPageShown } from './lib/pageShown';
import { replaceStartLocation } from './lib/startLocation';
import { exposeStoresForTests } from './lib/testSeam';
import './modelPictures';
import './styles/index.css';
import { ThemeProvider } from './theme';

// The web view's own context menu has no place in the app; views that need a
// menu draw their own.
document.addEventListener('contextmenu', (event) => event.preventDefault());

exposeStoresForTests();
replaceStartLocation();
startAmbientMotion();
watchPageShown();

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <ThemeProvider>
      <BrowserRouter>
        <App />
      </BrowserRouter>
    </ThemeProvider>
  </StrictMode>,
);
