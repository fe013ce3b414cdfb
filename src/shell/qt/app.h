// The Qt backend of the shell: one QApplication, one persistent web profile shared by every view, one
// native window with a web view per window definition, and the services of the App interface.
//
// Threads: the process's main thread runs the Qt event loop and owns every window; run_on_main_thread
// posts closures to it (safe from any thread); spawn_blocking uses a small QThreadPool;
// spawn_detached_thread starts a detached std::thread.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <QObject>
#include <QPointer>

#include "shell/chooser.h"
#include "shell/edit_menu.h"
#include "shell/page_assets.h"
#include "shell/page_calls.h"
#include "shell/position_permission.h"
#include "shell/shell.h"
#include "shell/window_definition.h"

class QScreen;
class QThreadPool;
class QTimer;
class QWebEngineDownloadRequest;
class QWebEngineProfile;

namespace salvek::shell {

class QtWindow;
class QtSchemeHandler;

// Everything the application hands the shell before it runs.
// Who the program is and where its pages and profile live; the shell knows none of it by itself.
struct AppIdentity {
  std::string product_name;
  std::string version;
  std::string identifier;   // also the web profile's name and the desktop file name
  std::string page_scheme;  // pages are <page_scheme>://<page_host>/<page>
  std::string page_host;
  std::string profile_dir;  // the persistent web profile's storage
};

// In a download's staging folder: the id of the process that made it.
inline constexpr const char* kStagingOwnerName = ".owner";

struct QtAppOptions {
  AppIdentity identity;
  std::vector<WindowDefinition> windows;
  // Answers every page request; called on the main thread.
  std::function<AssetResponse(std::string_view request_path)> serve_asset;
  CommandHandler commands;
  // Runs once on the main thread after every window exists (their pages not loaded: the hook loads
  // them, Window::load); a failure ends start-up.
  std::function<Status(const AppPtr&)> setup;
  // Runs before the web profile and any window exist. An exit code: this process ends with it (another
  // instance took the launch over, or holds the session without answering).
  std::function<std::optional<int>(const AppPtr&)> single_instance;
  // Runs once this process owns the session, before the engine opens the web profile.
  std::function<void(const AppPtr&)> before_profile;
  // The tray service (one icon per spec id); unset: creating a tray fails.
  std::function<Status(const TraySpec& spec, TrayHandlers handlers)> tray;
  // The desktop-notification service.
  std::function<Status(const std::string& title, const std::string& body)> notify;
  // Start at login: the registration; unset gives a registration that is never enabled.
  std::function<std::unique_ptr<StartAtLogin>()> start_at_login;
  // The open-with-default-handler service's check: success when the address may be opened, otherwise
  // the refusal. Unset: nothing is opened.
  std::function<Status(std::string_view url)> open_check;
  // The user's download folder (the path service); unset: there is none.
  std::function<Result<std::string>()> downloads_dir;
  // The windows whose pages may save downloads (in-memory files of the page origin only) into the
  // download folder; none when empty.
  std::vector<std::string> download_windows;
  // Shell-command permissions per window label, and the refusal text.
  PermissionCheck command_allowed;
  RefusalText command_refusal;
  // The events only the host sends; a page may not emit them.
  std::vector<std::string> host_only_events;
  // Which pages may ask the user for the device position, and the question; unset: every request refused.
  PositionPermission position;
  // The entries of a page's context menu at a place (the only context menu a page has); unset: none.
  EditMenu edit_menu;
  // The words of a file field's chooser.
  ChooserTexts chooser;
  // Where the engine's helper program may lie, relative to the program's folder, in the order looked at.
  std::vector<std::filesystem::path> engine_helper_folders = {"."};
  // The beginning of the hidden name a download is written under in the download folder until it is whole
  // (a dot and a name of the program's own); the start removes the ones a killed run left.
  std::string staged_file_prefix = ".staged-";
  // Printed once on standard error when the program runs on Wayland, where the windows' place, keep-above
  // and focus are the compositor's; empty: nothing printed.
  std::string wayland_note;
  // Set by run_qt_app when the program runs on Wayland alone (see choose_platform).
  bool window_rules_refused = false;
};

class QtApp final : public App, public ShellCommandHost {
 public:
  explicit QtApp(QtAppOptions options);
  ~QtApp() override;

