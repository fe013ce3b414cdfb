// The page set compiled into the executable: a read-only table from URL path to one Brotli stream, the
// content hashes that the page policy admits, and the lookups the page server makes.
//
// The tables are generated at build time (tools/embed_assets.mjs) as constant data; everything here only
// reads them. Both maps are static perfect-hash maps: SipHash-1-3 (128-bit form) of the path with the map's
// key picks a displacement pair, the pair picks the slot, and the slot's path must equal the asked path.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/page_assets.h"
#include "shell/result.h"

namespace salvek::shell {

// One file of the page set. Paths start with "/" and compare byte for byte (case matters).
struct AssetEntry {
  std::string_view path;
  std::span<const unsigned char> content;  // one complete Brotli stream
};

struct Displacement {
  uint32_t d1 = 0;
  uint32_t d2 = 0;
};

// A static perfect-hash map over entries that carry a `path`.
template <class Entry>
struct PerfectHashMap {
  uint64_t key = 0;
  std::span<const Displacement> displacements;
  std::span<const Entry> entries;  // in slot order

  const Entry* find(std::string_view path) const;
};

using AssetTable = PerfectHashMap<AssetEntry>;

enum class PolicyHashKind : uint64_t { Script = 0, Style = 1 };

// One hash source of the page policy: "'sha256-" + base64 of the digest + "'".
struct PolicyHash {
  PolicyHashKind kind = PolicyHashKind::Script;
  std::string_view source;
};

// The hashes of one HTML page's inline script elements.
struct PageHashes {
  std::string_view path;
  std::span<const PolicyHash> hashes;
};

using PageHashTable = PerfectHashMap<PageHashes>;

struct PageAssets {
  AssetTable assets;
  std::span<const PolicyHash> global_script_hashes;  // one per script file, in path order
  PageHashTable page_script_hashes;
};

// The texts the build step writes as nonce attribute values; serving a page replaces each by a fresh
// random number.
inline constexpr std::string_view kStyleNoncePlaceholder = "salvek-style-nonce-placeholder-7d1f";
inline constexpr std::string_view kScriptNoncePlaceholder = "salvek-script-nonce-placeholder-7d1f";

// SipHash with `c` compression and `d` finalisation rounds, 128-bit output as two 64-bit halves.
std::pair<uint64_t, uint64_t> siphash_128(int c, int d, uint64_t k0, uint64_t k1, std::string_view data);
// The same, 64-bit output.
uint64_t siphash_64(int c, int d, uint64_t k0, uint64_t k1, std::string_view data);

// The slot a path hashes to in a map with `key`, `displacements` and `entry_count` entries; none when the
// map has no displacement pairs or no entries.
std::optional<uint32_t> perfect_hash_slot(uint64_t key, std::span<const Displacement> displacements,
                                          std::size_t entry_count, std::string_view path);

template <class Entry>
const Entry* PerfectHashMap<Entry>::find(std::string_view path) const {
  auto slot = perfect_hash_slot(key, displacements, entries.size(), path);
  if (!slot) return nullptr;
  const Entry& e = entries[*slot];
  return e.path == path ? &e : nullptr;
}

// Decompresses one whole Brotli stream; an error when the stream is damaged, truncated or followed by
// stray bytes (never a partial result).
Result<std::vector<unsigned char>> decompress_stream(std::span<const unsigned char> stream);

// The decompressed bytes of the entry whose path equals `path` exactly; none when there is no such entry.
std::optional<Result<std::vector<unsigned char>>> lookup_asset(const AssetTable& table, std::string_view path);

// The global script hashes in their order, then the page's own inline-script hashes.
std::vector<PolicyHash> page_policy_hashes(const PageAssets& assets, std::string_view html_path);

// The table key a request resolves to before the fallbacks: no query or fragment, one trailing "/"
// dropped, percent-decoded, "/" prefixed; empty becomes "/index.html".
std::string request_key(std::string_view request_path);

// The content type of a response: from the content's signature where one is known (never for SVG paths),
// else from the extension of `path`.
std::string mime_type_for(std::string_view path, std::span<const unsigned char> content);

}  // namespace salvek::shell
