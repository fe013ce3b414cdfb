// The kinds the prayer models and their texts share: the stage of a plan's journey and where a prayer was
// prayed. Declared apart so that the models (phases.ts, records.ts) and their texts (notices.ts) need not
// import each other.

export type PhaseName = 'free' | 'wind-down' | 'prepare' | 'leave' | 'late' | 'expired' | 'snoozed';

export type RecordPlace = 'mosque' | 'home' | 'other';
