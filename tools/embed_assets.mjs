#!/usr/bin/env node
// Turns a built page set (a folder such as dist/) into a C++ source holding the embedded asset table:
// one Brotli stream per distinct file (quality 11, window 2^22), a perfect-hash map from URL path to
// stream, the SHA-256 policy hashes of every script file (in path order) and, per HTML page, of its
// inline script elements. Style elements of HTML pages get a nonce placeholder that the page server
// replaces on every response.
//
// usage: node embed_assets.mjs --root DIR --out FILE.cpp --namespace NS --function NAME
//
// The lookup side lives in src/shell/asset_table.{h,cpp}; the hash and slot formula here must match it.

import { createHash } from "node:crypto";
import {
  readFileSync,
  readdirSync,
  statSync,
  writeFileSync,
  existsSync,
  mkdirSync,
  renameSync,
} from "node:fs";
import { dirname, join, relative, sep } from "node:path";
import { promisify } from "node:util";
import { brotliCompress, constants as zc } from "node:zlib";

const compress = promisify(brotliCompress);

// Must equal kStyleNoncePlaceholder / kScriptNoncePlaceholder in src/shell/asset_table.h.
export const STYLE_NONCE_PLACEHOLDER = "salvek-style-nonce-placeholder-7d1f";
export const SCRIPT_NONCE_PLACEHOLDER = "salvek-script-nonce-placeholder-7d1f";

const MASK64 = (1n << 64n) - 1n;

function rotl(x, b) {
  return ((x << BigInt(b)) | (x >> BigInt(64 - b))) & MASK64;
}

// SipHash-1-3, 128-bit output, keyed (k0, k1), over the bytes of `data` (a Buffer).
export function siphash13_128(k0, k1, data) {
  let v0 = k0 ^ 0x736f6d6570736575n;
  let v1 = k1 ^ 0x646f72616e646f6dn;
  let v2 = k0 ^ 0x6c7967656e657261n;
  let v3 = k1 ^ 0x7465646279746573n;
  v1 ^= 0xeen;
  const round = () => {
    v0 = (v0 + v1) & MASK64;
    v1 = rotl(v1, 13);
    v1 ^= v0;
    v0 = rotl(v0, 32);
    v2 = (v2 + v3) & MASK64;
    v3 = rotl(v3, 16);
    v3 ^= v2;
    v0 = (v0 + v3) & MASK64;
    v3 = rotl(v3, 21);
    v3 ^= v0;
    v2 = (v2 + v1) & MASK64;
    v1 = rotl(v1, 17);
    v1 ^= v2;
    v2 = rotl(v2, 32);
  };
  const n = data.length;
  const whole = n - (n % 8);
  for (let i = 0; i < whole; i += 8) {
    const m = data.readBigUInt64LE(i);
    v3 ^= m;
    round();
    v0 ^= m;
  }
  let b = BigInt(n & 0xff) << 56n;
  for (let i = whole; i < n; i++)
    b |= BigInt(data[i]) << BigInt(8 * (i - whole));
  v3 ^= b;
  round();
  v0 ^= b;
  v2 ^= 0xeen;
  round();
  round();
  round();
  const h1 = v0 ^ v1 ^ v2 ^ v3;
  v1 ^= 0xddn;
  round();
  round();
  round();
  const h2 = v0 ^ v1 ^ v2 ^ v3;
  return [h1, h2];
}

