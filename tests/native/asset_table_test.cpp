/*
 * Checks the table of compressed page files and the server that answers requests from it. Lookup
 * returns the stored bytes for an exact path, while serving adds the fallbacks, the content type
 * and, for pages, the policy element with script hashes and style nonces. Files are compared with
 * their originals on disk, and the policy is read back out of the served HTML and compared
 * directive by directive. The tests share one fixture, and those that need a damaged or empty
 * table work on a copy of it.
 */
#include "shell/asset_table.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <brotli/encode.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "config/content_security_policy.h"

#ifdef SALVEK_HAVE_DIST_TABLE
#include "shell/embedded_assets.h"
#endif

namespace salvek::test_fixture {
const shell::PageAssets& fixture_page_assets();
}

namespace salvek::shell {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// A reference to the shared fixture. Tests that alter the table copy it first so that the others
// keep seeing the original.
const PageAssets& fixture() { return test_fixture::fixture_page_assets(); }

// Binary mode and stream-buffer iterators keep line breaks and blanks as they are. A file that
// cannot be opened gives an empty vector, which then shows up as a mismatch in the comparison.
std::vector<unsigned char> read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string text(const std::vector<unsigned char>& bytes) { return {bytes.begin(), bytes.end()}; }

std::string strip_placeholders(std::string html) {
  // The space before the attribute belongs to the text removed, so a style tag returns to exactly
  // its form on disk. A nonce written by the page's author does not match and stays.
  const std::string attr = " nonce=\"" + std::string(kStyleNoncePlaceholder) + "\"";
  for (std::size_t at; (at = html.find(attr)) != std::string::npos;) html.erase(at, attr.size());
  return html;
}

// The policy carried by a served page's first head element, as directive name -> sources.
std::map<std::string, std::string> served_policy(const std::string& html) {
  // The meta element must follow the head tag with nothing in between, because a policy in a meta
  // element does not cover content that precedes it. The policy text ends at the first double
  // quote; its own keywords use single quotes.
  static const std::regex meta(R"re(<head[^>]*><meta http-equiv="Content-Security-Policy" content="([^"]*)">)re");
  std::smatch m;
  // An empty map stands for a page without a policy in that place, and callers test for it.
  if (!std::regex_search(html, m, meta)) return {};
  std::map<std::string, std::string> out;
  std::string policy = m[1];
  std::size_t at = 0;
  // Cuts the text at each "; ". For "base-uri 'none'; worker-src 'none'" the first cut is at 15
  // and the next piece starts at 17. The last piece ends at the text's size, and adding 2 then
  // ends the loop.
  while (at < policy.size()) {
    std::size_t end = policy.find("; ", at);
    if (end == std::string::npos) end = policy.size();
    std::string d = policy.substr(at, end - at);
    std::size_t space = d.find(' ');
    out[d.substr(0, space)] = space == std::string::npos ? "" : d.substr(space + 1);
    at = end + 2;
  }
  return out;
}

// Gives the configured policy the same shape as served_policy(), so the two compare directly. A
// test overwrites the directives that serving is expected to change.
std::map<std::string, std::string> release_map() {
  std::map<std::string, std::string> out;
  for (const auto& d : config::release_policy()) out[d.name] = d.sources;
  return out;
}

// Every file of `root` comes back from the table with its exact bytes (HTML pages as rewritten by the
// build: only the style nonce placeholders added), and non-HTML files are served unchanged.
void expect_round_trip(const PageAssets& assets, const fs::path& root) {
  std::size_t files = 0;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (!e.is_regular_file()) continue;
    ++files;
    // Table keys start with a slash and use forward slashes: brand/mark.svg below the root becomes
    // "/brand/mark.svg".
    const std::string path = "/" + fs::relative(e.path(), root).generic_string();
    SCOPED_TRACE(path);
    const auto disk = read_file(e.path());
    auto stored = lookup_asset(assets.assets, path);
    // The lookup result has two layers: the optional says whether the path is in the table, and
    // the value inside says whether its stream could be decompressed. A fatal failure here leaves
    // this helper but not the test that called it.
    ASSERT_TRUE(stored.has_value());
    ASSERT_TRUE(stored->ok()) << stored->error();
    if (path.ends_with(".html")) {
      // Pages are compared as stored, since serving would add the policy element and random
      // nonces.
      EXPECT_EQ(strip_placeholders(text(stored->value())), text(disk));
    } else {
      EXPECT_EQ(stored->value(), disk);
      AssetResponse r = serve_asset(assets, salvek::config::release_policy(), path);
      EXPECT_EQ(r.status, 200);
      EXPECT_EQ(r.body, disk);
    }
  }
  // The loop shows that files on disk are in the table. The equal count shows the reverse, that
  // the table holds no path without a file.
  EXPECT_EQ(files, assets.assets.entries.size());
}

TEST(AssetTable, EveryFixtureFileRoundTrips) { expect_round_trip(fixture(), SALVEK_ASSET_FIXTURE_DIR); }

TEST(AssetTable, EveryBuiltPageSetFileRoundTrips) {
#ifdef SALVEK_HAVE_DIST_TABLE
  // Runs only if a built page set existed at configure time. Otherwise the test reports itself as
  // skipped, so its absence stays visible.
  expect_round_trip(assets::embedded_page_assets(), SALVEK_DIST_DIR);
#else
  GTEST_SKIP() << "dist/ was not built when this test build was configured";
#endif
}

TEST(AssetTable, LookupIsExactAndFindsNothingElse) {
  // Lookup applies no fallback and no normalising. Even "/" finds nothing here, as mapping it to
  // the index page is the work of serve_asset().
  for (const char* path : {"/INDEX.HTML", "/index.htm", "index.html", "/index.html/", "", "/"}) {
    EXPECT_FALSE(lookup_asset(fixture().assets, path).has_value()) << path;
  }
}

TEST(AssetTable, IdenticalFilesShareOneStream) {
  std::map<std::string_view, const unsigned char*> stream_of;
  // The address of the compressed bytes identifies the stream, so two paths with the same pointer
  // share storage and not merely content.
  for (const auto& e : fixture().assets.entries) stream_of[e.path] = e.content.data();
  EXPECT_EQ(stream_of["/brand/mark.svg"], stream_of["/brand/mark-copy.svg"]);
  EXPECT_EQ(stream_of["/fonts/Fixture.ttf"], stream_of["/fonts/Fixture.woff2"]);
  EXPECT_NE(stream_of["/brand/mark.svg"], stream_of["/brand/other.svg"]);
  std::set<const unsigned char*> distinct;
  for (const auto& [path, stream] : stream_of) distinct.insert(stream);
  // Two pairs share a stream, which leaves two fewer streams than paths. A further pair stored
  // twice or shared by mistake would change the difference.
  EXPECT_EQ(distinct.size(), stream_of.size() - 2);
}

TEST(ServeAsset, PathTable) {
  struct Case {
    const char* request;
    const char* served;  // the table entry whose bytes answer
    const char* type;
  };
  // Query and fragment are dropped and percent escapes decoded before the lookup. A path that is
  // not found is tried without its final slash, with ".html" and with "/index.html", and whatever
  // is left gets the index page with status 200. Dot segments are not resolved; such a path simply
  // matches no entry.
  const Case cases[] = {
      {"/", "/index.html", "text/html"},
      {"", "/index.html", "text/html"},
      {"index.html?ringWidget=true", "/index.html", "text/html"},
      {"/index.html?goHint=true#top", "/index.html", "text/html"},
      {"/assets/app-Fx1.css?v=2", "/assets/app-Fx1.css", "text/css"},
      {"/assets/app-Fx1.js", "/assets/app-Fx1.js", "text/javascript"},
      {"/Assets/App-Fx1.JS", "/index.html", "text/html"},  // case matters
      {"/INDEX.HTML", "/index.html", "text/html"},
      {"/../../etc/passwd", "/index.html", "text/html"},
      {"/%2e%2e/%2e%2e/etc/passwd", "/index.html", "text/html"},
      {"/..%2f..%2fetc%2fpasswd", "/index.html", "text/html"},
      {"/brand/mark%2Dcopy.svg", "/brand/mark-copy.svg", "image/svg+xml"},  // decoded, then looked up
      // The type comes from the path asked for: an SVG name is never sniffed, even when the page answers.
      {"/brand/%zz.svg", "/index.html", "image/svg+xml"},
      {"/brand/missing.svg", "/index.html", "image/svg+xml"},
      {"/assets/missing-Zz9.js", "/index.html", "text/html"},
      {"/fonts/missing.woff2", "/index.html", "text/html"},
      {"/about", "/about.html", "text/html"},
      {"/plain", "/plain.html", "text/html"},  // no signature, no extension asked: the found file's
      {"/docs", "/docs/index.html", "text/html"},
      {"/docs/", "/docs/index.html", "text/html"},
      {"/brand/other.svg/", "/brand/other.svg", "image/svg+xml"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request);
    AssetResponse r = serve_asset(fixture(), salvek::config::release_policy(), c.request);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.mime_type, c.type);
    auto expected = lookup_asset(fixture().assets, c.served);
    ASSERT_TRUE(expected && expected->ok());
    // A served page cannot be compared byte for byte, because its policy element is added and its
    // nonces change with each request.
    if (std::string_view(c.served).ends_with(".html")) {
      // Pages gain their policy element and nonces; the rest of the page is the stored one.
      std::string body = text(r.body);
      EXPECT_FALSE(served_policy(body).empty());
      std::string title = text(expected->value());
      // Keeps the opening tag and the title's words but not the closing tag, which is enough to
      // tell which page answered.
      title = title.substr(title.find("<title>"), title.find("</title>") - title.find("<title>"));
      EXPECT_THAT(body, HasSubstr(title));
    } else {
      EXPECT_EQ(r.body, expected->value());
    }
  }
}

TEST(ServeAsset, ContentTypes) {
  struct Case {
    const char* path;
    std::string content;
    const char* type;
  };
  // The length is given because the text begins with a NUL and would otherwise be read as empty:
  // four signature bytes and "rest" make 8.
  const std::string sfnt("\x00\x01\x00\x00rest", 8);
  // A known signature is tried before the file extension, with SVG names as the exception, and an
  // unknown extension with an unknown signature falls to the general binary type. The M4A literal
  // is split in two because the "f" of "ftyp" is a hex digit and would be taken into the preceding
  // escape.
  const Case cases[] = {
      {"/fonts/Fixture.woff2", sfnt, "application/font-sfnt"},  // the signature wins over the name
      {"/fonts/a.ttf", sfnt, "application/font-sfnt"},
      {"/fonts/b.woff2", "wOF2....", "font/woff2"},
      {"/audio/a.m4a",
       std::string("\x00\x00\x00\x20"
                   "ftypM4A ",
                   12),
       "audio/m4a"},
      {"/audio/chime.caf", "caff....", "application/octet-stream"},
      {"/brand/a.svg", "<html>not really</html>", "image/svg+xml"},  // never sniffed
      {"/fonts/OFL.txt", "licence", "text/plain"},
      {"/assets/x.css", "body{}", "text/css"},
      {"/assets/x.js", "export {}", "text/javascript"},
      {"/assets/x.js", "  <!DOCTYPE html><html>", "text/html"},
  };
  for (const auto& c : cases) {
    std::span<const unsigned char> bytes(reinterpret_cast<const unsigned char*>(c.content.data()), c.content.size());
    EXPECT_EQ(mime_type_for(c.path, bytes), c.type) << c.path;
  }
}

TEST(ServeAsset, IndexCarriesTheReleasePolicyWithTheScriptHashes) {
  AssetResponse r = serve_asset(fixture(), salvek::config::release_policy(), "/index.html");
  const std::string body = text(r.body);
  auto policy = served_policy(body);
  ASSERT_FALSE(policy.empty()) << body;
  auto expected = release_map();
  // Independently computed digests of the fixture's two script files, in path order.
  expected["script-src"] =
      "'self' 'sha256-MB5S4F8y74CADt5S/XnXxhVr1siUaY7Runq1MGBa2Z8=' "
      "'sha256-ogmL2SsQv4uBbSS3VWsc6MSah50TBIkGXvEFHBfgQvY='";
  // Comparing the whole map shows that the hashes went into script-src and that the other
  // directives arrived unchanged.
  EXPECT_EQ(policy, expected);
  // Browsers ignore 'unsafe-inline' in a style-src that carries a nonce, so a nonce on this page
  // would change what the policy permits.
  EXPECT_THAT(body, Not(HasSubstr("nonce")));
}

TEST(ServeAsset, PageWithInlineScriptAndStylesGetsFreshNonces) {
  const std::string first = text(serve_asset(fixture(), salvek::config::release_policy(), "/preview.html").body);
  // The same page is requested a second time to show that its nonces are made per request and not
  // per build.
  const std::string second = text(serve_asset(fixture(), salvek::config::release_policy(), "/preview.html").body);
  EXPECT_THAT(first, Not(HasSubstr(std::string(kStyleNoncePlaceholder))));

  auto nonces_of = [](const std::string& html) {
    // Nonces are decimal digits. The class before the attribute excludes ">", which keeps the
    // match inside one style tag.
    static const std::regex attr(R"re(<style[^>]* nonce="([0-9]+)")re");
    std::vector<std::string> out;
    for (std::sregex_iterator it(html.begin(), html.end(), attr), end; it != end; ++it) out.push_back((*it)[1]);
    return out;
  };
  const auto a = nonces_of(first);
  const auto b = nonces_of(second);
  ASSERT_EQ(a.size(), 2u);  // both style elements, none in the script text
  ASSERT_EQ(b.size(), 2u);
  // This needs just one nonce to differ between the two requests; the next line requires the two
  // inside one page to differ.
  EXPECT_NE(a, b);
  EXPECT_NE(a[0], a[1]);

  auto policy = served_policy(first);
  // The nonces follow the configured sources in the order of the style elements, so what the
  // page's tags carry and what its policy permits agree.
  EXPECT_EQ(policy["style-src"], "'self' 'unsafe-inline' 'nonce-" + a[0] + "' 'nonce-" + a[1] + "'");
  // The two hashes of the script files come first, then the hash of this page's inline script.
  EXPECT_EQ(policy["script-src"],
            "'self' 'sha256-MB5S4F8y74CADt5S/XnXxhVr1siUaY7Runq1MGBa2Z8=' "
            "'sha256-ogmL2SsQv4uBbSS3VWsc6MSah50TBIkGXvEFHBfgQvY=' "
            "'sha256-tasDmbsAKAObqUK0G0QIsQjs871cmgQOzwrq2MaVsbc='");
  // Adding a nonce to this text would alter the script, and its digest in the policy would no
  // longer match.
  EXPECT_THAT(first, HasSubstr("\"<style> stays text\""));
}

TEST(ServeAsset, BuildStepReadsPagesAsTheEngineParsesThem) {
  // Upper-case tags, a tag inside a comment, a style that already has a nonce, CRLF line breaks, and a
  // letter before the script ("İ") whose lower-case form is longer than itself.
  auto stored = lookup_asset(fixture().assets, "/crlf.html");
  ASSERT_TRUE(stored && stored->ok());
  const std::string page = text(stored->value());
  EXPECT_THAT(page, HasSubstr("<!-- <style> in a comment stays as written -->"));
  EXPECT_THAT(page, HasSubstr("<STYLE nonce=\"" + std::string(kStyleNoncePlaceholder) + "\">"));
  EXPECT_THAT(page, HasSubstr("<style nonce=\"given\">"));
  // The digest of the script's text after the parser turned CRLF into LF.
  auto hashes = page_policy_hashes(fixture(), "/crlf.html");
  // The size check is fatal because the third hash is read next. The first two belong to the
  // script files and the third to this page.
  ASSERT_EQ(hashes.size(), 3u);
  // Depends on offsets into the original text. "İ" takes two bytes and its lower-case form three,
  // so a position found in a lower-cased copy would be one byte off and the wrong text would be
  // hashed.
  EXPECT_EQ(hashes[2].source, "'sha256-wW5QVMvX1ByBkejr2HtMbWgOezcZFygeqvQe8J10U24='");
}

TEST(ServeAsset, PagePolicyHashesAreGlobalThenOwn) {
  EXPECT_EQ(page_policy_hashes(fixture(), "/index.html").size(), 2u);
  // A path that is not a page has no hashes of its own and still gets the two global ones.
  EXPECT_EQ(page_policy_hashes(fixture(), "/brand/mark.svg").size(), 2u);
  auto preview = page_policy_hashes(fixture(), "/preview.html");
  ASSERT_EQ(preview.size(), 3u);
  EXPECT_EQ(preview[2].source, "'sha256-tasDmbsAKAObqUK0G0QIsQjs871cmgQOzwrq2MaVsbc='");
}

std::vector<unsigned char> compress(const std::string& s) {
  std::vector<unsigned char> out(BrotliEncoderMaxCompressedSize(s.size()) + 16);
  // Passed in as the buffer's capacity and overwritten with the number of bytes produced, which
  // the resize below relies on.
  std::size_t size = out.size();
  EXPECT_TRUE(BrotliEncoderCompress(11, 22, BROTLI_MODE_GENERIC, s.size(), reinterpret_cast<const uint8_t*>(s.data()),
                                    &size, out.data()));
  out.resize(size);
  return out;
}

TEST(ServeAsset, DamagedStreamIsAnErrorNeverPartialBytes) {
  std::string page(200000, 'x');
  // 7919 leaves 15 when divided by 26, so the letters step by 15 and run a, p, e and so on through
  // the whole alphabet before repeating.
  for (std::size_t i = 0; i < page.size(); ++i) page[i] = static_cast<char>('a' + (i * 7919 % 26));
  page = "<!doctype html><html><head></head><body>" + page + "</body></html>";
  const auto good = compress(page);
  // Shows that the undamaged stream decodes, so the failures below come from the damage and not
  // from compress().
  ASSERT_TRUE(decompress_stream(good).ok());

  // The four variants fail for different reasons: the stream stops early, a byte is left after its
  // end, the bytes are no valid stream, or there is no input at all. The second requires the
  // decoder to check that the input was used up.
  std::vector<unsigned char> truncated(good.begin(), good.begin() + good.size() / 2);
  std::vector<unsigned char> trailing = good;
  trailing.push_back(0x00);
  std::vector<unsigned char> garbage(64, 0xff);
  std::vector<unsigned char> empty;

  for (const auto* bad : {&truncated, &trailing, &garbage, &empty}) {
    EXPECT_FALSE(decompress_stream(*bad).ok());
    // The same table with the page's stream damaged: same paths, so the same slots.
    std::vector<AssetEntry> entries(fixture().assets.entries.begin(), fixture().assets.entries.end());
    for (auto& e : entries)
      if (e.path == "/index.html") e.content = *bad;
    PageAssets damaged = fixture();
    damaged.assets.entries = entries;
    // The missing script falls back to the index page and so meets the same damaged stream as "/"
    // does.
    for (const char* request : {"/", "/missing.js"}) {
      AssetResponse r = serve_asset(damaged, salvek::config::release_policy(), request);
      EXPECT_EQ(r.status, 500) << request;
      EXPECT_TRUE(r.body.empty());
    }
    // The damage stays with its own entry, and a file with another stream is still served.
    EXPECT_EQ(serve_asset(damaged, salvek::config::release_policy(), "/assets/app-Fx1.css").status, 200);
  }
}

TEST(ServeAsset, MissingIndexIsNotFound) {
  PageAssets without = fixture();
  without.assets.entries = {};  // a map without entries finds nothing, /index.html included
  // The index page is the last fallback, so its absence leaves nothing to answer with. An absent
  // page gives 404, whereas one that is present but cannot be decoded gives 500.
  EXPECT_EQ(serve_asset(without, salvek::config::release_policy(), "/").status, 404);
  EXPECT_TRUE(serve_asset(without, salvek::config::release_policy(), "/").body.empty());
}

TEST(SipHash, ReferenceVectors) {
  // The reference key 00 01 .. 0f and messages 00 01 .. (n-1) of the SipHash paper's test vectors.
  const uint64_t k0 = 0x0706050403020100ULL, k1 = 0x0f0e0d0c0b0a0908ULL;
  std::string msg;
  // Fifteen bytes make one full 8-byte word and a tail of seven, so the handling of an incomplete
  // last word is covered too.
  for (int i = 0; i < 15; ++i) msg.push_back(static_cast<char>(i));
  EXPECT_EQ(siphash_64(2, 4, k0, k1, ""), 0x726fdb47dd0e0e31ULL);
  EXPECT_EQ(siphash_64(2, 4, k0, k1, msg), 0xa129ca6149be45e5ULL);
  // The 128-bit form is a variant of its own: for the same key and empty message its first half
  // differs from the 64-bit result above.
  auto [h1, h2] = siphash_128(2, 4, k0, k1, "");
  EXPECT_EQ(h1, 0xe6a825ba047f81a3ULL);
  EXPECT_EQ(h2, 0x930255c71472f66dULL);
}

}  // namespace
}  // namespace salvek::shell
