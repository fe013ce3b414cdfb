#include "shell/qt/window.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <QBackingStore>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWebChannel>
#include <QWebEngineContextMenuRequest>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWindow>

#ifdef SALVEK_HAVE_XCB
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#endif

#include "shell/event_names.h"
#include "shell/page_calls.h"
#include "shell/qt/app.h"
#include "shell/qt/bridge.h"
#include "shell/qt/chooser.h"
#include "shell/qt/edit_menu.h"
#include "shell/qt/position.h"
#include "shell/qt/scheme.h"
#include "shell/start_instants.h"

namespace salvek::shell {
namespace {

constexpr const char* kClosedText = "window closed";

#ifdef SALVEK_TEST_HOOKS
// Taken while the program's statics are set up, close enough to the process start for the benchmark.
const auto g_process_start = std::chrono::steady_clock::now();
#endif

QRect to_physical_rect(const QRect& r, double dpr) {
  return QRect(to_physical_px(r.x(), dpr), to_physical_px(r.y(), dpr), to_physical_px(r.width(), dpr),
               to_physical_px(r.height(), dpr));
}

PhysicalRect shell_rect(const QRect& r) {
  return PhysicalRect{{r.x(), r.y()},
                      {static_cast<uint32_t>(std::max(0, r.width())), static_cast<uint32_t>(std::max(0, r.height()))}};
}

#ifdef SALVEK_HAVE_XCB
// A client message to the root window, as the window manager takes its requests.
void send_to_root_window(xcb_connection_t* c, const xcb_client_message_event_t& message) {
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&message));
  xcb_flush(c);
}
#endif

// A window without a taskbar button says so to the window manager (Qt has no flag for it on X11). The
// window manager drops the state on every unmap, so this runs on each show: on the unmapped window (Qt
// merges the list with its own when it maps it) and again once the window manager has taken it on.
void mark_skip_taskbar(QWidget& view) {
#ifdef SALVEK_HAVE_XCB
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (!x11 || !x11->connection()) return;  // not on X11
  xcb_connection_t* c = x11->connection();
  auto intern = [c](const char* name) {
    auto cookie = xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
  };
  const xcb_atom_t state = intern("_NET_WM_STATE");
  const xcb_atom_t wanted[] = {intern("_NET_WM_STATE_SKIP_TASKBAR"), intern("_NET_WM_STATE_SKIP_PAGER")};
  // The QWindow's id: Qt may re-create the native window without telling the widget.
  QWindow* handle = view.windowHandle();
  if (!handle) return;
  const auto window = static_cast<xcb_window_t>(handle->winId());
  // A window the manager has taken on changes state through a message to the root window; one it
  // has not yet reads the state list when it maps, so both are set.
  std::vector<xcb_atom_t> atoms;
  auto cookie = xcb_get_property(c, 0, window, state, XCB_ATOM_ATOM, 0, 1024);
  if (xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr)) {
    if (reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
      const auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
      atoms.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
  }
  for (xcb_atom_t a : wanted) {
    if (a != XCB_ATOM_NONE && std::find(atoms.begin(), atoms.end(), a) == atoms.end()) atoms.push_back(a);
  }
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, state, XCB_ATOM_ATOM, 32, static_cast<uint32_t>(atoms.size()),
                      atoms.data());
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = state;
  message.data.data32[0] = 1;  // add
  message.data.data32[1] = wanted[0];
  message.data.data32[2] = wanted[1];
  message.data.data32[3] = 1;  // from an application
  send_to_root_window(c, message);
#else
  (void)view;
#endif
}

// Asks the window manager to activate the window as a pager or a task bar asks: KWin's and mutter's
// focus-stealing prevention refuse an application's own request while another program was used more
// recently, which is exactly when the prayer screen must take the keys. Only deliberate activations
// (the user's show, the prayer screen holding the desktop) come here.
void request_activation(QWidget& view) {
#ifdef SALVEK_HAVE_XCB
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (!x11 || !x11->connection()) return;  // not on X11
  QWindow* handle = view.windowHandle();
  if (!handle) return;
  xcb_connection_t* c = x11->connection();
  static constexpr char kActive[] = "_NET_ACTIVE_WINDOW";
  auto cookie = xcb_intern_atom(c, 0, static_cast<uint16_t>(sizeof(kActive) - 1), kActive);
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
  if (!reply) return;
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = static_cast<xcb_window_t>(handle->winId());
  message.type = reply->atom;
  std::free(reply);
  message.data.data32[0] = 2;  // from a pager
  message.data.data32[1] = XCB_CURRENT_TIME;
  send_to_root_window(c, message);
#else
  (void)view;
#endif
}

}  // namespace

