// Downloads of our own pages. The engine asks before it saves anything; a request is accepted only
// when it comes from the page of a window that may save downloads, is an in-memory file of the page
// origin (a blob address) and suggests a plain file name. The engine then writes into a private
// temporary folder, and once it is done the file is moved into the user's download folder under
// the first free name ("name.json", "name (2).json", ...), never over an existing file. The page hears
// where the file went, or that it could not be saved.
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>

#include "shell/event_names.h"
#include "shell/linux/new_file.h"
#include "shell/qt/app.h"
#include "shell/qt/scheme.h"
#include "shell/qt/window.h"

namespace salvek::shell {

namespace {

constexpr const char* kTemporaryName = "download";

bool is_page_blob(const QUrl& url) {
  const QString prefix = QStringLiteral("blob:") + QString::fromLatin1(page_scheme_name()) + QStringLiteral("://") +
                         page_host() + QStringLiteral("/");
  return url.scheme() == QStringLiteral("blob") && url.toString(QUrl::FullyEncoded).startsWith(prefix);
}

// A path as event text: bytes that are not UTF-8 become U+FFFD (JSON text must be UTF-8).
std::string path_text(const std::filesystem::path& path) {
  const std::string& bytes = path.native();
  return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())).toStdString();
}

// Moves the finished download into the download folder and says how it went; runs on the blocking pool.
// The file is renamed where the two folders share a file system and copied in chunks otherwise, so the
// host never holds more than a chunk of it whatever its size.
Json save_download(App& app, const std::string& staged_prefix, const std::string& temporary_file,
                   const std::string& name) {
  Json payload = Json::object();
  payload["fileName"] = name;
  std::error_code ignored;
  auto folder = app.downloads_dir();
  if (!folder) {
    std::filesystem::remove(temporary_file, ignored);
    payload["error"] = folder.error();
    return payload;
  }
  if (auto made = ensure_download_folder(folder.value()); !made) {
    std::filesystem::remove(temporary_file, ignored);
    payload["error"] = download_folder_error(made.error());
    return payload;
  }
  const auto [stem, extension] = split_extension(name);
  const auto saved = move_into_new_file(
      folder.value(), staged_prefix,
      [&stem = stem, &extension = extension](int attempt) { return numbered_file_name(stem, extension, attempt); },
      temporary_file);
  std::filesystem::remove(temporary_file, ignored);  // the private copy goes whatever the outcome
  switch (saved.outcome) {
    case NewFileOutcome::Saved:
      payload["path"] = path_text(saved.path);
      break;
    case NewFileOutcome::FolderUnavailable:
      payload["error"] = with_file_error_cause("Downloads folder is unavailable", saved.error);
      break;
    case NewFileOutcome::NoFreeName:
      payload["error"] = "Too many files with this name";
      break;
    case NewFileOutcome::CouldNotSave:
      payload["error"] = with_file_error_cause("Could not save the file", saved.error);
      break;
  }
  return payload;
}

}  // namespace

std::string QtApp::label_of_page(const QObject* page) const {
  for (const auto& [label, window] : windows_) {
    if (page && window->page() == page) return label;
  }
  return {};
}

void QtApp::on_download_requested(QWebEngineDownloadRequest* request) {
  const std::string label = label_of_page(request->page());
  bool allowed = false;
  for (const auto& window : options_.download_windows) allowed = allowed || (!label.empty() && window == label);
  const std::string name = plain_file_name(request->suggestedFileName().toStdString());
  if (!allowed || name.empty() || request->isSavePageDownload() || !is_page_blob(request->url())) {
    request->cancel();
    return;
  }
  auto folder = std::make_shared<QTemporaryDir>();  // private (mode 0700), removed with its last owner
  if (!folder->isValid()) {
    request->cancel();
    (void)emit_to_window(label, std::string(kDownloadFinishedEvent),
                         Json{{"fileName", name}, {"error", "no temporary folder for the download"}});
    return;
  }
  if (QFile owner(folder->filePath(QLatin1String(kStagingOwnerName))); owner.open(QIODevice::WriteOnly)) {
    owner.write(QByteArray::number(QCoreApplication::applicationPid()));
  }
  request->setDownloadDirectory(folder->path());
  request->setDownloadFileName(QString::fromLatin1(kTemporaryName));
  QObject::connect(request, &QWebEngineDownloadRequest::isFinishedChanged, &main_object_,
                   [this, request, folder, label, name] {
                     if (!request->isFinished()) return;
                     if (request->state() != QWebEngineDownloadRequest::DownloadCompleted) {
                       (void)emit_to_window(label, std::string(kDownloadFinishedEvent),
                                            Json{{"fileName", name}, {"error", "the download did not complete"}});
                       return;
                     }
                     const std::string file = folder->filePath(QString::fromLatin1(kTemporaryName)).toStdString();
                     (void)spawn_blocking([this, folder, label, name, file] {
                       (void)emit_to_window(label, std::string(kDownloadFinishedEvent),
                                            save_download(*this, options_.staged_file_prefix, file, name));
                     });
                   });
  request->accept();
}

}  // namespace salvek::shell
