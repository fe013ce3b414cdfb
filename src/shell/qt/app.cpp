#include "shell/qt/app.h"

#include <malloc.h>
#include <signal.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

#include <QApplication>
#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QProcess>
#include <QScreen>
#include <QStyleHints>
#include <QSystemTrayIcon>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QTranslator>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

#include "shell/display_platform.h"
#include "shell/engine_switches.h"
#include "shell/event_names.h"
#include "shell/linux/file_pages.h"
#include "shell/linux/large_blocks.h"
#include "shell/linux/new_file.h"
#include "shell/linux/user_files.h"
#include "shell/linux/x_display.h"
#include "shell/qt/scheme.h"
#include "shell/qt/signals.h"
#include "shell/qt/window.h"
#include "shell/start_instants.h"

namespace salvek::shell {
namespace {

constexpr int kBlockingThreads = 4;
// After the last first load or a hide: the first renders, or the hide's last frames, are done by then.
constexpr int kCodePagesDelayMs = 3000;
// How long every window has drawn nothing before the code pages and the heap's free space go back.
constexpr int kStillWindowsMs = 3000;
// While the profile cannot keep a write, how often it is checked again.
constexpr int kStorageRecheckMs = 2000;
// How long the screens stay unchanged before the listeners hear of a change.
constexpr int kScreensSettleMs = 150;

QString qstr(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// Never enabled, never changes: the stand-in when the application registers no start-at-login service.
class NoStartAtLogin final : public StartAtLogin {
 public:
  Result<bool> is_enabled() override { return false; }
  Status enable() override { return make_error("start at login is not available"); }
  Status disable() override { return {}; }
  Result<std::string> executable_path() override { return make_error("start at login is not available"); }
  Result<bool> registered_here() override { return false; }
};

// The engine reports its GL context and switches at info level on every start. That report goes only
// where SALVEK_ENGINE_REPORT=1 asks for it. Rules set here rank below QT_LOGGING_RULES, so a rule of the
// user's own still decides; the environment is read too early for a rule added to it here to count.
void quiet_engine_report() {
  const char* report = std::getenv("SALVEK_ENGINE_REPORT");
  if (report && std::string_view(report) == "1") return;
  QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
}

// Without a GL integration the windowing plugin and the engine each say once, as a warning, that they
// found no OpenGL. That is what software compositing asks for, so those two lines are not printed.
QtMessageHandler g_earlier_message_handler = nullptr;
// The engine's helpers run our helper program and can be told to give back their code pages.
bool g_engine_helper = false;
void drop_no_gl_notes(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtWarningMsg &&
      (message.startsWith(QLatin1String("QXcbIntegration: Cannot create platform OpenGL context")) ||
       message.startsWith(QLatin1String("No suitable graphics backend found")))) {
    return;
  }
  if (g_earlier_message_handler) g_earlier_message_handler(type, context, message);
}

// Engine switches come from the environment; set them here so that whatever the program inherits, the
// engine runs with ours. A DevTools port exists only in test builds.
void prepare_engine_environment(const std::vector<std::filesystem::path>& helper_folders) {
  quiet_engine_report();
  // glibc gives a process up to eight heaps per core as its threads allocate; the host and the engine's
  // helpers run dozens of threads that allocate little, so two heaps do (about 8 MiB less over the tree).
  // The helpers read the variable as they start; a value of the user's own stays.
  if (std::getenv("MALLOC_ARENA_MAX") == nullptr) {
    ::mallopt(M_ARENA_MAX, 2);
    ::setenv("MALLOC_ARENA_MAX", "2", 1);
  }
  if (::geteuid() == 0) ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);  // the sandbox refuses root
  // The engine's helpers run our own helper program when it is there (a build puts it beside the program,
  // an install into its helper folder), so that they can give back their start-up's code pages too.
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    if (const auto helper = find_engine_helper(self, helper_folders, kEngineHelperName)) {
      ::setenv("QTWEBENGINEPROCESS_PATH", helper->c_str(), 1);
      g_engine_helper = true;
    }
  }
  bool software = true;
  std::string_view appended;
#ifdef SALVEK_TEST_HOOKS
  // Test builds: the benchmark compares against the engine's GL path, or weighs more switches.
  if (const char* gl = std::getenv("SALVEK_TEST_ENGINE_GL"); gl && std::string_view(gl) == "1") software = false;
  if (const char* more = std::getenv("SALVEK_TEST_ENGINE_FLAGS")) appended = more;
#endif
  if (software) {
    // The views' frames reach their windows through Qt Quick's software renderer, and nothing else in
    // the host draws with OpenGL: without a GL integration the windowing plugin loads no GL stack (Mesa's
    // software rasterizer and LLVM were about 55 MiB of the process tree).
    ::setenv("QT_QUICK_BACKEND", "software", 1);
    ::setenv("QT_XCB_GL_INTEGRATION", "none", 1);
    g_earlier_message_handler = qInstallMessageHandler(drop_no_gl_notes);
  }
  ::setenv("QTWEBENGINE_CHROMIUM_FLAGS", engine_switches(software, appended).c_str(), 1);
  ::unsetenv("QTWEBENGINE_REMOTE_DEBUGGING");
#ifdef SALVEK_TEST_HOOKS
  if (const char* port = std::getenv("SALVEK_DEVTOOLS_PORT"); port && *port) {
    char* end = nullptr;
    const long n = std::strtol(port, &end, 10);
    if (end && *end == '\0' && n > 0 && n < 65536) {
      ::setenv("QTWEBENGINE_REMOTE_DEBUGGING", ("127.0.0.1:" + std::to_string(n)).c_str(), 1);
    } else {
      std::fprintf(stderr, "SALVEK_DEVTOOLS_PORT ignored: not a port number\n");
    }
  }
#endif
}

