// The frame of a modal dialog: a backdrop over the page and the dialog's box on it. The box takes the
// focus when it opens, Tab and Shift+Tab cycle through the `focusable` elements it shows (focusCycle.ts),
// Escape closes it and so
// does a click on the backdrop itself (not on the box) unless `closeOnBackdrop` is false; on closing the
// focus goes back to the element that had it, or to `fallbackFocus`.
import { useRef, type ReactNode, type RefObject } from 'react';
import { cycleFocus } from './focusCycle';
import { useModalFocus } from './useModalFocus';

export interface ModalDialogProps {
  backdropClass: string;
  className: string;
  /** The id of the element that names the dialog. */
  labelledBy: string;
  /** A selector of the elements Tab moves between. */
  focusable: string;
  onClose(): void;
  closeOnBackdrop?: boolean;
  fallbackFocus?: () => HTMLElement | null;
  /** Hides the whole dialog while it stays mounted (its state kept). */
  hidden?: boolean;
  /** The box's element: a section where the dialog is a part of the page of its own. */
  as?: 'div' | 'section';
  /** The box's element, for a dialog that moves the focus within it itself. */
  boxRef?: RefObject<HTMLElement | null>;
  children: ReactNode;
}

export function ModalDialog({
  backdropClass,
  className,
  labelledBy,
  focusable,
  onClose,
  closeOnBackdrop = true,
  fallbackFocus,
  hidden,
  as: Box = 'div',
  boxRef,
  children,
}: ModalDialogProps) {
  const own = useRef<HTMLElement>(null);
  const box = boxRef ?? own;
  useModalFocus(box, fallbackFocus);
  return (
    <div
      className={backdropClass}
      hidden={hidden}
      onClick={
        closeOnBackdrop
          ? (event) => {
              if (event.target === event.currentTarget) onClose();
            }
          : undefined
      }
    >
      <Box
        ref={box as never}
        className={className}
        role="dialog"
        aria-modal="true"
        aria-labelledby={labelledBy}
        dir="rtl"
        tabIndex={-1}
        onKeyDown={(event) => {
          if (event.key === 'Escape') {
            event.preventDefault();
            onClose();
            return;
          }
          if (box.current) cycleFocus(event.nativeEvent, box.current, focusable);
        }}
      >
        {children}
      </Box>
    </div>
  );
}