int to_physical_px(double logical, double device_pixel_ratio) {
  return static_cast<int>(std::lround(logical * device_pixel_ratio));
}

double to_logical_px(double physical, double device_pixel_ratio) {
  return device_pixel_ratio > 0 ? physical / device_pixel_ratio : physical;
}

int size_step_base_px(int physical, double device_pixel_ratio) {
  const int step = to_physical_px(1, device_pixel_ratio);
  if (step <= 1) return 0;
  for (int base = 1; base <= 2 * step; ++base) {
    const int native = to_physical_px(base, device_pixel_ratio);
    if (native > physical) break;
    if ((physical - native) % step == 0) return base;
  }
  return 0;
}

Monitor monitor_from_screen(const QScreen& screen) {
  const double dpr = screen.devicePixelRatio();
  Monitor m;
  m.name = screen.name().toStdString();
  m.scale_factor = dpr;
  m.bounds = shell_rect(to_physical_rect(screen.geometry(), dpr));
  m.work_area = shell_rect(to_physical_rect(screen.availableGeometry(), dpr));
  return m;
}

// ---- QtPage ----

QtPage::QtPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {}

bool QtPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool) {
  // The pages never leave the application's own origin; external links go through the shell's open
  // command and its allow-list instead.
  return is_page_origin(url);
}

QWebEnginePage* QtPage::createWindow(WebWindowType) { return nullptr; }

void QtPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                      const QString& source) {
#ifdef SALVEK_TEST_HOOKS
  // Test builds pass page messages on, so end-to-end failures show the page's side.
  std::fprintf(stderr, "page[%s] %d %s (%s:%d)\n", qPrintable(objectName()), static_cast<int>(level),
               qPrintable(message), qPrintable(source), line);
#else
  (void)level, (void)message, (void)line, (void)source;
#endif
}

QStringList QtPage::chooseFiles(FileSelectionMode mode, const QStringList& old_files,
                                const QStringList& accepted_mime_types) {
  QWidget* parent = qobject_cast<QWidget*>(this->parent());
  // The engine passes the field's earlier choice, or one empty name when there is none.
  const QString earlier = old_files.isEmpty() ? QString() : old_files.first();
  const QString folder = earlier.isEmpty() ? existing_folder(chooser_folder_ ? chooser_folder_() : QString()) : earlier;
  // The toolkit's own dialog, right to left with the application, in the pages' words. Made in its
  // folder (an earlier choice: that file's, with it chosen), so there is no other folder to go back to.
  QFileDialog dialog(parent, QString(), folder);
  prepare_chooser(dialog, mode, accepted_mime_types, chooser_texts_);
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.selectedFiles();
}

// ---- QtWindowView ----

QtWindowView::QtWindowView(QtWindow& owner) : QWebEngineView(static_cast<QWidget*>(nullptr)), owner_(owner) {}

bool QtWindowView::event(QEvent* e) {
  switch (e->type()) {
    case QEvent::Move:
      owner_.on_moved();
      break;
    case QEvent::Resize:
      owner_.on_resized();
      break;
    case QEvent::WindowStateChange:
      owner_.deliver(WindowEventKind::StateChanged);
      break;
    case QEvent::WindowActivate:
      owner_.deliver(WindowEventKind::Focused);
      break;
    case QEvent::WindowDeactivate:
      owner_.deliver(WindowEventKind::Blurred);
      break;
    case QEvent::ScreenChangeInternal:
      owner_.on_moved();
      break;
    case QEvent::ChildAdded:
      if (auto* child = static_cast<QChildEvent*>(e)->child(); child && child->isWidgetType())
        child->installEventFilter(this);
      break;
    default:
      break;
  }
  return QWebEngineView::event(e);
}

bool QtWindowView::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::Paint) owner_.app().window_painted();
  return QWebEngineView::eventFilter(watched, e);
}

