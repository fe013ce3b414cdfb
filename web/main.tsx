// Entry of the page set: the one style sheet, then the router mounts this window's view.
import './backgrounds/styles/index.css';
import { mountWindowView } from './router';

mountWindowView(window.location.search, document.documentElement, document.getElementById('root')!).catch(
  (error: unknown) => console.error('the window view could not be loaded', error),
);
