// Helpers for JSON values read from storage or files. A parsed object may carry a member
// named "__proto__" as ordinary data; plain assignment or Object.assign would turn it into
// a prototype change, so every generic copy here defines own properties instead.

export type JsonObject = { [key: string]: unknown };

export function isJsonObject(value: unknown): value is JsonObject {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** The object's own member, or undefined; never an inherited one. */
export function own(object: object, key: string): unknown {
  return Object.prototype.hasOwnProperty.call(object, key) ? (object as JsonObject)[key] : undefined;
}

/** Whether the member is present; a member holding undefined counts as absent. */
export function present(object: object, key: string): boolean {
  return own(object, key) !== undefined;
}

/** Sets an own data member whatever its name. */
export function setOwn(object: object, key: string, value: unknown): void {
  Object.defineProperty(object, key, { value, writable: true, enumerable: true, configurable: true });
}

/** Deep copy of a JSON value, members in their order, "__proto__" kept as data. */
export function cloneJson<T>(value: T): T {
  if (Array.isArray(value)) return value.map((item) => cloneJson(item)) as T;
  if (isJsonObject(value)) {
    const copy: JsonObject = {};
    for (const key of Object.keys(value)) setOwn(copy, key, cloneJson(value[key]));
    return copy as T;
  }
  return value;
}

export function isFiniteNumber(value: unknown): value is number {
  return typeof value === 'number' && Number.isFinite(value);
}

/** A finite number within the closed range. */
export function isReal(value: unknown, low: number, high: number): value is number {
  return isFiniteNumber(value) && value >= low && value <= high;
}

/** A whole number within the closed range. */
export function isWhole(value: unknown, low: number, high: number): value is number {
  return isReal(value, low, high) && Number.isInteger(value);
}

export function isNonBlankText(value: unknown): value is string {
  return typeof value === 'string' && value.trim() !== '';
}

/** JSON.parse that gives undefined instead of throwing. */
export function parseJson(text: string): unknown {
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return undefined;
  }
}

/** Freezes a value and everything it holds; a value frozen already is taken as frozen through. */
export function deepFreeze<T>(value: T): T {
  if (typeof value === 'object' && value !== null && !Object.isFrozen(value)) {
    Object.freeze(value);
    for (const inner of Object.values(value)) deepFreeze(inner);
  }
  return value;
}
