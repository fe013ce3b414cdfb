// Window-event listeners installed by setup.
#pragma once

#include <cstdint>
#include <memory>

#include "shell/shell.h"

namespace salvek::frame {

// How long after losing the focus while locked the main window takes it back.
inline constexpr int64_t kFocusTakeBackDelayMs = 100;

// `main`: a close request hides it into the tray (refused outright while the focus lock holds); while
// locked, a minimize is undone at once and a focus lost to another window is taken back; a scale change
// refreshes its icons; a lost page is reloaded by the recovery rule (and starts the held desktop's grace).
void on_main_window_event(const shell::AppPtr& app, const std::weak_ptr<shell::Window>& main,
                          shell::WindowEvent& event);

// `pause`: a close request hides the pause countdown for the rest of the running pause.
void on_pause_window_event(const shell::AppPtr& app, shell::WindowEvent& event);

// `ring`, `checkpoint`, `strict`: close requests are refused, nothing else.
void on_widget_window_event(shell::WindowEvent& event);

// `coaching`, `go-hint`: a close request hides the window instead of destroying it.
void on_passive_window_event(const std::weak_ptr<shell::Window>& window, shell::WindowEvent& event);

// Every window but `main`: a lost page (its renderer ended, or it failed to load) is reloaded by the
// recovery rule, which also hears of each load.
void on_lost_page_event(const shell::AppPtr& app, const std::weak_ptr<shell::Window>& window,
                        shell::WindowEvent& event);

}  // namespace salvek::frame