std::string env_text(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

// The windowing platform, from the session and the user's own choice (choose_platform).
PlatformChoice read_platform_choice(int argc, char** argv) {
  DisplayEnvironment env;
  env.qpa_platform = env_text("QT_QPA_PLATFORM");
  env.platform_argument = platform_argument(std::vector<std::string>(argv, argv + std::max(argc, 0)));
  env.wayland_display = env_text("WAYLAND_DISPLAY");
  env.x_display = env_text("DISPLAY");
  // Only a Wayland session without a choice of the user's needs the X server looked for.
  if (!env.platform_argument && env.qpa_platform.empty() && !env.wayland_display.empty() && !env.x_display.empty()) {
    env.x_display_reachable = x_display_reachable(env.x_display);
  }
  return choose_platform(env);
}

}  // namespace

QtApp::QtApp(QtAppOptions options)
    : options_(std::move(options)), pool_(std::make_unique<QThreadPool>()), ordered_(std::make_unique<QThreadPool>()) {
  pool_->setMaxThreadCount(kBlockingThreads);
  ordered_->setMaxThreadCount(1);
  start_at_login_ = options_.start_at_login ? options_.start_at_login() : nullptr;
  if (!start_at_login_) start_at_login_ = std::make_unique<NoStartAtLogin>();
}

void QtApp::create_profile() {
  // A profile folder that cannot be written gives the engine an empty store in memory: what the pages
  // stored would read as absent and their writes would be lost. The pages are told instead (their web
  // storage refuses to be used), and so is whoever reads the log.
  if (auto writable = check_folder_writable(options_.identity.profile_dir); !writable) {
    storage_writable_ = false;
    std::fprintf(stderr, "profile: cannot write the profile folder %s; nothing is stored in this session\n",
                 writable.error().c_str());
  }

  // One named, persistent profile for every view: local storage and IndexedDB are shared, and a write in
  // one window fires `storage` in the others. Over a folder that cannot be written the profile is one in
  // memory: the engine would otherwise try to open its stores there and hold every page's storage calls
  // for seconds; the pages' storage is refused either way.
  profile_ = storage_writable_ ? new QWebEngineProfile(qstr(options_.identity.identifier), &main_object_)
                               : new QWebEngineProfile(&main_object_);
  const QString data_dir = QString::fromStdString(options_.identity.profile_dir);
  profile_->setPersistentStoragePath(data_dir);
  profile_->setCachePath(data_dir + QStringLiteral("/cache"));
  profile_->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
  profile_->setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);
  profile_->settings()->setAttribute(QWebEngineSettings::LocalStorageEnabled, true);
  profile_->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
  profile_->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
  // Our own pages play the reminder tones with nobody at the keyboard (a start at login, a widget's
  // attention moment); the profile shows nothing but the embedded page set.
  profile_->settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
  scheme_handler_ = new QtSchemeHandler(options_.serve_asset, &main_object_);
  profile_->installUrlSchemeHandler(page_scheme_name(), scheme_handler_);
  QObject::connect(profile_, &QWebEngineProfile::downloadRequested, &main_object_,
                   [this](QWebEngineDownloadRequest* request) { on_download_requested(request); });
}

