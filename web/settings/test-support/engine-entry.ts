// The prayer-time engine and the time format, bundled for end-to-end tests that compare what the program
// shows with the engine's own answer for the same settings, computed in the program's web engine.
export { validateConfig } from '../../prayer/config/validate';
export { buildDayPlans } from '../../prayer/plans';
export { formatTimeOfDay } from '../../prayer/texts';