// Builds a perfect-hash arrangement of `paths`: a key, one displacement pair per five paths (rounded up)
// and the slot of every path. The keys are tried in a fixed sequence so that a build is reproducible.
export function buildPerfectHash(paths) {
  const n = paths.length;
  if (n === 0) return { key: 0n, displacements: [], slots: [] };
  const pairCount = Math.ceil(n / 5);
  const bytes = paths.map((p) => Buffer.from(p, "utf8"));
  for (let attempt = 0; attempt < 10000; attempt++) {
    const key = createHash("sha256")
      .update(`salvek-asset-table-${attempt}`)
      .digest()
      .readBigUInt64LE(0);
    const hashes = bytes.map((b) => {
      const [h1, h2] = siphash13_128(0n, key, b);
      return {
        g: Number(h1 >> 32n),
        f1: Number(h1 & 0xffffffffn),
        f2: Number(h2 & 0xffffffffn),
      };
    });
    const buckets = Array.from({ length: pairCount }, (_, i) => ({
      index: i,
      members: [],
    }));
    hashes.forEach((h, i) => buckets[h.g % pairCount].members.push(i));
    buckets.sort(
      (a, b) => b.members.length - a.members.length || a.index - b.index,
    );
    const taken = new Array(n).fill(false);
    const slots = new Array(n).fill(-1);
    const displacements = new Array(pairCount).fill(null).map(() => [0, 0]);
    let ok = true;
    for (const bucket of buckets) {
      if (bucket.members.length === 0) continue;
      let placed = false;
      search: for (let d1 = 0; d1 < n; d1++) {
        for (let d2 = 0; d2 < n; d2++) {
          const chosen = [];
          for (const m of bucket.members) {
            const h = hashes[m];
            const slot = ((d2 + Math.imul(h.f1, d1) + h.f2) >>> 0) % n;
            if (taken[slot] || chosen.includes(slot)) {
              chosen.length = 0;
              break;
            }
            chosen.push(slot);
          }
          if (chosen.length === bucket.members.length) {
            bucket.members.forEach((m, i) => {
              slots[m] = chosen[i];
              taken[chosen[i]] = true;
            });
            displacements[bucket.index] = [d1, d2];
            placed = true;
            break search;
          }
        }
      }
      if (!placed) {
        ok = false;
        break;
      }
    }
    if (ok) return { key, displacements, slots };
  }
  throw new Error("no perfect hash found for the page set");
}

function walk(root, dir = root, out = []) {
  for (const name of readdirSync(dir).sort()) {
    const full = join(dir, name);
    const st = statSync(full);
    if (st.isDirectory()) walk(root, full, out);
    else if (st.isFile()) out.push(full);
  }
  return out;
}

function sha256Source(text) {
  return `'sha256-${createHash("sha256").update(text).digest("base64")}'`;
}

// Scans an HTML page: gives every style element a nonce placeholder, and returns the rewritten page with
// the policy hashes of its non-empty inline scripts. Script and style bodies and comments are skipped
// as raw text, so a "<style" inside a script is left alone.
export function rewriteHtml(html) {
  const out = [];
  const inlineHashes = [];
  let i = 0;
  while (i < html.length) {
    const lt = html.indexOf("<", i);
    if (lt < 0) {
      out.push(html.slice(i));
      break;
    }
    out.push(html.slice(i, lt));
    if (html.startsWith("<!--", lt)) {
      const end = html.indexOf("-->", lt + 4);
      const stop = end < 0 ? html.length : end + 3;
      out.push(html.slice(lt, stop));
      i = stop;
      continue;
    }
    const m = /^<(script|style)(?=[\s>/])([^>]*)>/i.exec(
      html.slice(lt, lt + 4096),
    );
    if (!m) {
      out.push("<");
      i = lt + 1;
      continue;
    }
    const tag = m[1].toLowerCase();
    let attrs = m[2];
    const bodyStart = lt + m[0].length;
    // Searched in the page itself: lower-casing the whole text can change its length ("İ" becomes two
    // code units) and shift every index after it.
    const closeTag = new RegExp(`</${tag}`, "ig");
    closeTag.lastIndex = bodyStart;
    const close = closeTag.exec(html)?.index ?? -1;
    const bodyEnd = close < 0 ? html.length : close;
    const body = html.slice(bodyStart, bodyEnd);
    if (tag === "style") {
      if (!/(^|\s)nonce\s*=/i.test(attrs)) {
        const selfClosing = attrs.endsWith("/");
        if (selfClosing) attrs = attrs.slice(0, -1);
        attrs = `${attrs} nonce="${STYLE_NONCE_PLACEHOLDER}"${selfClosing ? "/" : ""}`;
      }
    } else if (!/(^|\s)src\s*=/i.test(attrs) && body.length > 0) {
      // The engine hashes the element's text after the parser has normalised line breaks.
      inlineHashes.push(sha256Source(body.replace(/\r\n?/g, "\n")));
    }
    out.push(`<${m[1]}${attrs}>`, body);
    i = bodyEnd;
  }
  return { html: out.join(""), inlineHashes };
}

