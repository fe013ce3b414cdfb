// The page scheme (salvek://localhost/...): registered before the QApplication exists, answered from
// the embedded page set. Streams are decompressed on worker threads, so a burst of requests for a large
// asset never holds the main thread (and with it every page's bridge calls).
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include <QThreadPool>
#include <QWebEngineUrlSchemeHandler>

#include "shell/page_assets.h"

namespace salvek::shell {

// The page origin's scheme and host: set once, before the scheme is registered.
void set_page_origin(std::string_view scheme, std::string_view host);

// Registers the scheme as a secure, CORS-enabled scheme with host syntax. Call before QApplication.
void register_page_scheme();

// The scheme's name and its origin's host, as Qt strings.
QByteArray page_scheme_name();
QString page_host();
// True for an address on the page origin (the scheme and host above).
bool is_page_origin(const QUrl& url);

class QtSchemeHandler final : public QWebEngineUrlSchemeHandler {
  Q_OBJECT
 public:
  using Serve = std::function<AssetResponse(std::string_view request_path)>;
  QtSchemeHandler(Serve serve, QObject* parent);
  ~QtSchemeHandler() override;

  // Checks the request on the main thread, serves it on a worker, replies on the main thread (unless the
  // engine dropped the job meanwhile).
  void requestStarted(QWebEngineUrlRequestJob* job) override;

 private:
  Serve serve_;
  std::unique_ptr<QThreadPool> workers_;
};

}  // namespace salvek::shell
