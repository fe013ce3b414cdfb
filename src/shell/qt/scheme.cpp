#include "shell/qt/scheme.h"

#include <QBuffer>
#include <QMetaObject>
#include <QPointer>
#include <QUrl>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

#include "shell/start_instants.h"

namespace salvek::shell {

namespace {

constexpr int kServeThreads = 2;

// Written once on the main thread before any page exists; read afterwards only.
QByteArray g_page_scheme;
QString g_page_host;

}  // namespace

void set_page_origin(std::string_view scheme, std::string_view host) {
  g_page_scheme = QByteArray(scheme.data(), static_cast<qsizetype>(scheme.size()));
  g_page_host = QString::fromUtf8(host.data(), static_cast<qsizetype>(host.size()));
}

QByteArray page_scheme_name() { return g_page_scheme; }

QString page_host() { return g_page_host; }

bool is_page_origin(const QUrl& url) { return url.scheme().toUtf8() == g_page_scheme && url.host() == g_page_host; }

void register_page_scheme() {
  QWebEngineUrlScheme scheme(page_scheme_name());
  // Host syntax gives the pages a real origin (salvek://localhost) and Secure makes it a secure
  // context; CORS lets module scripts and XHR load from it.
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
  scheme.setDefaultPort(QWebEngineUrlScheme::PortUnspecified);
  scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
  QWebEngineUrlScheme::registerScheme(scheme);
}

QtSchemeHandler::QtSchemeHandler(Serve serve, QObject* parent)
    : QWebEngineUrlSchemeHandler(parent), serve_(std::move(serve)), workers_(std::make_unique<QThreadPool>()) {
  workers_->setMaxThreadCount(kServeThreads);
}

// The workers finish what they started before the handler goes; their replies are dropped with it.
QtSchemeHandler::~QtSchemeHandler() { workers_->waitForDone(); }

namespace {

void answer(QWebEngineUrlRequestJob* job, const AssetResponse& response) {
  if (response.status == 404) {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  if (response.status != 200) {
    job->fail(QWebEngineUrlRequestJob::RequestFailed);
    return;
  }
  // The job owns the buffer: it is read after this returns and freed with the job.
  auto* buffer = new QBuffer(job);
  buffer->setData(reinterpret_cast<const char*>(response.body.data()), static_cast<qsizetype>(response.body.size()));
  buffer->open(QIODevice::ReadOnly);
  job->reply(QByteArray::fromStdString(response.mime_type), buffer);
}

}  // namespace

void QtSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
  const QUrl url = job->requestUrl();
  if (job->requestMethod() != "GET" || url.host() != page_host() || !serve_) {
    job->fail(QWebEngineUrlRequestJob::RequestDenied);
    return;
  }
  QByteArray path = url.path(QUrl::FullyEncoded).toUtf8();
  if (path.isEmpty()) path = "/";
  if (url.hasQuery()) path += "?" + url.query(QUrl::FullyEncoded).toUtf8();

  start_instant("request", std::string_view(path.constData(), static_cast<size_t>(path.size())));
  QPointer<QWebEngineUrlRequestJob> guarded(job);
  QPointer<QtSchemeHandler> self(this);
  workers_->start([this, self, guarded, path = std::string(path.constData(), static_cast<size_t>(path.size()))] {
    auto response = std::make_shared<AssetResponse>(serve_(path));
    // Queued to the handler's (main) thread; dropped when the handler or the job is gone by then.
    QMetaObject::invokeMethod(
        this,
        [self, guarded, response, path] {
          start_instant("answer", path);
          if (self && guarded) answer(guarded, *response);
        },
        Qt::QueuedConnection);
  });
}

}  // namespace salvek::shell