QtApp::~QtApp() {
  for (auto& [label, window] : windows_) window->release();
  windows_.clear();
}

WindowPtr QtApp::find_window(std::string_view label) {
  auto it = windows_.find(label);
  if (it == windows_.end()) return nullptr;
  return it->second;
}

std::vector<WindowPtr> QtApp::windows() {
  std::vector<WindowPtr> out;
  for (const auto& label : order_) {
    if (auto w = find_window(label)) out.push_back(w);
  }
  return out;
}

void QtApp::forget_window(const std::string& label) {
  auto it = windows_.find(label);
  if (it == windows_.end()) return;
  it->second->release();
  windows_.erase(it);
}

Status QtApp::emit_to_all(const std::string& event, const Json& payload) {
  if (!is_valid_event_name(event)) return make_error(std::string(kInvalidEventNameText));
  if (QThread::currentThread() != main_object_.thread()) {
    return run_on_main_thread([this, event, payload] { (void)emit_to_all(event, payload); });
  }
  for (const auto& w : windows()) static_cast<QtWindow&>(*w).send_event(event, payload);
  return {};
}

Status QtApp::emit_json_text_to_all(const std::string& event, const std::string& payload_json) {
  if (!is_valid_event_name(event)) return make_error(std::string(kInvalidEventNameText));
  if (QThread::currentThread() != main_object_.thread()) {
    return run_on_main_thread([this, event, payload_json] { (void)emit_json_text_to_all(event, payload_json); });
  }
  if (!read_json_text(payload_json)) return make_error("event payload is not valid JSON");
  for (const auto& w : windows()) static_cast<QtWindow&>(*w).send_event_text(event, payload_json);
  return {};
}

Status QtApp::emit_to_window(const std::string& label, const std::string& event, const Json& payload) {
  if (!is_valid_event_name(event)) return make_error(std::string(kInvalidEventNameText));
  if (QThread::currentThread() != main_object_.thread()) {
    return run_on_main_thread([this, label, event, payload] { (void)emit_to_window(label, event, payload); });
  }
  auto w = find_window(label);
  if (!w) return make_error(label + " window not found");
  static_cast<QtWindow&>(*w).send_event(event, payload);
  return {};
}

Status QtApp::run_on_main_thread(std::function<void()> task) {
  if (loop_ended_) return make_error("the event loop has ended");
  const bool posted = QMetaObject::invokeMethod(
      &main_object_,
      [task = std::move(task)] {
        try {
          task();
        } catch (const std::exception& e) {
          std::fprintf(stderr, "main-thread task failed: %s\n", e.what());
        } catch (...) {
          std::fprintf(stderr, "main-thread task failed\n");
        }
      },
      Qt::QueuedConnection);
  if (!posted) return make_error("the event loop has ended");
  return {};
}

Status QtApp::run_on_main_thread_after(int64_t delay_ms, std::function<void()> task) {
  // Qt's timers run on the steady clock. The timer starts on the main thread, which owns its target.
  const int delay = static_cast<int>(std::clamp<int64_t>(delay_ms, 0, std::numeric_limits<int>::max()));
  return run_on_main_thread([this, delay, task = std::move(task)]() mutable {
    QTimer::singleShot(delay, Qt::PreciseTimer, &main_object_,
                       [this, task = std::move(task)] { (void)run_on_main_thread(task); });
  });
}

Status QtApp::spawn_detached_thread(std::function<void()> body) {
  try {
    std::thread(std::move(body)).detach();
  } catch (const std::system_error& e) {
    return make_error(e.what());
  }
  return {};
}