void QtWindowView::contextMenuEvent(QContextMenuEvent* e) {
  e->accept();
  const QWebEngineContextMenuRequest* request = lastContextMenuRequest();
  QWebEnginePage* current = page();
  if (!request || !current) return;
  const auto flags = request->editFlags();
  EditState state;
  state.editable = request->isContentEditable();
  state.can_cut = flags.testFlag(QWebEngineContextMenuRequest::CanCut);
  state.can_copy = flags.testFlag(QWebEngineContextMenuRequest::CanCopy);
  state.can_paste = flags.testFlag(QWebEngineContextMenuRequest::CanPaste);
  state.can_select_all = flags.testFlag(QWebEngineContextMenuRequest::CanSelectAll);
  QPointer<QWebEnginePage> target = current;
  QMenu* menu = make_edit_menu(this, owner_.app().edit_menu_at(state), [target](EditAction action) {
    if (!target) return;
    switch (action) {
      case EditAction::Cut:
        target->triggerAction(QWebEnginePage::Cut);
        break;
      case EditAction::Copy:
        target->triggerAction(QWebEnginePage::Copy);
        break;
      case EditAction::Paste:
        target->triggerAction(QWebEnginePage::Paste);
        break;
      case EditAction::SelectAll:
        target->triggerAction(QWebEnginePage::SelectAll);
        break;
    }
  });
  if (menu) menu->popup(e->globalPos());
}

void QtWindowView::closeEvent(QCloseEvent* e) {
  if (owner_.deliver(WindowEventKind::CloseRequested)) {
    e->ignore();
    return;
  }
  e->accept();
  owner_.on_closed_for_good();
}

// ---- QtWindow ----

void QtWindow::answer_position_request(const QUrl& origin) {
  const bool own = is_page_origin(origin);
  QPointer<QtPage> page = page_;
  auto answer = [page, origin](bool allowed) {
    if (!page) return;
    page->setFeaturePermission(
        origin, QWebEnginePage::Geolocation,
        allowed ? QWebEnginePage::PermissionGrantedByUser : QWebEnginePage::PermissionDeniedByUser);
  };
  if (position_request(app_.position_permission(), label_, own) == PositionRequest::Refuse) {
    answer(false);
    return;
  }
  ask_for_position(view_, app_.position_permission().prompt, std::move(answer));
}

QtWindow::QtWindow(QtApp& app, const WindowDefinition& def, QWebEngineProfile* profile)
    : app_(app), label_(def.label), resizable_(def.resizable), skip_taskbar_(def.skip_taskbar) {
  view_ = new QtWindowView(*this);
  view_->setAttribute(Qt::WA_DeleteOnClose, false);
  // A page's tooltips (the pause window's buttons name themselves that way) show while another
  // program has the focus too.
  view_->setAttribute(Qt::WA_AlwaysShowToolTips);

  // Every window is a normal one to the window manager. A tool window (a utility window on X11) cannot
  // go full screen, and KWin hides an application's utility windows whenever another application is
  // active, just when a countdown matters. A window without a taskbar button says so through its state
  // on each show (mark_skip_taskbar), and it never takes the focus as it appears.
  Qt::WindowFlags flags = Qt::Window;
  if (def.skip_taskbar && !def.focused) view_->setAttribute(Qt::WA_ShowWithoutActivating);
  if (!def.decorated) flags |= Qt::FramelessWindowHint;
  if (def.always_on_top) flags |= Qt::WindowStaysOnTopHint;
  if (!def.focusable) {
    // A window that never takes the focus (the go hint, the coaching bubble) is not handed to the window
    // manager: a reparenting manager puts a frame around it that ignores the window's empty input shape
    // and so catches the clicks that must pass through to what lies below.
    flags |= Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint;
    view_->setAttribute(Qt::WA_ShowWithoutActivating);
  }
  if (!def.maximizable) flags &= ~Qt::WindowMaximizeButtonHint;
  if (!def.minimizable) flags &= ~Qt::WindowMinimizeButtonHint;
  view_->setWindowFlags(flags);  // before the native window exists: nothing is re-created
  view_->setWindowTitle(QString::fromStdString(def.title));

  profile_ = profile;
  transparent_ = def.transparent;
  make_page();

  const QSize size(static_cast<int>(std::lround(def.width)), static_cast<int>(std::lround(def.height)));
  if (!def.resizable) {
    view_->setFixedSize(size);
  } else {
    if (def.min_size) {
      view_->setMinimumSize(static_cast<int>(std::lround(def.min_size->width)),
                            static_cast<int>(std::lround(def.min_size->height)));
    }
    if (def.max_size) {
      view_->setMaximumSize(static_cast<int>(std::lround(def.max_size->width)),
                            static_cast<int>(std::lround(def.max_size->height)));
    }
    view_->resize(size);
  }
  // The native window exists from the start (unmapped while hidden): the window manager and tests see
  // all seven with their titles, and later flag changes go to it in place.
  view_->winId();
  last_dpr_ = view_->devicePixelRatioF();
  align_size_steps(QSize(to_physical(size.width()), to_physical(size.height())));
  if (def.centered) (void)center();
}

