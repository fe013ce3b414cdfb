#include "shell/qt/bridge.h"

#include <atomic>
#include <memory>

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QPointer>
#include <QThread>
#include <QWebEngineScript>

#include "shell/qt/app.h"
#include "shell/qt/scheme.h"
#include "shell/qt/window.h"

namespace salvek::shell {
namespace {

QString read_resource(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(f.readAll());
}

QString dump(const Json& value) {
  return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

}  // namespace

HostObject::HostObject(QtWindow& window, QObject* parent) : QObject(parent), window_(window) {}

bool HostObject::event(QEvent* e) {
  if (e->type() == QEvent::DeferredDelete) {
    e->ignore();
    return true;
  }
  return QObject::event(e);
}

void HostObject::call(const QString& id, const QString& name, const QString& argsJson) {
  // The reply may come from any thread: it is marshalled back to this object's thread, and only the
  // first answer to a request counts.
  QPointer<HostObject> self(this);
  auto answered = std::make_shared<std::atomic<bool>>(false);
  Responder respond = [self, id, answered](Result<Json> result) {
    if (answered->exchange(true)) return;
    const bool ok = result.ok();
    const QString payload = ok ? dump(result.value()) : QString::fromStdString(result.error());
    auto send = [self, id, ok, payload] {
      if (self) emit self->reply(id, ok, payload);
    };
    QCoreApplication* loop = QCoreApplication::instance();
    if (loop && QThread::currentThread() == loop->thread()) {
      send();
    } else if (loop) {
      // The host object may go away meanwhile: it is looked at only on the main thread.
      QMetaObject::invokeMethod(loop, send, Qt::QueuedConnection);
    }
  };

  // Checked on every call: the channel's transport lives in the window's top document only (frames get
  // none), so the origin of that document, now, is the caller's.
  bool local_page = false;
  if (auto* view = window_.view()) local_page = is_page_origin(view->page()->url());
  window_.app().handle_page_call(window_.label(), local_page, name.toStdString(), argsJson.toStdString(), respond);
}

QString bridge_script_source(const std::string& label, bool storage_writable) {
  const QString channel = read_resource(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
  QString wrapper = read_resource(QStringLiteral(":/salvek/salvek_bridge.js"));
  if (channel.isEmpty() || wrapper.isEmpty()) return {};
  const std::string origin = page_scheme_name().toStdString() + "://" + page_host().toStdString();
  wrapper.replace(QStringLiteral("__SALVEK_LABEL__"), dump(Json(label)));
  wrapper.replace(QStringLiteral("__SALVEK_ORIGIN__"), dump(Json(origin)));
  wrapper.replace(QStringLiteral("__SALVEK_STORAGE_WRITABLE__"),
                  storage_writable ? QStringLiteral("true") : QStringLiteral("false"));
  return channel + QStringLiteral("\n;\n") + wrapper;
}

QWebEngineScript bridge_script(const std::string& label, bool storage_writable) {
  QWebEngineScript script;
  script.setName(QStringLiteral("salvek-bridge"));
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  script.setWorldId(QWebEngineScript::MainWorld);
  script.setRunsOnSubFrames(false);
  script.setSourceCode(bridge_script_source(label, storage_writable));
  return script;
}

}  // namespace salvek::shell
