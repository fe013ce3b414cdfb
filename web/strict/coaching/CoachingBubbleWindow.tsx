// Placeholder until this view is built: shows its own name so the routing can be seen and tested, and
// marks its transparent surface again when it mounts (the class stays for the page's life).
import { useDocumentClass } from '../../frame/useDocumentClass';

export default function CoachingBubbleWindow() {
  useDocumentClass('root', 'coaching-surface', false);
  return (
    <div dir="rtl" data-view="CoachingBubbleWindow">
      CoachingBubbleWindow
    </div>
  );
}