void QtWindow::make_page() {
  page_ = new QtPage(profile_, view_);
  page_->set_chooser_folder([&app = app_] {
    const auto folder = app.downloads_dir();
    return folder ? QString::fromStdString(folder.value()) : QString();
  });
  page_->set_chooser_texts(app_.chooser_texts());
  page_->setObjectName(QString::fromStdString(label_));
  if (transparent_) {
    view_->setAttribute(Qt::WA_TranslucentBackground);
    page_->setBackgroundColor(Qt::transparent);
  }

  channel_ = new QWebChannel(page_);
  host_ = new HostObject(*this, channel_);
  channel_->registerObject(QStringLiteral("salvekHost"), host_);
  page_->setWebChannel(channel_);
#ifdef SALVEK_TEST_HOOKS
  // Test builds say when each page has loaded (bench/startup.sh reads it).
  QObject::connect(page_, &QWebEnginePage::loadStarted, page_,
                   [label = label_] { start_instant("load started", label); });
  QObject::connect(page_, &QWebEnginePage::loadFinished, page_, [label = label_](bool ok) {
    start_instant("load finished", label);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - g_process_start)
            .count();
    std::fprintf(stderr, "page loaded: %s %s %lld ms\n", label.c_str(), ok ? "ok" : "failed",
                 static_cast<long long>(ms));
  });
#endif
  // A renderer that ends (crash, kill, out of memory) leaves a blank page; the listeners decide. The
  // engine then also ends the page's load as failed: that is the same loss, reported once.
  QObject::connect(page_, &QWebEnginePage::renderProcessTerminated, page_,
                   [this](QWebEnginePage::RenderProcessTerminationStatus status, int code) {
                     if (status == QWebEnginePage::NormalTerminationStatus) return;
                     std::fprintf(stderr, "renderer of %s ended: status %d, exit code %d\n", label_.c_str(),
                                  static_cast<int>(status), code);
                     loss_reported_ = true;
                     deliver(WindowEventKind::PageLost);
                   });
  QObject::connect(page_, &QWebEnginePage::loadStarted, page_, [this] { loss_reported_ = false; });
  QObject::connect(page_, &QWebEnginePage::loadFinished, page_, [this](bool ok) {
    if (!ok) {
      if (!loss_reported_) deliver(WindowEventKind::PageLost);
      loss_reported_ = true;
      return;
    }
    check_bridge();
  });
  // The engine asks acceptNavigationRequest only for navigations that load something: about:blank
  // commits without it. The bridge script cancels such a navigation in the page; should one commit all
  // the same, the window gets its own page back rather than staying blank.
  QObject::connect(page_, &QWebEnginePage::urlChanged, page_, [this](const QUrl& url) {
    if (url.isEmpty() || is_page_origin(url) || home_.isEmpty()) return;
    std::fprintf(stderr, "window %s: left its page for another origin; loading it again\n", label_.c_str());
    page_->setUrl(home_);
  });
  page_->scripts().insert(bridge_script(label_, app_.storage_writable()));
#ifdef SALVEK_TEST_HOOKS
  // Test builds run the script of SALVEK_TEST_PAGE_SCRIPT in every page before the page's own (the
  // end-to-end harness seeds web storage with it).
  if (const char* source = std::getenv("SALVEK_TEST_PAGE_SCRIPT"); source != nullptr && *source != '\0') {
    QWebEngineScript script;
    script.setName(QStringLiteral("salvek-test-page-script"));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setSourceCode(QString::fromUtf8(source));
    page_->scripts().insert(script);
  }
#endif
  view_->setPage(page_);
  // The engine holds a page's request for the device position until it is answered: the user is asked
  // when the window may ask at all, and every other request is refused at once.
  QObject::connect(page_, &QWebEnginePage::featurePermissionRequested, page_,
                   [this](const QUrl& origin, QWebEnginePage::Feature feature) {
                     if (feature == QWebEnginePage::Geolocation) answer_position_request(origin);
                   });
}