function cString(bytes) {
  // Every byte as a three-digit octal escape outside plain printable text, so no escape can run into the
  // next character; lines of bounded length keep the compiler's memory use low.
  const lines = [];
  let line = "";
  for (const b of bytes) {
    if (b >= 0x20 && b < 0x7f && b !== 0x22 && b !== 0x5c && b !== 0x3f)
      line += String.fromCharCode(b);
    else line += "\\" + b.toString(8).padStart(3, "0");
    if (line.length >= 120) {
      lines.push(`"${line}"`);
      line = "";
    }
  }
  if (line.length > 0 || lines.length === 0) lines.push(`"${line}"`);
  return lines.join("\n    ");
}

function cppQuote(text) {
  return cString(Buffer.from(text, "utf8"));
}

const BROTLI_PARAMS = { quality: 11, window: 22 };

// One Brotli stream of `bytes`, taken from `cacheDir` when an earlier run compressed the same bytes (the
// media files are large and change rarely; quality 11 takes many seconds on them).
async function compressCached(bytes, digest, cacheDir) {
  const file =
    cacheDir &&
    join(
      cacheDir,
      `${digest}-q${BROTLI_PARAMS.quality}-w${BROTLI_PARAMS.window}.br`,
    );
  if (file && existsSync(file)) return readFileSync(file);
  const stream = await compress(bytes, {
    params: {
      [zc.BROTLI_PARAM_QUALITY]: BROTLI_PARAMS.quality,
      [zc.BROTLI_PARAM_LGWIN]: BROTLI_PARAMS.window,
      [zc.BROTLI_PARAM_SIZE_HINT]: bytes.length,
    },
  });
  if (file) {
    mkdirSync(cacheDir, { recursive: true });
    const partial = `${file}.${process.pid}.partial`;
    writeFileSync(partial, stream);
    renameSync(partial, file);
  }
  return stream;
}

export async function embed(root, cacheDir = null) {
  const files = walk(root).map((full) => {
    const rel = relative(root, full).split(sep).join("/");
    return { full, path: `/${rel}` };
  });
  // Byte order of the UTF-8 paths, the same order the host compares paths in.
  files.sort((a, b) =>
    Buffer.compare(Buffer.from(a.path), Buffer.from(b.path)),
  );

  const pages = [];
  const globalHashes = [];
  for (const f of files) {
    let bytes = readFileSync(f.full);
    if (f.path.endsWith(".html")) {
      const { html, inlineHashes } = rewriteHtml(bytes.toString("utf8"));
      bytes = Buffer.from(html, "utf8");
      pages.push({ path: f.path, hashes: inlineHashes });
    }
    if (f.path.endsWith(".js")) globalHashes.push(sha256Source(bytes));
    f.bytes = bytes;
  }

  // Identical contents share one stream. The streams are compressed in parallel on the thread pool.
  const pending = [];
  const streamByDigest = new Map();
  for (const f of files) {
    const digest = createHash("sha256").update(f.bytes).digest("hex");
    let index = streamByDigest.get(digest);
    if (index === undefined) {
      index = pending.length;
      pending.push(compressCached(f.bytes, digest, cacheDir));
      streamByDigest.set(digest, index);
    }
    f.stream = index;
  }
  const streams = await Promise.all(pending);

  return { files, pages, globalHashes, streams };
}

function slotOrder(items, slots) {
  const ordered = new Array(items.length);
  items.forEach((item, i) => {
    ordered[slots[i]] = item;
  });
  return ordered;
}