namespace {

void start_job(QThreadPool& pool, std::function<void()> job, const char* kind) {
  pool.start([job = std::move(job), kind] {
    try {
      job();
    } catch (...) {
      std::fprintf(stderr, "%s job failed\n", kind);
    }
  });
}

}  // namespace

Status QtApp::spawn_blocking(std::function<void()> job) {
  start_job(*pool_, std::move(job), "blocking");
  return {};
}

Status QtApp::spawn_ordered(std::function<void()> job) {
  // One thread and one priority: the pool's queue is first in, first out.
  start_job(*ordered_, std::move(job), "ordered");
  return {};
}

Status QtApp::show_os_notification(const std::string& title, const std::string& body) {
  if (!options_.notify) return make_error("desktop notifications are not available");
  return options_.notify(title, body);
}

Result<std::optional<Monitor>> QtApp::primary_monitor() {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return std::optional<Monitor>{};
  return std::optional<Monitor>{monitor_from_screen(*screen)};
}

Result<std::optional<Monitor>> QtApp::pointer_monitor() {
  QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return std::optional<Monitor>{};
  return std::optional<Monitor>{monitor_from_screen(*screen)};
}

void QtApp::watch_screen(QScreen* screen) {
  if (!screen) return;
  QObject::connect(screen, &QScreen::geometryChanged, screens_settle_, qOverload<>(&QTimer::start));
  QObject::connect(screen, &QScreen::availableGeometryChanged, screens_settle_, qOverload<>(&QTimer::start));
}

Status QtApp::add_screens_listener(std::function<void()> listener) {
  screens_listeners_.push_back(std::move(listener));
  if (screens_settle_) return {};
  screens_settle_ = new QTimer(&main_object_);
  screens_settle_->setSingleShot(true);
  screens_settle_->setInterval(kScreensSettleMs);
  QObject::connect(screens_settle_, &QTimer::timeout, &main_object_, [this] {
    auto listeners = screens_listeners_;
    for (auto& l : listeners) l();
  });
  auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (!gui) return make_error("no window system");
  QObject::connect(gui, &QGuiApplication::screenAdded, &main_object_, [this](QScreen* screen) {
    watch_screen(screen);
    screens_settle_->start();
  });
  QObject::connect(gui, &QGuiApplication::screenRemoved, screens_settle_, qOverload<>(&QTimer::start));
  QObject::connect(gui, &QGuiApplication::primaryScreenChanged, screens_settle_, qOverload<>(&QTimer::start));
  for (QScreen* screen : QGuiApplication::screens()) watch_screen(screen);
  return {};
}

Result<std::vector<Monitor>> QtApp::available_monitors() {
  std::vector<Monitor> out;
  for (QScreen* screen : QGuiApplication::screens()) out.push_back(monitor_from_screen(*screen));
  return out;
}

Status QtApp::create_tray(const TraySpec& spec, TrayHandlers handlers) {
  if (!options_.tray) return make_error("the tray is not available");
  return options_.tray(spec, std::move(handlers));
}

Status QtApp::open_url(const std::string& url) {
  if (!options_.open_check) return make_error("opening addresses is not available");
  if (auto allowed = options_.open_check(url); !allowed) return allowed;
  // An argument vector, never a shell: the address cannot become a command.
  if (!QProcess::startDetached(QStringLiteral("xdg-open"), {QString::fromStdString(url)})) {
    return make_error("failed to start xdg-open");
  }
  return {};
}

bool QtApp::has_tray_host() { return QSystemTrayIcon::isSystemTrayAvailable(); }