QtWindow::~QtWindow() { release(); }

void QtWindow::release() {
  if (view_) {
    QtWindowView* v = view_;
    view_ = nullptr;
    page_ = nullptr;
    channel_ = nullptr;
    host_ = nullptr;
    delete v;  // its page, channel and host object are its children
  }
}

Status QtWindow::load() {
  if (auto s = need_view(); !s) return s;
  view_->setUrl(home_);
  return {};
}

Status QtWindow::need_view() const {
  if (!view_) return make_error(kClosedText);
  return {};
}

double QtWindow::dpr() const { return view_ ? view_->devicePixelRatioF() : 1.0; }
int QtWindow::to_physical(double logical) const { return to_physical_px(logical, dpr()); }

void QtWindow::align_size_steps(QSize physical) {
  // A fixed-size window's minimum is its size: the steps do not matter.
  QWindow* handle = view_ ? view_->windowHandle() : nullptr;
  if (!resizable_ || !handle) return;
  const double ratio = dpr();
  const QSize base(size_step_base_px(physical.width(), ratio), size_step_base_px(physical.height(), ratio));
  if (handle->baseSize() != base) handle->setBaseSize(base);
}
double QtWindow::to_logical(double physical) const { return to_logical_px(physical, dpr()); }

void QtWindow::set_native_flag(Qt::WindowType flag, bool on) {
  Qt::WindowFlags flags = view_->windowFlags();
  if (flags.testFlag(flag) == on) return;  // nothing to change: the window system is not told again
  flags.setFlag(flag, on);
  // QWidget::setWindowFlags would destroy and re-create a shown window. Record the flag on the widget
  // without telling the window system, then change it on the native window, which on X11 updates the
  // window's state in place.
  view_->overrideWindowFlags(flags);
  if (QWindow* w = view_->windowHandle()) w->setFlag(flag, on);
}

Status QtWindow::show() {
  if (auto s = need_view(); !s) return s;
  const bool was_hidden = !view_->isVisible();
  if (skip_taskbar_ && was_hidden) mark_skip_taskbar(*view_);
  view_->show();
  if (skip_taskbar_ && was_hidden) {
    // Qt may re-create the native window while showing it (the page's surface needs another kind), and
    // the window manager takes it on a moment later.
    QTimer::singleShot(150, view_, [view = view_] {
      if (view && view->isVisible()) mark_skip_taskbar(*view);
    });
  }
  return {};
}

Status QtWindow::hide() {
  if (auto s = need_view(); !s) return s;
  view_->hide();
  // Qt keeps a hidden window's backing store, a buffer of the whole window (4.4 MiB for the main window,
  // shared with the X server), until the window is shown again. It is made one pixel here: the next paint
  // after a show sizes it to the window again and repaints all of it.
  if (QBackingStore* store = view_->backingStore()) store->resize(QSize(1, 1));
  app_.window_hidden();
  return {};
}

Status QtWindow::set_focus() {
  if (auto s = need_view(); !s) return s;
  view_->raise();
  view_->activateWindow();
  if (view_->isVisible()) request_activation(*view_);
  return {};
}

Status QtWindow::set_always_on_top(bool on) {
  if (auto s = need_view(); !s) return s;
  set_native_flag(Qt::WindowStaysOnTopHint, on);
  if (on && view_->isVisible()) view_->raise();
  return {};
}

Status QtWindow::set_fullscreen(bool on) {
  if (auto s = need_view(); !s) return s;
  Qt::WindowStates state = view_->windowState();
  state.setFlag(Qt::WindowFullScreen, on);
  if (on) state.setFlag(Qt::WindowMinimized, false);
  view_->setWindowState(state);
  return {};
}

Status QtWindow::center() {
  if (auto s = need_view(); !s) return s;
  QScreen* screen = view_->screen() ? view_->screen() : QGuiApplication::primaryScreen();
  if (!screen) return make_error("no monitor found");
  const QRect area = screen->availableGeometry();
  const QSize outer = view_->frameGeometry().size();
  view_->move(area.x() + (area.width() - outer.width()) / 2, area.y() + (area.height() - outer.height()) / 2);
  return {};
}