export function generateCpp({ files, pages, globalHashes, streams }, ns, fn) {
  const assetHash = buildPerfectHash(files.map((f) => f.path));
  const pageHash = buildPerfectHash(pages.map((p) => p.path));
  const L = [];
  L.push(
    "// Generated by tools/embed_assets.mjs from the built page set. Do not edit.",
  );
  L.push('#include "shell/asset_table.h"');
  L.push("");
  L.push("namespace {");
  L.push("using salvek::shell::AssetEntry;");
  L.push("using salvek::shell::Displacement;");
  L.push("using salvek::shell::PageHashes;");
  L.push("using salvek::shell::PolicyHash;");
  L.push("using salvek::shell::PolicyHashKind;");
  L.push("");
  streams.forEach((s, i) => {
    L.push(`const unsigned char kStream${i}[] =\n    ${cString(s)};`);
  });
  L.push("");
  const entries = slotOrder(files, assetHash.slots);
  L.push("constexpr AssetEntry kEntries[] = {");
  for (const f of entries) {
    const len = Buffer.byteLength(f.path, "utf8");
    L.push(
      `    {std::string_view(${cppQuote(f.path)}, ${len}), {kStream${f.stream}, ${streams[f.stream].length}}},`,
    );
  }
  L.push("};");
  const disp = (d) =>
    d.length === 0 ? "" : d.map(([a, b]) => `{${a}u, ${b}u}`).join(", ");
  L.push(
    `constexpr Displacement kAssetDisplacements[] = {${disp(assetHash.displacements) || "{0u, 0u}"}};`,
  );
  L.push("");
  L.push(`constexpr PolicyHash kGlobalScriptHashes[] = {`);
  for (const h of globalHashes)
    L.push(`    {PolicyHashKind::Script, ${cppQuote(h)}},`);
  if (globalHashes.length === 0) L.push('    {PolicyHashKind::Script, ""},');
  L.push("};");
  pages.forEach((p, i) => {
    if (p.hashes.length === 0) return;
    L.push(`constexpr PolicyHash kPageHashes${i}[] = {`);
    for (const h of p.hashes)
      L.push(`    {PolicyHashKind::Script, ${cppQuote(h)}},`);
    L.push("};");
  });
  const pageEntries = slotOrder(
    pages.map((p, i) => ({ ...p, i })),
    pageHash.slots,
  );
  L.push("constexpr PageHashes kPages[] = {");
  for (const p of pageEntries) {
    const list = p.hashes.length === 0 ? "{}" : `kPageHashes${p.i}`;
    L.push(`    {${cppQuote(p.path)}, ${list}},`);
  }
  if (pages.length === 0) L.push('    {"", {}},');
  L.push("};");
  L.push(
    `constexpr Displacement kPageDisplacements[] = {${disp(pageHash.displacements) || "{0u, 0u}"}};`,
  );
  L.push("}  // namespace");
  L.push("");
  L.push(`namespace ${ns} {`);
  L.push("");
  L.push(`const salvek::shell::PageAssets& ${fn}() {`);
  L.push("  static const salvek::shell::PageAssets assets{");
  L.push(`      {0x${assetHash.key.toString(16)}ULL,`);
  L.push(
    `       std::span<const Displacement>(kAssetDisplacements, ${assetHash.displacements.length}),`,
  );
  L.push(`       std::span<const AssetEntry>(kEntries, ${files.length})},`);
  L.push(
    `      std::span<const PolicyHash>(kGlobalScriptHashes, ${globalHashes.length}),`,
  );
  L.push(`      {0x${pageHash.key.toString(16)}ULL,`);
  L.push(
    `       std::span<const Displacement>(kPageDisplacements, ${pageHash.displacements.length}),`,
  );
  L.push(`       std::span<const PageHashes>(kPages, ${pages.length})},`);
  L.push("  };");
  L.push("  return assets;");
  L.push("}");
  L.push("");
  L.push(`}  // namespace ${ns}`);
  L.push("");
  return L.join("\n");
}

function parseArgs(argv) {
  const args = {};
  for (let i = 0; i < argv.length; i += 2) {
    if (!argv[i].startsWith("--") || argv[i + 1] === undefined)
      throw new Error(`bad argument ${argv[i]}`);
    args[argv[i].slice(2)] = argv[i + 1];
  }
  for (const k of ["root", "out", "namespace", "function"])
    if (!args[k]) throw new Error(`missing --${k}`);
  return args;
}

if (import.meta.url === `file://${process.argv[1]}`) {
  try {
    const args = parseArgs(process.argv.slice(2));
    if (!existsSync(join(args.root, "index.html")))
      throw new Error(
        `${args.root}/index.html is missing: build the page set first (cd web && npx vite build)`,
      );
    const text = generateCpp(
      // The builds of one tree share SALVEK_STREAM_CACHE when it is set (scripts/compiler_cache.sh).
      await embed(
        args.root,
        process.env.SALVEK_STREAM_CACHE ||
          join(dirname(args.out), "stream-cache"),
      ),
      args.namespace,
      args.function,
    );
    mkdirSync(dirname(args.out), { recursive: true });
    // Leave an unchanged output untouched so the compiler does not run again.
    if (!existsSync(args.out) || readFileSync(args.out, "utf8") !== text)
      writeFileSync(args.out, text);
  } catch (e) {
    console.error(`embed_assets: ${e.message}`);
    process.exit(1);
  }
}
