// The page of the go-hint window beside the ring widget: it mirrors the last state the host broadcast
// ("go-hint-state"): a bar that fills as the go button is held, the fixed phrase and a short message.
import { useEffect, useState } from 'react';

import { registerListener } from '../../frame/listeners';
import { listenEvent } from '../../frame/loaders';
import { isFiniteNumber, isJsonObject, own } from '../../prayer/plain';
import { checkpointTexts } from '../checkpoint/checkpoint';
import { GO_HINT_STATE_EVENT } from '../../frame/events';
import { hiddenGoHint, type GoHintState } from '../checkpoint/mirror';

/** A broadcast state as the page draws it; members of the wrong type read as the hidden state's. */
export function readGoHintState(payload: unknown): GoHintState {
  if (!isJsonObject(payload)) return { ...hiddenGoHint };
  const progress = own(payload, 'progress');
  const message = own(payload, 'message');
  return {
    visible: own(payload, 'visible') === true,
    progress: isFiniteNumber(progress) ? Math.min(1, Math.max(0, progress)) : 0,
    message: typeof message === 'string' ? message : '',
  };
}

export default function GoHintWindow() {
  const [state, setState] = useState<GoHintState>(() => ({ ...hiddenGoHint }));

  useEffect(
    () => registerListener(() => listenEvent(GO_HINT_STATE_EVENT, (event) => setState(readGoHintState(event.payload)))),
    [],
  );

  return (
    <div
      dir="rtl"
      className="go-hint-panel"
      data-view="GoHintWindow"
      style={{ display: state.visible ? undefined : 'none' }}
    >
      <span className="floating-go-fill" style={{ transform: `scaleX(${state.progress})` }} aria-hidden="true" />
      <span className="floating-go-phrase">{checkpointTexts.goLabel}</span>
      <small>{state.message}</small>
    </div>
  );
}