Status QtWindow::unminimize() {
  if (auto s = need_view(); !s) return s;
  if (view_->windowState() & Qt::WindowMinimized) {
    view_->setWindowState(view_->windowState() & ~Qt::WindowMinimized);
  }
  return {};
}

Status QtWindow::minimize() {
  if (auto s = need_view(); !s) return s;
  // The window manager lists a minimized window in the task switcher without showing it. Qt maps a hidden
  // window that is only marked minimized as a normal one (mutter, KWin), so a hidden window is shown
  // first and then asked to iconify, a message the window manager reads after the map.
  Qt::WindowStates state = view_->windowState() & ~(Qt::WindowFullScreen | Qt::WindowMinimized);
  if (!view_->isVisible()) {
    view_->setWindowState(state);
    view_->show();
  }
  view_->setWindowState(state | Qt::WindowMinimized);
  return {};
}

Status QtWindow::set_click_through(bool on) {
  if (auto s = need_view(); !s) return s;
  set_native_flag(Qt::WindowTransparentForInput, on);
  return {};
}

Status QtWindow::set_size(PhysicalSize size) {
  if (auto s = need_view(); !s) return s;
  const QSize logical(static_cast<int>(std::lround(to_logical(size.width))),
                      static_cast<int>(std::lround(to_logical(size.height))));
  if (!resizable_) {
    view_->setFixedSize(logical);  // the user cannot resize it; the application still can
  } else {
    align_size_steps(QSize(static_cast<int>(size.width), static_cast<int>(size.height)));
    view_->resize(logical);
  }
  // Qt holds a hidden widget's resize event back until it is shown; the page hears of it now.
  if (!view_->isVisible()) on_resized();
  return {};
}

Status QtWindow::set_position(PhysicalPosition position) {
  if (auto s = need_view(); !s) return s;
  view_->move(static_cast<int>(std::lround(to_logical(position.x))),
              static_cast<int>(std::lround(to_logical(position.y))));
  if (!view_->isVisible()) on_moved();
  return {};
}

Result<bool> QtWindow::is_visible() const {
  if (auto s = need_view(); !s) return make_error(s.error());
  return view_->isVisible();
}

Result<bool> QtWindow::is_minimized() const {
  if (auto s = need_view(); !s) return make_error(s.error());
  return view_->isMinimized();
}

Result<bool> QtWindow::is_fullscreen() const {
  if (auto s = need_view(); !s) return make_error(s.error());
  return view_->isFullScreen();
}

Result<double> QtWindow::scale_factor() const {
  if (auto s = need_view(); !s) return make_error(s.error());
  return dpr();
}

Result<PhysicalPosition> QtWindow::outer_position() const {
  if (auto s = need_view(); !s) return make_error(s.error());
  const QPoint p = view_->frameGeometry().topLeft();
  return PhysicalPosition{to_physical(p.x()), to_physical(p.y())};
}

Result<PhysicalSize> QtWindow::outer_size() const {
  if (auto s = need_view(); !s) return make_error(s.error());
  const QSize sz = view_->frameGeometry().size();
  return PhysicalSize{static_cast<uint32_t>(to_physical(sz.width())), static_cast<uint32_t>(to_physical(sz.height()))};
}

Result<PhysicalSize> QtWindow::inner_size() const {
  if (auto s = need_view(); !s) return make_error(s.error());
  const QSize sz = view_->size();
  return PhysicalSize{static_cast<uint32_t>(to_physical(sz.width())), static_cast<uint32_t>(to_physical(sz.height()))};
}

Result<std::optional<Monitor>> QtWindow::current_monitor() const {
  if (auto s = need_view(); !s) return make_error(s.error());
  QScreen* screen = view_->screen();
  if (!screen) return std::optional<Monitor>{};
  return std::optional<Monitor>{monitor_from_screen(*screen)};
}

Status QtWindow::reload() {
  if (auto s = need_view(); !s) return s;
  // A lost page gets a page object of its own, as at start: the engine hands a page's scripts to the
  // frames a new renderer creates for it after a crash only now and then before their document commits,
  // and a page without its bridge script cannot reach the host. The old page goes once the report that
  // may be running on it is over.
  QtPage* old = page_;
  // The old page's own reports (its connections have it as their context) are over.
  QObject::disconnect(old, nullptr, old, nullptr);
  QTimer::singleShot(0, view_, [this, old] {
    if (!view_) return;
    if (page_ != old) return;  // replaced meanwhile
    make_page();
    old->deleteLater();
    view_->setUrl(home_);
  });
  return {};
}

