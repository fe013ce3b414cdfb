#include "program/entry.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QMessageBox>
#include <QTimer>

#include "commands/file_names.h"
#include "commands/host_events.h"
#include "commands/host_texts.h"
#include "commands/window_labels.h"
#include "config/content_security_policy.h"
#include "config/external_links.h"
#include "config/identity.h"
#include "config/packaging.h"
#include "frame/app_context.h"
#include "frame/chooser.h"
#include "frame/dispatcher.h"
#include "frame/edit_menu.h"
#include "frame/keeper.h"
#include "frame/launch.h"
#include "frame/position.h"
#include "frame/setup.h"
#include "frame/test_hooks.h"
#include "program/compiled_values.h"
#include "program/host_test_hooks.h"
#include "shell/embedded_assets.h"
#include "shell/linux/autostart.h"
#include "shell/linux/user_dirs.h"
#include "shell/permissions.h"
#include "shell/qt/app.h"
#include "shell/qt/notifications.h"
#include "shell/qt/single_instance.h"
#include "shell/qt/tray.h"
#include "shell/start_instants.h"

namespace salvek::program {
namespace {

constexpr size_t kContextThreadStack = size_t{8} * 1024 * 1024;
// How long the dialog that says a running copy could not be reached stays up by itself.
constexpr int kUnreachedDialogMs = 60000;

int g_argc = 0;
char** g_argv = nullptr;

std::vector<std::string> command_line() {
  std::vector<std::string> args;
  args.reserve(static_cast<size_t>(g_argc));
  for (int i = 0; i < g_argc; ++i) args.emplace_back(g_argv[i]);
  return args;
}

// The running executable's full path, read afresh: a moved program reports its new place.
shell::Result<std::filesystem::path> current_executable_path() {
  std::error_code ec;
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return shell::make_error(ec.message());
  // The kernel marks a program whose file was removed or replaced after it started.
  if (p.string().ends_with(" (deleted)")) return shell::make_error("the program file has been removed");
  return p;
}

// What the context-building thread hands back: the compiled-in context, or why it could not be built.
struct BuiltContext {
  std::unique_ptr<frame::ApplicationContext> context;
  std::string error;
};

void* build_context_thread(void* out) {
  auto* built = static_cast<BuiltContext*>(out);
  try {
    built->context = std::make_unique<frame::ApplicationContext>(
        frame::build_app_context(compiled_values(), assets::embedded_page_assets()));
  } catch (const std::exception& e) {
    built->error = e.what();
  }
  return nullptr;
}

// Builds the compiled-in context on its own thread with an 8 MiB stack and waits for it.
BuiltContext build_context() {
  BuiltContext ctx;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kContextThreadStack);
  pthread_t thread;
  const int rc = pthread_create(&thread, &attr, build_context_thread, &ctx);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    std::fprintf(stderr, "unable to create thread with 8MiB stack: %s\n", std::strerror(rc));
    std::exit(1);
  }
  pthread_join(thread, nullptr);
  if (!ctx.context) {
    std::fprintf(stderr, "failed to create the generated context: %s\n", ctx.error.c_str());
    std::exit(101);
  }
  return ctx;
}

// A launch that found the profile in use but could not reach the copy that runs on it: the user, who
// expected a window, hears why none comes, in a desktop notification or, without a notification
// service, in a dialog (closed by itself after a minute).
void tell_running_copy_unreached() {
  const std::string title = texts::kRunningCopyUnreached.title;
  const std::string body = texts::kRunningCopyUnreached.body;
  if (auto posted = shell::post_desktop_notification(std::string(config::kProductName), title, body); posted) return;
  QMessageBox box(QMessageBox::Warning, QString::fromStdString(title), QString::fromStdString(body), QMessageBox::Ok);
  box.setLayoutDirection(Qt::RightToLeft);
  QTimer::singleShot(kUnreachedDialogMs, &box, &QMessageBox::accept);
  box.exec();
}

}  // namespace

void set_command_line(int argc, char** argv) {
  g_argc = argc;
  g_argv = argv;
  frame::set_process_arguments(command_line());
}

