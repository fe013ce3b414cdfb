#include "shell/qt/chooser.h"

#include <algorithm>
#include <string>
#include <utility>

#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QIcon>
#include <QMimeDatabase>
#include <QProxyStyle>
#include <QPushButton>

namespace salvek::shell {

namespace {

// The application's style, but for words drawn left to right: a path's slashes stay where they are in
// a right-to-left application, whose painters lay neutral text out from the right.
class LeftToRightWords final : public QProxyStyle {
 public:
  void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette, bool enabled,
                    const QString& text, QPalette::ColorRole role) const override {
    QProxyStyle::drawItemText(painter, rect, flags | Qt::TextForceLeftToRight, palette, enabled, text, role);
  }
};

}  // namespace

QStringList chooser_filters(const QStringList& accepted, const QString& accepted_name, const QString& all_name) {
  QStringList globs;
  const QMimeDatabase mimes;
  for (const QString& type : accepted) {
    if (type.startsWith(QLatin1Char('.'))) {
      globs << QLatin1Char('*') + type;
    } else if (type.endsWith(QLatin1String("/*"))) {
      const QString group = type.chopped(1);
      for (const QMimeType& mime : mimes.allMimeTypes()) {
        if (mime.name().startsWith(group)) globs << mime.globPatterns();
      }
    } else if (const QMimeType mime = mimes.mimeTypeForName(type); mime.isValid()) {
      globs << mime.globPatterns();
    }
  }
  globs.removeDuplicates();
  if (globs.isEmpty()) return {};
  return {accepted_name + QStringLiteral(" (") + globs.join(QLatin1Char(' ')) + QLatin1Char(')'),
          all_name + QStringLiteral(" (*)")};
}

QString existing_folder(const QString& wanted) {
  QDir dir(wanted.isEmpty() ? QDir::homePath() : wanted);
  while (!dir.exists() && !dir.isRoot() && dir.cdUp()) {
  }
  return dir.exists() ? dir.absolutePath() : QDir::homePath();
}

void prepare_chooser(QFileDialog& dialog, QWebEnginePage::FileSelectionMode mode, const QStringList& accepted,
                     const ChooserTexts& t) {
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  QStringList filters =
      chooser_filters(accepted, QString::fromStdString(t.accepted_files), QString::fromStdString(t.all_files));
  if (filters.isEmpty()) filters << QString::fromStdString(t.all_files) + QStringLiteral(" (*)");
  dialog.setNameFilters(filters);
  QString title = QString::fromStdString(t.open_title);
  QString accept = QString::fromStdString(t.open);
  switch (mode) {
    case QWebEnginePage::FileSelectOpen:
      dialog.setFileMode(QFileDialog::ExistingFile);
      break;
    case QWebEnginePage::FileSelectOpenMultiple:
      dialog.setFileMode(QFileDialog::ExistingFiles);
      break;
    case QWebEnginePage::FileSelectUploadFolder:
      dialog.setFileMode(QFileDialog::Directory);
      dialog.setOption(QFileDialog::ShowDirsOnly);
      title = QString::fromStdString(t.folder_title);
      accept = QString::fromStdString(t.choose);
      break;
    case QWebEnginePage::FileSelectSave:
      dialog.setAcceptMode(QFileDialog::AcceptSave);
      title = QString::fromStdString(t.save_title);
      accept = QString::fromStdString(t.save);
      break;
  }
  dialog.setWindowTitle(title);
  dialog.setLabelText(QFileDialog::LookIn, QString::fromStdString(t.look_in));
  dialog.setLabelText(QFileDialog::FileName, QString::fromStdString(t.file_name));
  dialog.setLabelText(QFileDialog::FileType, QString::fromStdString(t.file_type));
  dialog.setLabelText(QFileDialog::Accept, accept);
  dialog.setLabelText(QFileDialog::Reject, QString::fromStdString(t.cancel));
  // Names only: the detail view's size, type and date columns are the toolkit's English and the
  // system's date format.
  dialog.setViewMode(QFileDialog::List);
  for (const char* name : {"listModeButton", "detailModeButton"}) {
    if (auto* button = dialog.findChild<QWidget*>(QLatin1String(name))) button->hide();
  }
  const std::pair<const char*, const std::string*> tips[] = {{"backButton", &t.back},
                                                             {"forwardButton", &t.forward},
                                                             {"toParentButton", &t.parent},
                                                             {"newFolderButton", &t.new_folder}};
  for (const auto& [name, tip] : tips) {
    if (auto* button = dialog.findChild<QWidget*>(QLatin1String(name))) {
      button->setToolTip(QString::fromStdString(*tip));
      button->setAccessibleName(QString::fromStdString(*tip));
    }
  }
  // The menus of the list and the side bar (rename, delete, hidden files) have only the toolkit's words.
  for (const char* name : {"listView", "treeView", "sidebar"}) {
    if (auto* view = dialog.findChild<QWidget*>(QLatin1String(name))) view->setContextMenuPolicy(Qt::NoContextMenu);
  }
  // Paths read from the left, whatever the dialog's direction.
  auto* paths = new LeftToRightWords;
  paths->setParent(&dialog);
  for (const char* name : {"lookInCombo", "fileNameEdit"}) {
    if (auto* box = dialog.findChild<QWidget*>(QLatin1String(name))) {
      box->setLayoutDirection(Qt::LeftToRight);
      box->setStyle(paths);
    }
  }
  // The types by their names alone: a pattern such as "*.json" reads backwards among Arabic words.
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  // The style lays a right-to-left button's icon and words out of step, cutting the words at the
  // button's edge: the words alone, with room for them whatever the font's measure.
  for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
    button->setIcon(QIcon());
    const QFontMetrics metrics = button->fontMetrics();
    button->setMinimumWidth(
        std::max(button->sizeHint().width(), metrics.horizontalAdvance(button->text()) + 3 * metrics.height()));
  }
  dialog.resize(dialog.sizeHint().expandedTo(QSize(780, 480)));
}

}  // namespace salvek::shell