bool QtApp::check_profile_storage() {
  // A profile in memory (its folder could not be written at the start) keeps nothing for this session.
  if (!storage_writable_) return false;
  Status keeps = check_folder_keeps_writes(options_.identity.profile_dir, kProfileWriteRoomBytes);
  // The engine's own store folder too: removed or made read-only under the running engine, it takes
  // every write into memory and keeps none. It counts once the engine has made it.
  const std::string store = options_.identity.profile_dir + "/Local Storage";
  std::error_code missing;
  if (std::filesystem::is_directory(store, missing)) {
    local_store_seen_ = true;
    if (keeps) keeps = check_folder_writable(store);
  } else if (keeps && local_store_seen_) {
    keeps = make_error(store + ": is missing");
  }
  if (keeps.ok() != storage_keeps_) {
    storage_keeps_ = keeps.ok();
    if (storage_keeps_) {
      std::fprintf(stderr, "profile: the profile folder keeps writes again\n");
    } else {
      std::fprintf(stderr, "profile: the profile folder cannot keep a write: %s\n", keeps.error().c_str());
    }
    (void)emit_to_all(std::string(kStorageStateEvent), Json{{"writable", storage_keeps_}});
  }
  if (!storage_recheck_) {
    storage_recheck_ = new QTimer(&main_object_);
    storage_recheck_->setTimerType(Qt::CoarseTimer);
    storage_recheck_->setInterval(kStorageRecheckMs);
    QObject::connect(storage_recheck_, &QTimer::timeout, &main_object_, [this] { (void)check_profile_storage(); });
  }
  if (storage_keeps_) {
    storage_recheck_->stop();
  } else if (!storage_recheck_->isActive()) {
    storage_recheck_->start();
  }
  return storage_keeps_;
}

Status QtApp::open_folder(const std::string& path) {
  // Only an absolute path: the opener must never read the argument as an option or an address.
  if (path.empty() || path.front() != '/') return make_error("not an absolute folder path");
  if (!QProcess::startDetached(QStringLiteral("xdg-open"), {QString::fromLocal8Bit(path.data(), path.size())})) {
    return make_error("failed to start xdg-open");
  }
  return {};
}

Result<std::string> QtApp::downloads_dir() {
  if (!options_.downloads_dir) return make_error("no download folder");
  return options_.downloads_dir();
}

void QtApp::exit_app(int code) {
  if (QThread::currentThread() != main_object_.thread()) {
    (void)run_on_main_thread([this, code] { exit_app(code); });
    return;
  }
  exit_code_ = code;
  QCoreApplication::exit(code);
}

Status QtApp::start_dragging(Window& window) {
  static_cast<QtWindow&>(window).start_system_move();
  return {};
}

Status QtApp::start_resize_dragging(Window& window, ResizeDirection direction) {
  Qt::Edges edges;
  switch (direction) {
    case ResizeDirection::East:
      edges = Qt::RightEdge;
      break;
    case ResizeDirection::West:
      edges = Qt::LeftEdge;
      break;
    case ResizeDirection::North:
      edges = Qt::TopEdge;
      break;
    case ResizeDirection::South:
      edges = Qt::BottomEdge;
      break;
    case ResizeDirection::NorthEast:
      edges = Qt::TopEdge | Qt::RightEdge;
      break;
    case ResizeDirection::NorthWest:
      edges = Qt::TopEdge | Qt::LeftEdge;
      break;
    case ResizeDirection::SouthEast:
      edges = Qt::BottomEdge | Qt::RightEdge;
      break;
    case ResizeDirection::SouthWest:
      edges = Qt::BottomEdge | Qt::LeftEdge;
      break;
  }
  static_cast<QtWindow&>(window).start_system_resize(edges);
  return {};
}

void QtApp::handle_page_call(const std::string& label, bool local_page, const std::string& name,
                             const std::string& args_json, const Responder& reply) {
  PageCallRouting routing;
  routing.commands = options_.commands;
  routing.allowed = options_.command_allowed;
  routing.refusal = options_.command_refusal;
  routing.host_only_events = options_.host_only_events;
  routing.local_page = local_page;
  route_page_call(shared_from_this(), label, name, args_json, routing, *this, reply);
}