void QtWindow::check_bridge() {
  // A page is loaded once its bridge is there: one without it cannot reach the host, so it counts as
  // lost and the listeners load it again.
  QPointer<QtPage> page = page_;
  page_->runJavaScript(QStringLiteral("typeof window.__SALVEK_BRIDGE__ === 'object'"), QWebEngineScript::MainWorld,
                       [this, page](const QVariant& present) {
                         if (!page || page != page_) return;
                         if (present.toBool()) {
                           deliver(WindowEventKind::PageLoaded);
                           return;
                         }
                         std::fprintf(stderr, "page of %s came up without its bridge\n", label_.c_str());
                         deliver(WindowEventKind::PageLost);
                       });
}

Status QtWindow::run_script(const std::string& script) {
  if (auto s = need_view(); !s) return s;
  page_->runJavaScript(QString::fromStdString(script));
  return {};
}

Status QtWindow::probe_page(std::function<void()> answered) {
  if (auto s = need_view(); !s) return s;
  // In the isolated world: the page's own scripts neither see the probe nor can answer for it. Only the
  // page that was asked answers (a page replaced meanwhile drops its callbacks).
  QPointer<QtPage> page = page_;
  page_->runJavaScript(QStringLiteral("0"), QWebEngineScript::ApplicationWorld,
                       [this, page, answered = std::move(answered)](const QVariant&) {
                         if (page && page == page_ && answered) answered();
                       });
  return {};
}

Status QtWindow::set_icons(const std::vector<IconImage>& images) {
  if (auto s = need_view(); !s) return s;
  QIcon icon;
  for (const auto& image : images) {
    QPixmap pixmap;
    if (!pixmap.loadFromData(image.png.data(), static_cast<uint>(image.png.size()), "PNG")) {
      return make_error("invalid icon image of size " + std::to_string(image.size));
    }
    icon.addPixmap(pixmap);
  }
  view_->setWindowIcon(icon);
  return {};
}

Status QtWindow::add_listener(WindowListener listener) {
  if (!listener) return make_error("empty listener");
  listeners_.push_back(std::move(listener));
  return {};
}

bool QtWindow::deliver(WindowEventKind kind) {
  WindowEvent event(kind);
  // A listener may add listeners; it runs on the list as it was when the event came.
  const auto listeners = listeners_;
  for (const auto& listener : listeners) {
    try {
      listener(event);
    } catch (...) {
      // Listeners report nothing: a failure in one is dropped and the others still run.
    }
  }
  return event.close_prevented();
}

void QtWindow::send_event(const std::string& name, const Json& payload) {
  send_event_text(name, payload.dump(-1, ' ', false, Json::error_handler_t::replace));
}

void QtWindow::send_event_text(const std::string& name, const std::string& payload_json) {
  if (!host_) return;
  emit host_->event(QString::fromStdString(name), QString::fromStdString(payload_json));
}

void QtWindow::start_system_move() {
  if (view_ && view_->windowHandle()) view_->windowHandle()->startSystemMove();
}

void QtWindow::start_system_resize(Qt::Edges edges) {
  if (view_ && view_->windowHandle()) view_->windowHandle()->startSystemResize(edges);
}

void QtWindow::on_moved() {
  if (!view_) return;
  const double now = dpr();
  if (now != last_dpr_) {
    last_dpr_ = now;
    if (auto s = inner_size(); s)
      align_size_steps(QSize(static_cast<int>(s.value().width), static_cast<int>(s.value().height)));
    deliver(WindowEventKind::ScaleFactorChanged);
  }
  deliver(WindowEventKind::Moved);
  if (auto p = outer_position(); p) send_event(std::string(kWindowMovedEvent), to_json(p.value()));
}

void QtWindow::on_resized() {
  if (!view_) return;
  deliver(WindowEventKind::Resized);
  if (auto s = inner_size(); s) send_event(std::string(kWindowResizedEvent), to_json(s.value()));
}

void QtWindow::on_closed_for_good() {
  deliver(WindowEventKind::Destroyed);
  // Leave the label table after the close event has finished with this object.
  QtApp* app = &app_;
  const std::string label = label_;
  QTimer::singleShot(0, [app, label] { app->forget_window(label); });
}

}  // namespace salvek::shell
