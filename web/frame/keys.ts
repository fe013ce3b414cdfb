// Every key the pages store under in web storage, each declared once: the modules that own a key read and
// write it through this name (the owner is noted beside each declaration). A key's text never changes: it
// names what is already stored on the user's machine. One key stands apart:
// the personal audio's selection, "salvek.audioSelection", is declared in strict/audio/store.ts, a module of no
// imports that its browser test compiles on its own.

/** Owner: frame/retry.ts. */
export const LAST_RUNTIME_SCHEDULE_ERROR_KEY = 'salvek.lastRuntimeScheduleError';
/** Owner: frame/retry.ts. */
export const LAST_FINAL_FOCUS_ERROR_KEY = 'salvek.lastFinalFocusError';
/** Owner: frame/retry.ts. */
export const LAST_REMINDER_WINDOW_ERROR_KEY = 'salvek.lastReminderWindowError';
/** Owner: frame/retry.ts; also strict/checkpoint/checkpoint.ts. */
export const LAST_CHECKPOINT_ERROR_KEY = 'salvek.lastCheckpointError';
/** Owner: prayer/config/migrate.ts. */
export const LEGACY_ARCHIVE_KEY = 'salvek.archivedLegacyConfig';
/** Owner: prayer/config/storage.ts. */
export const CONFIG_KEY = 'salvek.config';
/** Owner: prayer/missed.ts. */
export const MISSED_PRAYERS_KEY = 'salvek.missedPrayers';
/** Owner: prayer/missed.ts. */
export const TRACKING_START_KEY = 'salvek.trackingStart';
/** Owner: prayer/phases.ts. */
export const RESPONSES_STORAGE_KEY = 'salvek.responses';
/** Owner: prayer/places.ts. */
export const savedPlacesKey = 'salvek.savedPlaces.v1';
/** Owner: prayer/records.ts. */
export const PRAYER_RECORDS_KEY = 'salvek.prayers';
/** Refused stored configurations, kept before the default overwrites them. Owner: prayer/stored.ts. */
export const REFUSED_CONFIG_BACKUP_KEY = 'salvek.refusedConfig';
/** Stored prayer-record maps that held records the reader had to leave out. Owner: prayer/stored.ts. */
export const UNREADABLE_PRAYERS_BACKUP_KEY = 'salvek.unreadablePrayers';
/** Saved-place lists that could not be read, kept for a later recovery. Owner: prayer/stored.ts. */
export const UNREADABLE_PLACES_BACKUP_KEY = 'salvek.unreadableSavedPlaces';
/** Owner: backgrounds/finalBackground.ts. */
export const FINAL_BACKGROUND_KEY = 'salvek.finalBackgroundLibrary';
/** Owner: backgrounds/finalBackground.ts. */
export const FINAL_LAST_KEY = 'salvek.finalBackground.last';
/** Owner: backgrounds/finalBackground.ts. */
export const FINAL_PREVIEW_KEY = 'salvek.finalBackground.preview';
/** Owner: backgrounds/library.ts. */
export const UPLOADED_BACKGROUNDS_KEY = 'salvek.uploadedBackgrounds';
/** Owner: backgrounds/reminder.ts. */
export const REMINDER_BACKGROUNDS_KEY = 'salvek.notificationBackgrounds';
/** Owner: backgrounds/reminder.ts. */
export const BACKGROUND_LAST_PREFIX = 'salvek.backgroundLast.';
/** Owner: strict/audio/attention.ts; also app/root/stored.ts. */
export const MUTED_KEY = 'salvek.muted';
/** Owner: strict/checkpoint/acknowledgement.ts. */
export const RING_ACKNOWLEDGEMENT_KEY = 'salvek.ringAcknowledgement';
/** Owner: strict/coaching/bubble.ts. */
export const COACHING_BUBBLE_KEY = 'salvek.coachingBubble';
/** Owner: strict/coaching/bubble.ts. */
export const COACHING_APPEARANCE_KEY = 'salvek.coachingAppearance';
/** Owner: strict/coaching/preferences.ts. */
export const COACHING_PREFERENCES_KEY = 'salvek.coachingPreferences';
/** Owner: strict/countdown/memory.ts. */
export const COMPACT_GO_SIZE_MIGRATED_KEY = 'salvek.compactGoSizeMigrated';
/** Owner: strict/pause/pause.ts. */
export const PAUSE_SIZE_KEY = 'salvek.pauseWidgetSize';
/** Owner: strict/pause/pause.ts. */
export const PAUSE_POSITION_KEY = 'salvek.pauseWidgetPosition';
/** Owner: strict/prayer-screen/session.ts. */
export const SESSIONS_KEY = 'salvek.strictFinalSessions';
/** Owner: strict/prayer-screen/session.ts. */
export const USAGE_KEY = 'salvek.strictFinalUsage';
/** Owner: strict/prayer-screen/session.ts. */
export const CHECKPOINT_PREVIEW_USAGE_KEY = 'salvek.checkpointPreviewUsage';
/** Owner: strict/preview.ts. */
export const STRICT_PREVIEW_KEY = 'salvek.strictPreview';
/** Owner: strict/preview.ts; also app/root/stored.ts. */
export const NATIVE_DEMO_ACTIVE_KEY = 'salvek.nativeDemoActive';
/** Owner: strict/preview.ts. */
export const STRICT_ATTENTION_TEST_KEY = 'salvek.strictAttentionTest';
/** Owner: settings/calendar/save.ts. */
export const EXPORT_ID_KEY = 'salvek.calendarExportId.v1';
/** Owner: settings/frame/tabs.ts; also app/page-host/appBar.ts. */
export const SETTINGS_TAB_KEY = 'salvek.settingsTab';
/** Owner: app/review/strip.ts. */
export const DEFERRED_REVIEWS_KEY = 'salvek.prayerReviewDeferred';
/** Owner: app/root/stored.ts. */
export const LOGS_KEY = 'salvek.logs';
/** Owner: app/root/stored.ts. */
export const ROUTE_DISTANCE_KEY = 'salvek.routeDistance.v1';
/** Owner: app/root/stored.ts. */
export const UNREADABLE_RESPONSES_KEY = 'salvek.unreadableResponses';
/** Owner: app/root/stored.ts. */
export const UNREADABLE_LOGS_KEY = 'salvek.unreadableLogs';
/** Owner: app/root/stored.ts. */
export const UNREADABLE_MISSED_KEY = 'salvek.unreadableMissedPrayers';
/** Owner: app/root/stored.ts. */
export const UNREADABLE_TRACKING_START_KEY = 'salvek.unreadableTrackingStart';
/** Owner: app/root/stored.ts. */
export const UNREADABLE_ROUTE_KEY = 'salvek.unreadableRouteDistance';
/** Owner: app/tour/OnboardingTour.tsx. */
export const ONBOARDING_KEY = 'salvek.onboarding.v1';

// Families of keys, one per kind, group or window, built by their owner from these beginnings.
/** `<prefix><kind>`. Owner: prayer/content/library.ts. */
export const CONTENT_LIBRARY_PREFIX = 'salvek.contentLibrary.';
/** `<prefix><kind>`. Owner: prayer/content/reflection.ts. */
export const DAILY_REFLECTION_PREFIX = 'salvek.dailyReflection.';
/** `<prefix><live|preview>.<group>`. Owner: strict/coaching/rotation.ts. */
export const COACHING_ROTATION_PREFIX = 'salvek.coachingRotation.v1.';
/** `<base>Size`, `<base>Position`. Owner: strict/countdown/memory.ts. */
export const RING_WIDGET_KEY_BASE = 'salvek.ringWidget';
/** `<base>Size`, `<base>Position`. Owner: strict/countdown/memory.ts. */
export const STRICT_WIDGET_KEY_BASE = 'salvek.strictWidget';
