// Reading an XDG desktop entry as a launcher would.
import fs from "node:fs";

/** The arguments of an Exec value by the desktop-entry rules (string escapes, quoting, %%). */
export function parseExec(raw) {
  const value = raw.replace(/\\(.)/g, (_, c) =>
    c === "s"
      ? " "
      : c === "n"
        ? "\n"
        : c === "t"
          ? "\t"
          : c === "r"
            ? "\r"
            : c,
  );
  const args = [];
  let current = "";
  let inWord = false;
  let quoted = false;
  for (let i = 0; i < value.length; i += 1) {
    const c = value[i];
    const next = value[i + 1];
    if (c === "%" && next === "%") {
      current += "%";
      inWord = true;
      i += 1;
    } else if (quoted) {
      if (c === "\\" && '"`$\\'.includes(next)) {
        current += next;
        i += 1;
      } else if (c === '"') quoted = false;
      else current += c;
    } else if (c === " ") {
      if (inWord) args.push(current);
      current = "";
      inWord = false;
    } else if (c === '"') quoted = inWord = true;
    else {
      current += c;
      inWord = true;
    }
  }
  if (inWord) args.push(current);
  return args;
}

/** The arguments of the entry's Exec line. */
export function execOfEntry(file) {
  const line = fs
    .readFileSync(file, "utf8")
    .split("\n")
    .find((l) => l.startsWith("Exec="));
  return parseExec(line.slice("Exec=".length));
}
