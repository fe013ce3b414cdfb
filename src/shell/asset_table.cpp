/*
 * Answers page requests from a table of Brotli-compressed files. serve_asset turns the request
 * path into a key, tries a few table paths in turn, decompresses the hit and chooses its type. An
 * HTML page also gets fresh nonces and a policy element that lists them with the page's hashes, so
 * its text differs from one response to the next, and the shared policy is copied rather than
 * changed. Separately, perfect_hash_slot maps a path to a slot number with SipHash; its rounds,
 * key order and mixing must agree with the way the displacements were computed.
 */
#include "shell/asset_table.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <random>
#include <string>

#include <brotli/decode.h>
#include <sys/random.h>

#include "shell/content_security_policy.h"

namespace salvek::shell {
namespace {

// `b` has to be between 1 and 63: with 0 the right shift would be by 64, which is undefined.
uint64_t rotl(uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

// SipHash's four state words and its mixing round. Additions wrap modulo 2^64, and the steps feed
// on each other's results, so their order is part of the hash.
struct SipState {
  uint64_t v0, v1, v2, v3;
  void round() {
    v0 += v1;
    v1 = rotl(v1, 13);
    v1 ^= v0;
    v0 = rotl(v0, 32);
    v2 += v3;
    v3 = rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = rotl(v1, 17);
    v1 ^= v2;
    v2 = rotl(v2, 32);
  }
  void rounds(int n) {
    for (int i = 0; i < n; ++i) round();
  }
};

// Puts the first byte lowest whatever the machine's byte order: bytes 01 02 give 0x0201. `n` is at
// most 8, and 0 gives 0.
uint64_t load_le(const unsigned char* p, std::size_t n) {
  uint64_t v = 0;
  for (std::size_t i = 0; i < n; ++i) v |= static_cast<uint64_t>(p[i]) << (8 * i);
  return v;
}

// The part both hash widths share: sets up the state from the key and absorbs the data with `c`
// rounds per 8-byte word. The caller does the finalisation.
SipState sip_compress(int c, uint64_t k0, uint64_t k1, std::string_view data, bool wide) {
  SipState s{k0 ^ 0x736f6d6570736575ULL, k1 ^ 0x646f72616e646f6dULL, k0 ^ 0x6c7967656e657261ULL,
             k1 ^ 0x7465646279746573ULL};
  // The 128-bit variant already differs here, so its result is not an extension of the 64-bit one.
  if (wide) s.v1 ^= 0xee;
  const auto* p = reinterpret_cast<const unsigned char*>(data.data());
  const std::size_t n = data.size();
  const std::size_t whole = n - n % 8;
  for (std::size_t i = 0; i < whole; i += 8) {
    uint64_t m = load_le(p + i, 8);
    s.v3 ^= m;
    s.rounds(c);
    s.v0 ^= m;
  }
  // The last word carries the length modulo 256 in its top byte and the 0 to 7 leftover bytes
  // below. For 19 bytes, two whole words were absorbed, and this one holds 0x13 on top and bytes
  // 16 to 18 at the bottom. It is absorbed even when nothing is left over.
  uint64_t b = (static_cast<uint64_t>(n) << 56) | load_le(p + whole, n - whole);
  s.v3 ^= b;
  s.rounds(c);
  s.v0 ^= b;
  return s;
}

std::optional<uint8_t> hex_value(char ch) {
  if (ch >= '0' && ch <= '9') return static_cast<uint8_t>(ch - '0');
  if (ch >= 'a' && ch <= 'f') return static_cast<uint8_t>(ch - 'a' + 10);
  if (ch >= 'A' && ch <= 'F') return static_cast<uint8_t>(ch - 'A' + 10);
  return std::nullopt;
}

// Valid "%XX" sequences become their byte; anything else stays as written.
std::string percent_decode(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    // Both digits must lie inside the text, so a trailing "%4" is copied as it is.
    if (in[i] == '%' && i + 2 < in.size()) {
      auto hi = hex_value(in[i + 1]);
      auto lo = hex_value(in[i + 2]);
      if (hi && lo) {
        out.push_back(static_cast<char>((*hi << 4) | *lo));
        // Steps past the digits, and the decoded byte is not looked at again: "%2541" becomes
        // "%41", not "A".
        i += 2;
        continue;
      }
    }
    out.push_back(in[i]);
  }
  return out;
}

bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

std::string lower(std::string_view s) {
  std::string out(s);
  // tolower is undefined for negative values, hence the cast. Working byte by byte keeps the
  // length, so positions found in the lowered copy are valid in the original.
  for (char& ch : out) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return out;
}

bool starts_with_bytes(std::span<const unsigned char> c, std::string_view sig, std::size_t at = 0) {
  // The size is tested first, so content shorter than the signature is a mismatch and is not read
  // past its end.
  return c.size() >= at + sig.size() && std::memcmp(c.data() + at, sig.data(), sig.size()) == 0;
}

std::optional<std::string> sniff(std::span<const unsigned char> c) {
  // HTML: a document type or an html element after leading white space.
  std::size_t i = 0;
  while (i < c.size() && (c[i] == ' ' || c[i] == '\t' || c[i] == '\n' || c[i] == '\r' || c[i] == '\f')) ++i;
  // 15 bytes cover the longest prefix compared below, which has 14.
  std::string head(reinterpret_cast<const char*>(c.data() + i), std::min<std::size_t>(c.size() - i, 15));
  head = lower(head);
  if (head.rfind("<!doctype html", 0) == 0 || head.rfind("<html", 0) == 0) return "text/html";
  // The explicit length is needed because the signature holds zero bytes: a plain literal would
  // end at the first one and leave an empty signature, which matches everything.
  if (starts_with_bytes(c, std::string_view("\x00\x01\x00\x00", 4)) || starts_with_bytes(c, "true") ||
      starts_with_bytes(c, "OTTO"))
    return "application/font-sfnt";
  if (starts_with_bytes(c, "wOF2")) return "font/woff2";
  if (starts_with_bytes(c, "wOFF")) return "font/woff";
  if (starts_with_bytes(c, "\x89PNG\r\n\x1a\n")) return "image/png";
  if (starts_with_bytes(c, "\xff\xd8\xff")) return "image/jpeg";
  if (starts_with_bytes(c, "GIF87a") || starts_with_bytes(c, "GIF89a")) return "image/gif";
  // RIFF is a container shared with other formats such as WAV, so the mark at byte 8 decides; a
  // WAV file falls through to its extension.
  if (starts_with_bytes(c, "RIFF") && starts_with_bytes(c, "WEBP", 8)) return "image/webp";
  if (starts_with_bytes(c, "ftypM4A", 4)) return "audio/m4a";
  if (starts_with_bytes(c, "ID3")) return "audio/mpeg";
  if (starts_with_bytes(c, "OggS")) return "audio/ogg";
  return std::nullopt;
}

std::string type_from_extension(std::string_view path) {
  // The count has to equal the number of rows: a spare row would have an empty extension, which
  // every path ends with.
  static const std::array<std::pair<std::string_view, std::string_view>, 19> kTypes = {{
      {".html", "text/html"},
      {".js", "text/javascript"},
      {".mjs", "text/javascript"},
      {".css", "text/css"},
      {".svg", "image/svg+xml"},
      {".json", "application/json"},
      {".txt", "text/plain"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".ttf", "application/font-sfnt"},
      {".otf", "application/font-sfnt"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".webp", "image/webp"},
      {".ico", "image/x-icon"},
      {".m4a", "audio/m4a"},
      {".mp3", "audio/mpeg"},
      {".wav", "audio/wav"},
  }};
  const std::string p = lower(path);
  for (const auto& [ext, type] : kTypes)
    if (ends_with(p, ext)) return std::string(type);
  return "application/octet-stream";
}

uint64_t fresh_nonce() {
  uint64_t value = 0;
  // A failed or short read falls back to the standard random device, whose 32-bit draws are joined
  // into 64 bits.
  if (getrandom(&value, sizeof value, 0) == static_cast<ssize_t>(sizeof value)) return value;
  std::random_device rd;
  return (static_cast<uint64_t>(rd()) << 32) ^ rd();
}

// Replaces every occurrence of `placeholder` by its own fresh nonce; returns the nonces used.
std::vector<uint64_t> fill_nonces(std::string& html, std::string_view placeholder) {
  std::vector<uint64_t> nonces;
  std::size_t at = 0;
  while ((at = html.find(placeholder, at)) != std::string::npos) {
    uint64_t n = fresh_nonce();
    std::string text = std::to_string(n);
    html.replace(at, placeholder.size(), text);
    // Continues after the digits just written, whose length need not be the placeholder's.
    at += text.size();
    nonces.push_back(n);
  }
  return nonces;
}

// Compares whole space-separated tokens, so a source that merely contains `token` does not count.
bool has_source(std::string_view sources, std::string_view token) {
  std::size_t at = 0;
  // The last token sets `at` to one past the size, which ends the loop; an empty list is read as
  // one empty token.
  while (at <= sources.size()) {
    std::size_t end = sources.find(' ', at);
    if (end == std::string_view::npos) end = sources.size();
    if (sources.substr(at, end - at) == token) return true;
    at = end + 1;
  }
  return false;
}

void complete_directive(ContentSecurityPolicy& policy, std::string_view name, const std::vector<uint64_t>& nonces,
                        const std::vector<PolicyHash>& hashes, PolicyHashKind kind) {
  std::vector<std::string> extra;
  extra.reserve(nonces.size() + hashes.size());
  // Uses the same decimal form that fill_nonces wrote into the page; the browser accepts an
  // element only when the two agree.
  for (uint64_t n : nonces) extra.push_back("'nonce-" + std::to_string(n) + "'");
  for (const auto& h : hashes)
    if (h.kind == kind) extra.emplace_back(h.source);
  // With nothing to add, the directive stays exactly as configured.
  if (extra.empty()) return;
  for (auto& d : policy) {
    if (d.name != name) continue;
    // Adds the page's own origin in front when it is not listed: "data:" with nonce 7 becomes
    // "'self' data: 'nonce-7'". A policy without the named directive gets nothing added.
    if (!has_source(d.sources, "'self'")) d.sources = d.sources.empty() ? "'self'" : "'self' " + d.sources;
    for (const auto& s : extra) d.sources += " " + s;
    return;
  }
}

// Where the policy element goes: right after the opening head tag, else after the document type.
std::size_t policy_insert_point(const std::string& html) {
  const std::string l = lower(html);
  std::size_t at = 0;
  while ((at = l.find("<head", at)) != std::string::npos) {
    char next = at + 5 < l.size() ? l[at + 5] : '\0';
    // The character after the name tells the head tag from longer names such as "<header", which
    // are skipped.
    if (next == '>' || next == ' ' || next == '\t' || next == '\n' || next == '\r' || next == '/') {
      std::size_t close = l.find('>', at);
      if (close != std::string::npos) return close + 1;
      break;
    }
    at += 5;
  }
  if (l.rfind("<!doctype", 0) == 0) {
    std::size_t close = l.find('>');
    if (close != std::string::npos) return close + 1;
  }
  return 0;
}

AssetResponse html_response(const PageAssets& assets, const ContentSecurityPolicy& page_policy,
                            std::string_view found_path, std::vector<unsigned char> bytes) {
  std::string html(bytes.begin(), bytes.end());
  // Nonces are filled in before the policy is built, because the policy has to list the very
  // values now in the page.
  auto script_nonces = fill_nonces(html, kScriptNoncePlaceholder);
  auto style_nonces = fill_nonces(html, kStyleNoncePlaceholder);
  auto hashes = page_policy_hashes(assets, found_path);

  ContentSecurityPolicy policy = page_policy;
  complete_directive(policy, "script-src", script_nonces, hashes, PolicyHashKind::Script);
  complete_directive(policy, "style-src", style_nonces, hashes, PolicyHashKind::Style);

  // Qt 6.4's scheme handler cannot set response headers, so the policy travels as the first element of
  // the head. Its sources hold no double quote, ampersand or angle bracket, so it needs no escaping.
  std::string meta = "<meta http-equiv=\"Content-Security-Policy\" content=\"" + policy_text(policy) + "\">";
  html.insert(policy_insert_point(html), meta);

  AssetResponse r;
  r.status = 200;
  r.body.assign(html.begin(), html.end());
  return r;
}

}  // namespace

// SipHash with a 128-bit result. The second half comes from `d` further rounds on the same state,
// so the first half has to be taken before v1 is changed.
std::pair<uint64_t, uint64_t> siphash_128(int c, int d, uint64_t k0, uint64_t k1, std::string_view data) {
  SipState s = sip_compress(c, k0, k1, data, true);
  s.v2 ^= 0xee;
  s.rounds(d);
  uint64_t h1 = s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
  s.v1 ^= 0xdd;
  s.rounds(d);
  uint64_t h2 = s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
  return {h1, h2};
}

uint64_t siphash_64(int c, int d, uint64_t k0, uint64_t k1, std::string_view data) {
  SipState s = sip_compress(c, k0, k1, data, false);
  s.v2 ^= 0xff;
  s.rounds(d);
  return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

std::optional<uint32_t> perfect_hash_slot(uint64_t key, std::span<const Displacement> displacements,
                                          std::size_t entry_count, std::string_view path) {
  // Either size being zero would make a remainder below divide by zero.
  if (displacements.empty() || entry_count == 0) return std::nullopt;
  // One compression round, three finalisation rounds and a zero first key half. A path outside the
  // table gets a slot too, so a caller has to compare the path stored there.
  auto [h1, h2] = siphash_128(1, 3, 0, key, path);
  const uint32_t g = static_cast<uint32_t>(h1 >> 32);
  const uint32_t f1 = static_cast<uint32_t>(h1);
  const uint32_t f2 = static_cast<uint32_t>(h2);
  const Displacement& d = displacements[g % displacements.size()];
  // With d1 = 3, d2 = 5, f1 = 10 and f2 = 4 the sum is 5 + 30 + 4 = 39; among 7 entries that is
  // slot 4.
  const uint32_t mixed = d.d2 + f1 * d.d1 + f2;  // modulo 2^32 by unsigned wrap-around
  return static_cast<uint32_t>(mixed % entry_count);
}

Result<std::vector<unsigned char>> decompress_stream(std::span<const unsigned char> stream) {
  BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (state == nullptr) return make_error("brotli decoder unavailable");
  std::vector<unsigned char> out;
  // At least 64 bytes, so that an empty stream does not start from a capacity of 0, which doubling
  // could not grow.
  out.reserve(std::max<std::size_t>(stream.size(), 64));
  std::size_t avail_in = stream.size();
  const uint8_t* next_in = stream.data();
  BrotliDecoderResult rc = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
  while (rc == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
    if (out.size() == out.capacity()) out.reserve(out.capacity() * 2);
    const std::size_t used = out.size();
    // Opens the whole capacity to the decoder; the resize after the call cuts off what it left
    // unwritten. With 64 bytes used of 128 and 40 written, 24 are cut and 104 stay.
    out.resize(out.capacity());
    std::size_t avail_out = out.size() - used;
    uint8_t* next_out = out.data() + used;
    rc = BrotliDecoderDecompressStream(state, &avail_in, &next_in, &avail_out, &next_out, nullptr);
    out.resize(out.size() - avail_out);
  }
  BrotliDecoderDestroyInstance(state);
  // A truncated stream ends the loop by asking for more input, so it is refused here as well. The
  // decoder is released before any of these returns.
  if (rc != BROTLI_DECODER_RESULT_SUCCESS) return make_error("damaged asset stream");
  if (avail_in != 0) return make_error("stray bytes after asset stream");
  return out;
}

// An empty optional means the path is not in the table; an error inside it means the entry exists
// but does not decompress. The path is looked up as given, without serve_asset's alternatives.
std::optional<Result<std::vector<unsigned char>>> lookup_asset(const AssetTable& table, std::string_view path) {
  const AssetEntry* e = table.find(path);
  if (e == nullptr) return std::nullopt;
  return decompress_stream(e->content);
}

// A page without an entry of its own gets the global hashes alone. Script and style hashes may be
// mixed here; complete_directive picks by kind.
std::vector<PolicyHash> page_policy_hashes(const PageAssets& assets, std::string_view html_path) {
  std::vector<PolicyHash> out(assets.global_script_hashes.begin(), assets.global_script_hashes.end());
  if (const PageHashes* page = assets.page_script_hashes.find(html_path))
    out.insert(out.end(), page->hashes.begin(), page->hashes.end());
  return out;
}

std::string request_key(std::string_view request_path) {
  std::string_view p = request_path;
  // The query and fragment are cut before decoding, so an encoded "%3F" stays part of the name.
  // "/about/?x=1" becomes "/about/", then "/about"; "/" becomes empty and ends as "/index.html".
  p = p.substr(0, p.find_first_of("?#"));
  if (!p.empty() && p.back() == '/') p.remove_suffix(1);
  std::string decoded = percent_decode(p);
  if (decoded.empty()) decoded = "index.html";
  // One leading slash is dropped and one put back, so "about" and "/about" give the same key.
  if (decoded.front() == '/') decoded.erase(0, 1);
  return "/" + decoded;
}

// The content outweighs the name: PNG bytes under a ".jpg" name are "image/png". Names ending in
// ".svg" skip the content check.
std::string mime_type_for(std::string_view path, std::span<const unsigned char> content) {
  if (!ends_with(lower(path), ".svg"))
    if (auto sniffed = sniff(content)) return *sniffed;
  return type_from_extension(path);
}

AssetResponse serve_asset(const PageAssets& assets, const ContentSecurityPolicy& policy,
                          std::string_view request_path) {
  const std::string key = request_key(request_path);
  // Tried in this order. The last one answers an unknown path with the main page and status 200,
  // so 404 is left for a table without "/index.html".
  const std::string candidates[] = {key, key + ".html", key + "/index.html", "/index.html"};
  const AssetEntry* found = nullptr;
  for (const auto& c : candidates)
    if ((found = assets.assets.find(c)) != nullptr) break;

  AssetResponse r;
  if (found == nullptr) {
    r.status = 404;
    r.mime_type = "text/plain";
    return r;
  }
  auto bytes = decompress_stream(found->content);
  if (!bytes) {
    // Never hand out part of a damaged stream.
    r.status = 500;
    r.mime_type = "text/plain";
    return r;
  }
  const std::string_view found_path = found->path;
  // The type follows the path asked for (a missing ".svg" keeps the SVG type); a name without a known
  // extension ("/about" for "/about.html") takes the found file's. The policy follows the page found.
  std::string type = mime_type_for(key, bytes.value());
  if (type == "application/octet-stream") type = mime_type_for(found_path, bytes.value());
  if (ends_with(found_path, ".html")) {
    r = html_response(assets, policy, found_path, std::move(bytes).value());
  } else {
    r.body = std::move(bytes).value();
  }
  // Set after the branches, because html_response replaces the whole response and leaves the type
  // empty.
  r.mime_type = std::move(type);
  return r;
}

}  // namespace salvek::shell
