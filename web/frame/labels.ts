// The labels of the seven windows, as the host's window table names them. Pages name a window only
// through these constants.

export const windowLabels = Object.freeze({
  main: 'main',
  strict: 'strict',
  ring: 'ring',
  checkpoint: 'checkpoint',
  coaching: 'coaching',
  goHint: 'go-hint',
  pause: 'pause',
} as const);

export type WindowLabel = (typeof windowLabels)[keyof typeof windowLabels];

/** Every label, in the host's window-table order. */
export const allWindowLabels: readonly WindowLabel[] = Object.freeze(Object.values(windowLabels));
