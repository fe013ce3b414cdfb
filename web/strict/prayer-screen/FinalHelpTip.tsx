// A small help: an info button with its tooltip, shown while the help is hovered or focused.
import { Info } from 'lucide-react';
import { useId } from 'react';
import { overlayTexts } from './texts';

export function FinalHelpTip({ text }: { text: string }) {
  const id = useId();
  return (
    <span className="final-help">
      <button type="button" aria-label={overlayTexts.helpLabel} aria-describedby={id}>
        <Info size={15} aria-hidden="true" />
      </button>
      <span role="tooltip" id={id}>
        {text}
      </span>
    </span>
  );
}
