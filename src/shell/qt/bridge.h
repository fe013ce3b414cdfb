// The host side of the page bridge: one HostObject per window, published as "salvekHost" on the web
// channel of that window's page. The page calls `call(id, name, argsJson)` and gets `reply(id, ok,
// payload)`, the id the page's own text sent back as it came; host events reach the page as
// `event(name, payloadJson)`.
//
// The channel exposes every public slot, signal and property of the object, so this class has exactly
// one public slot and two signals and nothing else public in its meta-object.
#pragma once

#include <string>

#include <QObject>
#include <QString>

class QWebEngineScript;

namespace salvek::shell {

class QtWindow;

class HostObject final : public QObject {
  Q_OBJECT
 public:
  HostObject(QtWindow& window, QObject* parent);

 public slots:
  void call(const QString& id, const QString& name, const QString& argsJson);

 signals:
  void reply(const QString& id, bool ok, const QString& payload);
  void event(const QString& name, const QString& payloadJson);

 protected:
  // QObject's own deleteLater is visible on the channel; a page calling it must not take the bridge
  // away, so deferred deletion is refused (the window deletes this object directly).
  bool event(QEvent* e) override;

 private:
  QtWindow& window_;
};

// The script injected into every page at document creation (main world): Qt's qwebchannel.js followed by
// the wrapper that defines window.__SALVEK_BRIDGE__ for the window `label` in documents of the page
// origin, and the fetch shim for the page scheme. Without `storage_writable` the wrapper refuses the
// page's local storage and IndexedDB. Empty when a resource is missing (the build embeds both).
QString bridge_script_source(const std::string& label, bool storage_writable);

// The same, as a QWebEngineScript ready to insert into a page's script collection.
QWebEngineScript bridge_script(const std::string& label, bool storage_writable);

}  // namespace salvek::shell
