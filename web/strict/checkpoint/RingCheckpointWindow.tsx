// Placeholder until this view is built: shows its own name so the routing can be seen and tested, and
// gives the checkpoint its paper body while mounted.
import { useDocumentClass } from '../../frame/useDocumentClass';

export default function RingCheckpointWindow() {
  useDocumentClass('body', 'ring-checkpoint-body');
  return (
    <div dir="rtl" data-view="RingCheckpointWindow">
      RingCheckpointWindow
    </div>
  );
}