  WindowPtr find_window(std::string_view label) override;
  std::vector<WindowPtr> windows() override;
  Status emit_to_all(const std::string& event, const Json& payload) override;
  Status emit_to_window(const std::string& label, const std::string& event, const Json& payload) override;
  Status emit_json_text_to_all(const std::string& event, const std::string& payload_json) override;
  Status run_on_main_thread(std::function<void()> task) override;
  Status run_on_main_thread_after(int64_t delay_ms, std::function<void()> task) override;
  Status spawn_detached_thread(std::function<void()> body) override;
  Status spawn_blocking(std::function<void()> job) override;
  Status spawn_ordered(std::function<void()> job) override;
  Status show_os_notification(const std::string& title, const std::string& body) override;
  Result<std::optional<Monitor>> primary_monitor() override;
  Result<std::optional<Monitor>> pointer_monitor() override;
  Status add_screens_listener(std::function<void()> listener) override;
  Status create_tray(const TraySpec& spec, TrayHandlers handlers) override;
  Status open_url(const std::string& url) override;
  Status open_folder(const std::string& path) override;
  StartAtLogin& start_at_login() override { return *start_at_login_; }
  Result<std::string> downloads_dir() override;
  bool check_profile_storage() override;
  bool has_tray_host() override;
  bool window_rules_refused() override { return options_.window_rules_refused; }
  void exit_app(int code) override;

  // ShellCommandHost
  Status start_dragging(Window& window) override;
  Status start_resize_dragging(Window& window, ResizeDirection direction) override;
  Result<std::vector<Monitor>> available_monitors() override;

  // Called by a window's host object for every page call.
  void handle_page_call(const std::string& label, bool local_page, const std::string& name,
                        const std::string& args_json, const Responder& reply);
  const PositionPermission& position_permission() const { return options_.position; }
  std::vector<EditMenuEntry> edit_menu_at(const EditState& state) const {
    return options_.edit_menu ? options_.edit_menu(state) : std::vector<EditMenuEntry>{};
  }
  const ChooserTexts& chooser_texts() const { return options_.chooser; }
  // A window was hidden: once the pages have loaded, the code pages that showing it touched go a moment
  // later.
  void window_hidden();
  // A window drew a frame: the code pages and the heap's free space go back once no window has drawn
  // for a moment.
  void window_painted();
  // A window that closed for good leaves the label table.
  void forget_window(const std::string& label);

  // Creates the windows, runs setup and the loop; returns the exit code.
  int exec();
  // Whether exec ended with the orderly quit (the pages and the profile closed in order).
  bool orderly_quit() const { return orderly_quit_; }
  // False when the profile folder cannot be written: the pages' web storage is then refused.
  bool storage_writable() const { return storage_writable_; }

 private:
  // The web profile and the page scheme, once this process owns the session.
  void create_profile();
  // Removes what a killed run left of its downloads: staging folders in the temporary folder, hidden
  // staged files in the download folder.
  void remove_left_staging_folders();
  Status create_windows();
  // A download the engine asks about: accepted into a private folder, then saved into the download
  // folder under a free name (downloads.cpp); refused unless one of our pages allowed to asked.
  void on_download_requested(QWebEngineDownloadRequest* request);
  std::string label_of_page(const QObject* page) const;

  QtAppOptions options_;
  QObject main_object_;  // lives on the main thread: target of posted closures
  std::unique_ptr<QThreadPool> pool_;
  std::unique_ptr<QThreadPool> ordered_;  // one thread: its jobs run in the order given
  QWebEngineProfile* profile_ = nullptr;
  QtSchemeHandler* scheme_handler_ = nullptr;
  std::map<std::string, std::shared_ptr<QtWindow>, std::less<>> windows_;
  std::vector<std::string> order_;
  std::unique_ptr<StartAtLogin> start_at_login_;
  // The windows whose page has finished its first load; once all have, the start-up's code pages go.
  std::set<std::string, std::less<>> loaded_once_;
  bool code_pages_scheduled_ = false;
  QTimer* code_pages_timer_ = nullptr;
  // Started again by every frame a window draws (window_painted).
  QTimer* still_timer_ = nullptr;
  // A window drew since the pages last went back.
  bool drawn_since_give_back_ = false;
  std::atomic<bool> loop_ended_{false};
  int exit_code_ = 0;
  bool storage_writable_ = true;
  // What the pages were last told of the profile's file system; while it cannot keep a write it is
  // checked again on a steady period (and not at all while it can: then the pages' writes ask).
  bool storage_keeps_ = true;
  // The engine's store folder existed at a check: from then on, its absence fails the check.
  bool local_store_seen_ = false;
  // The loop ended and the pages and the profile were closed in order.
  bool orderly_quit_ = false;
  QTimer* storage_recheck_ = nullptr;
  // Screen changes come in bursts (a monitor removed moves the others, then the work areas follow): the
  // listeners hear of them once the burst is over.
  void watch_screen(QScreen* screen);
  std::vector<std::function<void()>> screens_listeners_;
  QTimer* screens_settle_ = nullptr;
};

// Prepares the process (engine switches, the page scheme, signal handling), builds the QApplication and
// the app, and runs it. Returns the exit code. `argv` is the process's own; the engine sees only argv[0],
// so no command-line switch reaches it.
int run_qt_app(int argc, char** argv, QtAppOptions options);

}  // namespace salvek::shell
