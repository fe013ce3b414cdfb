/*
 * Loads the main page first and holds the other pages back until it reports. The listener and the
 * loading function share one flag, which releases the others on the first report or when the main
 * load cannot start.
 */
#include "frame/page_loads.h"

#include <cstdio>
#include <memory>

#include "commands/window_labels.h"

namespace salvek::frame {
namespace {

void load_or_say(shell::Window& window) {
  if (auto s = window.load(); !s) {
    std::fprintf(stderr, "page of %s not loaded: %s\n", window.label().c_str(), s.error().c_str());
  }
}

void load_others(const shell::AppPtr& app) {
  for (const auto& w : app->windows()) {
    if (w->label() != labels::kMain) load_or_say(*w);
  }
}

}  // namespace

void load_pages_main_first(const shell::AppPtr& app) {
  auto main = app->find_window(labels::kMain);
  if (!main) {
    load_others(app);
    return;
  }
  // The listener lives in the main window, which the app owns: it holds the app weakly.
  const std::weak_ptr<shell::App> weak_app = app;
  // Shared because the listener outlives this call. It stays set, so later reloads of the main
  // page do not load the other pages again.
  auto started = std::make_shared<bool>(false);
  auto follow = [weak_app, started](shell::WindowEvent& e) {
    if (*started) return;
    if (e.kind() != shell::WindowEventKind::PageLoaded && e.kind() != shell::WindowEventKind::PageLost) return;
    *started = true;
    if (auto a = weak_app.lock()) load_others(a);
  };
  // Added before the load starts, so that a report arriving during the load call is not missed.
  if (auto s = main->add_listener(follow); !s) {
    load_or_say(*main);
    load_others(app);
    return;
  }
  if (auto s = main->load(); !s) {
    std::fprintf(stderr, "page of %s not loaded: %s\n", main->label().c_str(), s.error().c_str());
    *started = true;
    load_others(app);
  }
}

}  // namespace salvek::frame