Status QtApp::create_windows() {
  const QString base = QString::fromLatin1(page_scheme_name()) + QStringLiteral("://") + page_host() + "/";
  for (const auto& def : options_.windows) {
    if (!def.create) continue;
    if (windows_.count(def.label)) return make_error("duplicate window label " + def.label);
    auto window = std::make_shared<QtWindow>(*this, def, profile_);
    windows_.emplace(def.label, window);
    order_.push_back(def.label);
    window->set_home(QUrl(base + QString::fromStdString(def.page)));
    if (def.visible) (void)window->show();
  }
  // Loading the engine and the seven pages runs and reads much of the libraries' code that the program
  // does not need again (about 50 MiB of the host's resident pages), and so do showing the main window,
  // opening a dialog and building a page. Those pages are given back, and the engine's helpers are told
  // to give back theirs, a moment after the last first load, after each hide from then on, and whenever
  // no window has drawn a frame for a moment (a page the user reads, a dialog waiting); what still runs
  // comes back from the page cache once drawing starts again. The heap's free space goes back at the
  // same moments (give_back_free_heap: the frames' buffers among it, used again while frames come).
  // Windows that keep drawing (a countdown, the prayer screen's drift, an animation) give nothing back
  // between their frames: the pages they run would come back at each one, and given back after a run of
  // fast frames (an entrance), the rest of an episode (the coaching bubble's exit) brought them back.
  const auto give_back = [this] {
    drawn_since_give_back_ = false;
    (void)release_code_pages();
    (void)give_back_free_heap();
    if (g_engine_helper) (void)signal_code_pages_release(kEngineHelperName);
  };
  still_timer_ = new QTimer(&main_object_);
  still_timer_->setSingleShot(true);
  still_timer_->setInterval(kStillWindowsMs);
  QObject::connect(still_timer_, &QTimer::timeout, &main_object_, [this, give_back] {
    // Given back after the last frame already, or about to be (a hide's release is due).
    if (!drawn_since_give_back_ || code_pages_timer_->isActive()) return;
    if (code_pages_scheduled_) {
      give_back();
    } else {
      (void)give_back_free_heap();
    }
  });
  code_pages_timer_ = new QTimer(&main_object_);
  code_pages_timer_->setSingleShot(true);
  code_pages_timer_->setInterval(kCodePagesDelayMs);
  QObject::connect(code_pages_timer_, &QTimer::timeout, &main_object_, give_back);
  for (const auto& [label, window] : windows_) {
    QObject::connect(window->page(), &QWebEnginePage::loadFinished, &main_object_, [this, label = label] {
      if (code_pages_scheduled_) return;
      loaded_once_.insert(label);
      if (loaded_once_.size() < windows_.size()) return;
      code_pages_scheduled_ = true;
      code_pages_timer_->start();
    });
  }
  return {};
}

void QtApp::window_painted() {
  drawn_since_give_back_ = true;
  if (still_timer_) still_timer_->start();
}

void QtApp::window_hidden() {
  if (code_pages_scheduled_) code_pages_timer_->start();
}

void QtApp::remove_left_staging_folders() {
  // Each download is received in a private "<name>-XXXXXX" folder of the temporary folder, removed when
  // it is done; a killed run leaves its folders behind. A folder names the process that made it: one of
  // a process that has ended goes (a folder from before that note, once it is a day old).
  const QString prefix = QCoreApplication::applicationName() + QLatin1Char('-');
  QDir temporary(QDir::tempPath());
  const auto entries = temporary.entryInfoList({prefix + QStringLiteral("??????")}, QDir::Dirs | QDir::Hidden);
  for (const QFileInfo& entry : entries) {
    if (entry.isSymLink() || entry.ownerId() != ::geteuid()) continue;
    QFile owner(entry.absoluteFilePath() + QLatin1Char('/') + QLatin1String(kStagingOwnerName));
    bool ended = false;
    if (owner.open(QIODevice::ReadOnly)) {
      bool number = false;
      const qint64 pid = QString::fromLatin1(owner.read(32)).trimmed().toLongLong(&number);
      ended = number && pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
    } else {
      ended = entry.lastModified().secsTo(QDateTime::currentDateTime()) > qint64{24} * 3600;
    }
    if (ended && QDir(entry.absoluteFilePath()).removeRecursively()) {
      std::fprintf(stderr, "downloads: removed %s, left by an earlier run\n", qPrintable(entry.absoluteFilePath()));
    }
  }
  if (auto downloads = downloads_dir()) remove_staged_files(downloads.value(), options_.staged_file_prefix);
}

