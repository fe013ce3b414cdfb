// Placeholder until this view is built: shows its own name so the routing can be seen and tested, and
// marks its transparent surface again while mounted.
import { useDocumentClass } from '../../frame/useDocumentClass';

export default function PauseWindow() {
  useDocumentClass('root', 'pause-widget-surface');
  return (
    <div dir="rtl" data-view="PauseWindow">
      PauseWindow
    </div>
  );
}
