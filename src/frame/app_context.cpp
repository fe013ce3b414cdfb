/*
 * Turns the compiled-in values into the one record the shell starts from. build_app_context copies
 * the settings across, parses the version string and has the shell build the command authority
 * from the permission tables. The version parser peels optional parts off the end of the text and
 * then reads the three numbers that remain.
 */
#include "frame/app_context.h"

#include <cctype>
#include <charconv>
#include <stdexcept>

namespace salvek::frame {
namespace {

std::optional<uint64_t> parse_number(std::string_view s) {
  // "0" passes, "01" does not.
  if (s.empty() || (s.size() > 1 && s.front() == '0')) return std::nullopt;
  uint64_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // Overflow beyond 64 bits sets the error code, and stopping early means stray characters, as in
  // "12a".
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

bool valid_identifiers(std::string_view s) {
  if (s.empty()) return false;
  std::size_t at = 0;
  while (true) {
    std::size_t dot = s.find('.', at);
    std::string_view part = s.substr(at, dot == std::string_view::npos ? std::string_view::npos : dot - at);
    // Catches "a..b" and also a trailing dot: `at` then equals the length, where substr still
    // yields an empty part.
    if (part.empty()) return false;
    for (char c : part)
      if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-')) return false;
    if (dot == std::string_view::npos) return true;
    at = dot + 1;
  }
}

}  // namespace

std::optional<SemanticVersion> parse_semantic_version(std::string_view text) {
  SemanticVersion v;
  // Build metadata must come off before the dash is looked for, since it may contain dashes
  // itself: "1.4.0-rc.1+build-7" splits into "build-7", then "rc.1", then "1.4.0".
  if (auto plus = text.find('+'); plus != std::string_view::npos) {
    v.build_metadata = std::string(text.substr(plus + 1));
    if (!valid_identifiers(v.build_metadata)) return std::nullopt;
    text = text.substr(0, plus);
  }
  if (auto dash = text.find('-'); dash != std::string_view::npos) {
    v.pre_release = std::string(text.substr(dash + 1));
    if (!valid_identifiers(v.pre_release)) return std::nullopt;
    text = text.substr(0, dash);
  }
  std::size_t d1 = text.find('.');
  // A missing first dot is passed on as npos, because npos + 1 would wrap to 0 and restart the
  // search.
  std::size_t d2 = d1 == std::string_view::npos ? d1 : text.find('.', d1 + 1);
  if (d2 == std::string_view::npos) return std::nullopt;
  auto major = parse_number(text.substr(0, d1));
  auto minor = parse_number(text.substr(d1 + 1, d2 - d1 - 1));
  auto patch = parse_number(text.substr(d2 + 1));
  if (!major || !minor || !patch) return std::nullopt;
  v.major = *major;
  v.minor = *minor;
  v.patch = *patch;
  return v;
}

ApplicationContext build_app_context(const CompiledValues& values, const shell::PageAssets& assets) {
  ApplicationContext ctx;
  ApplicationConfig& c = ctx.config;

  c.identity = values.identity;
  c.windows = values.windows;

  // Both policies are carried side by side; no choice between them is made here.
  c.security.release_policy = values.release_policy;
  c.security.development_policy = values.development_policy;

  c.build.dev_server_url = values.dev_server_url;
  c.build.page_set_dir = "../dist";

  // This platform's installers: the icon theme's sizes and the scalable mark (config/packaging.json).
  c.packaging.icons = values.packaging_icons;

  c.services = nlohmann::json::object();
  c.services["shell"] = nlohmann::json{{"open", values.external_link_expression}};

  ctx.assets = assets;

  auto version = parse_semantic_version(values.identity.version);
  // A compiled-in constant: a failure here is a build mistake, reported by the start-up thread.
  if (!version) throw std::logic_error("the compiled-in version is not a semantic version");
  // Neutral credits of our own; the shell carries them and nothing shows them.
  ctx.package = {values.identity.product_name, *version, "Salvek contributors", "Salvek prayer companion", "app"};

  const auto& icons = embedded_window_icons();
  // Relies on the icon list ending with its largest entry. An empty list leaves the default icon
  // unset.
  if (!icons.empty()) ctx.default_window_icon = icons.back();

  ctx.authority = shell::make_command_authority(values.permission_catalogue, values.permission_grants);
  return ctx;
}

}  // namespace salvek::frame