void run() {
  // 1. The builder: everything the shell is given before it runs.
  shell::QtAppOptions options;

  // 2. Single instance, first: a later launch hands over its arguments and ends before any window or
  // tray icon exists.
  options.single_instance = [](const shell::AppPtr& app) -> std::optional<int> {
    static shell::SingleInstance* instance = nullptr;
    const auto folder = config::single_instance_folder();
    instance = new shell::SingleInstance(
        QString::fromStdString(folder.path.string()),
        QString::fromUtf8(config::kIdentifier.data(), static_cast<qsizetype>(config::kIdentifier.size())),
        folder.private_fallback, shell::HandoverLimits{}, QString::fromStdString(config::web_profile_dir().string()));
    instance->setParent(QCoreApplication::instance());
    std::error_code ec;
    const std::string cwd = std::filesystem::current_path(ec).string();
    std::weak_ptr<shell::App> weak = app;
    const auto role =
        instance->claim(command_line(), cwd, [weak](const std::vector<std::string>& args, const std::string& dir) {
          if (auto a = weak.lock()) frame::on_second_instance(a, args, dir);
        });
    switch (role) {
      case shell::SingleInstance::Role::Secondary:
        return 0;
      case shell::SingleInstance::Role::Unanswered:
        // A second process on the same profile would see none of the stored data and lose its writes.
        std::fprintf(stderr, "single instance: %s; not starting a second instance on the same profile\n",
                     qPrintable(instance->error()));
        tell_running_copy_unreached();
        return 1;
      case shell::SingleInstance::Role::Failed:
        // Without the lock the program still runs, only without the hand-over.
        std::fprintf(stderr, "single instance: %s\n", qPrintable(instance->error()));
        return std::nullopt;
      case shell::SingleInstance::Role::Primary:
        break;
    }
    return std::nullopt;
  };

  // The keeper of the user's stored keys (taking in an earlier version's copy), and the engine's store
  // checked before the engine opens it.
  options.before_profile = [](const shell::AppPtr& app) {
    frame::prepare_keeper(app, config::web_profile_dir(), config::app_data_dir() / "keeper",
                          config::app_data_dir() / "kept");
  };

  // 3. Desktop notifications.
  options.notify = [](const std::string& title, const std::string& body) {
    return shell::post_desktop_notification(std::string(config::kProductName), title, body);
  };

  // 4. Start at login, with the launch argument that marks a login start.
  options.start_at_login = [] {
    return std::make_unique<shell::XdgStartAtLogin>(
        config::autostart_entry_path(), std::string(config::kProductName),
        []() -> shell::Result<std::filesystem::path> { return current_executable_path(); },
        std::vector<std::string>{frame::kAutostartArg}, std::string(config::kIdentifier));
  };

  // 5. Opening an address with the default handler, restricted to the allow-list.
  options.open_check = [](std::string_view url) { return config::external_links().check(url); };
  // The download folder as `xdg-user-dir DOWNLOAD` finds it; no absolute $HOME, no folder.
  options.downloads_dir = []() -> shell::Result<std::string> {
    const auto home = config::absolute_env("HOME");
    if (!home) return shell::make_error("HOME is not set");
    return shell::xdg_download_dir(*home, config::xdg_config_home(), config::absolute_env("XDG_DOWNLOAD_DIR")).string();
  };
  options.tray = [](const shell::TraySpec& spec, const shell::TrayHandlers& handlers) {
    return shell::create_qt_tray(spec, handlers, QCoreApplication::instance());
  };
  options.command_refusal = [](std::string_view label, std::string_view key) {
    return shell::command_refusal_text(label, key);
  };
  options.position = frame::position_permission();
  options.staged_file_prefix = commands::kStagedFilePrefix;
  options.wayland_note =
      "display: running on Wayland, where a window cannot choose its place, stay above other windows or take the "
      "focus: the widgets may show away from the screen's corner and the prayer screen may not cover other "
      "windows. With XWayland (package xwayland) and no QT_QPA_PLATFORM=wayland the program runs through X11";
  options.edit_menu = frame::edit_menu_entries;
  options.chooser = frame::chooser_texts();
  // The records and settings exports are downloads of the main window's page.
  options.download_windows = {labels::kMain};

  // 6. The application's own commands (test builds first offer them to the test hooks).
  options.commands = [](const shell::AppPtr& app, shell::CommandRequest request) {
    if (frame::handle_test_command(app, request) || handle_host_test_command(app, request)) return true;
    return frame::call_command_dispatcher(app, std::move(request));
  };

  // 7. The setup hook.
  options.setup = frame::setup_app;

  // 8-9. The page assets and the compiled-in context, built on their own thread.
  // The context is read only from here on and lives as long as the process.
  static const std::unique_ptr<frame::ApplicationContext> context = std::move(build_context().context);
  const frame::ApplicationContext* ctx = context.get();
  shell::start_instant("context");
  options.identity = {ctx->config.identity.product_name, ctx->config.identity.version,
                      ctx->config.identity.identifier,   std::string(config::kPageScheme),
                      std::string(config::kPageHost),    config::web_profile_dir().string()};
  options.windows = ctx->config.windows;
  // The helper beside the program (a build), else in the install's helper folder.
  options.engine_helper_folders = {".", std::string(config::kInstalledHelperDir)};
  options.serve_asset = [ctx](std::string_view path) {
    return shell::serve_asset(ctx->assets, ctx->config.security.release_policy, path);
  };
  // The shell-command check reads the permission table expanded with the context.
  options.host_only_events = events::host_only_event_list();
  options.command_allowed = [ctx](std::string_view label, std::string_view key) {
    return shell::command_allowed(ctx->authority.table, label, key);
  };

  // 10-11. Build and run; the process ends with the loop's code.
  const int code = shell::run_qt_app(g_argc, g_argv, std::move(options));
  // Detached background threads still loop: end the process without running static destructors under
  // them. Web storage has been written by the engine's shutdown already.
  std::fflush(nullptr);
  std::_Exit(code);
}

}  // namespace salvek::program
