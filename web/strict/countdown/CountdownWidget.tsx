// Placeholder until this view is built: shows its own name and variant so the routing can be seen and
// tested, and keeps the widget body transparent while mounted.
import { useDocumentClass } from '../../frame/useDocumentClass';

export type CountdownVariant = 'classic' | 'ring';

export default function CountdownWidget({ variant = 'classic' }: { variant?: CountdownVariant }) {
  useDocumentClass('body', 'strict-widget-body');
  return (
    <div dir="rtl" data-view="CountdownWidget" data-variant={variant}>
      CountdownWidget {variant}
    </div>
  );
}