int QtApp::exec() {
  auto self = shared_from_this();
  // A later launch ends here, before it touches the profile.
  if (options_.single_instance) {
    if (auto code = options_.single_instance(self)) return *code;
  }
  start_instant("single instance");
  remove_left_staging_folders();
  if (options_.before_profile) options_.before_profile(self);
  create_profile();
  start_instant("profile");

  if (!install_quit_signals(&main_object_, [this](int) { exit_app(0); })) {
    std::fprintf(stderr, "quit signals not installed: %s\n", std::strerror(errno));
  }

  if (auto s = create_windows(); !s) {
    std::fprintf(stderr, "Failed to setup app: %s\n", s.error().c_str());
    return 1;
  }
  start_instant("windows");
  if (options_.setup) {
    Status s = make_error("setup failed");
    try {
      s = options_.setup(self);
    } catch (const std::exception& e) {
      s = make_error(e.what());
    }
    if (!s) {
      std::fprintf(stderr, "Failed to setup app: %s\n", s.error().c_str());
      return 1;
    }
  }

  start_instant("setup");
#ifdef SALVEK_TEST_HOOKS
  QMetaObject::invokeMethod(
      &main_object_, [] { start_instant("loop"); }, Qt::QueuedConnection);
#endif
  const int code = QApplication::exec();
  loop_ended_ = true;
  pool_->waitForDone(2000);
  // What the pages asked to keep is on the disk before the process ends.
  ordered_->waitForDone(10000);
  // Pages go before the profile, and the profile before the engine: that order writes web storage out.
  for (auto& [label, window] : windows_) window->release();
  delete scheme_handler_;
  scheme_handler_ = nullptr;
  delete profile_;
  profile_ = nullptr;
  orderly_quit_ = true;
  return code;
}

int run_qt_app(int argc, char** argv, QtAppOptions options) {
  prepare_engine_environment(options.engine_helper_folders);
  set_page_origin(options.identity.page_scheme, options.identity.page_host);
  register_page_scheme();
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);

  const PlatformChoice platform = read_platform_choice(argc, argv);
  // The engine reads switches from the command line too: give Qt the program path only, and the
  // platform as an argument (an environment variable would reach every program started from here).
  std::string platform_name = platform.platform;
  char platform_switch[] = "-platform";
  int qt_argc = 1;
  char* qt_argv[] = {argc > 0 ? argv[0] : const_cast<char*>("salvek"), nullptr, nullptr, nullptr};
  if (!platform_name.empty()) {
    qt_argv[qt_argc++] = platform_switch;
    qt_argv[qt_argc++] = platform_name.data();
  }
  start_instant("application");
  int code = 0;
  {
    QApplication application(qt_argc, qt_argv);
    start_instant("application ready");
    // On Wayland (no X display answered, or the user's choice) the windows' place, keep-above and focus
    // are the compositor's: said once here, and on the start-up card.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
      if (!options.wayland_note.empty()) std::fprintf(stderr, "%s\n", options.wayland_note.c_str());
      options.window_rules_refused = true;
    }
    QApplication::setApplicationName(qstr(options.identity.product_name));
    QApplication::setApplicationVersion(qstr(options.identity.version));
    QApplication::setDesktopFileName(qstr(options.identity.identifier));
    QApplication::setQuitOnLastWindowClosed(false);
    // The engine's text carets stand still (the engine reads the flash time as each page is made): each
    // change of a caret is a frame of the whole window, which the toolkit copies whole, and a blink falls
    // between a page's other frames. The prayer screen's challenge draws its own caret, blinking with its
    // count (web/strict/prayer-screen/caret.tsx).
    QApplication::styleHints()->setCursorFlashTime(0);
    // The toolkit's own dialogs (the file chooser, message boxes) in the pages' language and direction,
    // with the translations the system has (none installed: their English words, still right to left).
    QApplication::setLayoutDirection(Qt::RightToLeft);
    QTranslator toolkit_words;
    if (toolkit_words.load(QLocale(QLocale::Arabic), QStringLiteral("qtbase"), QStringLiteral("_"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
      QApplication::installTranslator(&toolkit_words);
    }

    auto app = std::make_shared<QtApp>(std::move(options));
    code = app->exec();
  }
  return code;
}

}  // namespace salvek::shell
