// One native window of the Qt backend: a top-level QWebEngineView with its page, its web channel and
// its host object. Qt works in logical pixels, the shell interface in physical ones: every conversion goes
// through to_physical/to_logical below, which use the window's devicePixelRatio.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "shell/chooser.h"
#include "shell/shell.h"
#include "shell/window_definition.h"

class QScreen;
class QWebChannel;
class QWebEngineProfile;

namespace salvek::shell {

class QtApp;
class QtWindow;
class HostObject;

// Logical (Qt) and physical (shell) pixels, for one device pixel ratio.
int to_physical_px(double logical, double device_pixel_ratio);
double to_logical_px(double physical, double device_pixel_ratio);
// A resizable window's size hints announce a resize step of one logical pixel in native pixels (two at
// a ratio of 1.5); a window manager counts the steps from the base size, or from the minimum size when
// there is none, and so may miss `physical` by a pixel. This is the logical base size that lets the steps
// land on `physical` (0: any size is reachable, or none fits below it).
int size_step_base_px(int physical, double device_pixel_ratio);
// A screen as the shell describes monitors (physical pixels).
Monitor monitor_from_screen(const QScreen& screen);

// The page of one window: stays on the application's own origin and opens no new windows.
class QtPage final : public QWebEnginePage {
  Q_OBJECT
 public:
  QtPage(QWebEngineProfile* profile, QObject* parent);
  // Where the file chooser of a file field opens (the download folder, where the exports go).
  void set_chooser_folder(std::function<QString()> folder) { chooser_folder_ = std::move(folder); }
  // Its words.
  void set_chooser_texts(ChooserTexts texts) { chooser_texts_ = std::move(texts); }

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) override;
  QWebEnginePage* createWindow(WebWindowType type) override;
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                const QString& source) override;
  QStringList chooseFiles(FileSelectionMode mode, const QStringList& old_files,
                          const QStringList& accepted_mime_types) override;

 private:
  std::function<QString()> chooser_folder_;
  ChooserTexts chooser_texts_;
};

// The top-level widget: turns Qt's window events into the shell's.
class QtWindowView final : public QWebEngineView {
  Q_OBJECT
 public:
  explicit QtWindowView(QtWindow& owner);

 protected:
  bool event(QEvent* e) override;
  // The engine's drawing widget, a child of the view: each of its paints is a frame of the window.
  bool eventFilter(QObject* watched, QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  // Only a text field's edit actions; the engine's own menu (back, reload, save page, view source) never
  // shows.
  void contextMenuEvent(QContextMenuEvent* e) override;

 private:
  QtWindow& owner_;
};

class QtWindow final : public Window, public std::enable_shared_from_this<QtWindow> {
 public:
  QtWindow(QtApp& app, const WindowDefinition& def, QWebEngineProfile* profile);
  ~QtWindow() override;

  const std::string& label() const override { return label_; }

  Status show() override;
  Status hide() override;
  Status set_focus() override;
  Status set_always_on_top(bool on) override;
  Status set_fullscreen(bool on) override;
  Status center() override;
  Status unminimize() override;
  Status minimize() override;
  Status set_click_through(bool on) override;
  Status set_size(PhysicalSize size) override;
  Status set_position(PhysicalPosition position) override;

  Result<bool> is_visible() const override;
  Result<bool> is_minimized() const override;
  Result<bool> is_fullscreen() const override;
  Result<double> scale_factor() const override;
  Result<PhysicalPosition> outer_position() const override;
  Result<PhysicalSize> outer_size() const override;
  Result<PhysicalSize> inner_size() const override;
  Result<std::optional<Monitor>> current_monitor() const override;

  Status load() override;
  Status reload() override;
  Status run_script(const std::string& script) override;
  Status set_icons(const std::vector<IconImage>& images) override;
  Status probe_page(std::function<void()> answered) override;
  Status add_listener(WindowListener listener) override;

  // Sends one event to this window's page.
  void send_event(const std::string& name, const Json& payload);
  void send_event_text(const std::string& name, const std::string& payload_json);
  void start_system_move();
  void start_system_resize(Qt::Edges edges);
  // The window's own page, loaded by load() (after the bridge is in place).
  void set_home(const QUrl& url) { home_ = url; }

  // From the view: returns whether a close request was prevented.
  bool deliver(WindowEventKind kind);
  void on_moved();
  void on_resized();
  void on_closed_for_good();
  // Deletes the view and its page (at shutdown, before the profile goes); later operations fail.
  void release();

  QtWindowView* view() const { return view_; }
  QWebEnginePage* page() const { return page_; }
  QtApp& app() { return app_; }

 private:
  Status need_view() const;
  double dpr() const;
  // The one place where Qt's logical pixels meet the shell's physical ones.
  int to_physical(double logical) const;
  double to_logical(double physical) const;
  // Base size hints that let the window manager take the physical size `physical`.
  void align_size_steps(QSize physical);
  // A page's request for the device position: the user's answer, or a refusal.
  void answer_position_request(const QUrl& origin);
  // Changes a window flag without re-creating the native window (no unmap/remap of a shown window).
  void set_native_flag(Qt::WindowType flag, bool on);
  // After a successful load: PageLoaded when the page has its bridge, PageLost (and a line) when not.
  void check_bridge();
  // A new page object for the view, with its channel, host object, scripts and signal connections.
  void make_page();

  QtApp& app_;
  std::string label_;
  QPointer<QtWindowView> view_;
  QtPage* page_ = nullptr;
  QWebChannel* channel_ = nullptr;
  HostObject* host_ = nullptr;
  std::vector<WindowListener> listeners_;
  QUrl home_;  // the window's own page
  double last_dpr_ = 1.0;
  bool resizable_ = true;
  bool skip_taskbar_ = false;
  QWebEngineProfile* profile_ = nullptr;
  bool transparent_ = false;
  bool loss_reported_ = false;  // a loss of the running load was reported (cleared when a load starts)
};

}  // namespace salvek::shell
