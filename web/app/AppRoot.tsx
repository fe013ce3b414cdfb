// Placeholder until this view is built: shows its own name so the routing can be seen and tested. It
// already plays the attention tone of the widgets' attention moments.
import { useStrictAttention } from '../strict/audio/attention';

export default function AppRoot() {
  useStrictAttention();
  return (
    <div dir="rtl" data-view="AppRoot">
      AppRoot
    </div>
  );
}
