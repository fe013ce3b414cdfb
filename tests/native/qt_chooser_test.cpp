// The file chooser of a page's file field (offscreen platform): the program's words on every part that
// shows the toolkit's own, the names alone, paths left to right in a right-to-left dialog, buttons with
// room for their words, and the field's types by name.
#include <gtest/gtest.h>

#include <utility>

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include "shell/qt/chooser.h"

namespace salvek::shell {
namespace {

// Runs prepare_chooser over a QFileDialog that is never shown, then looks up the dialog's parts by
// object name and checks what was put on them. The words in texts() differ from the toolkit's
// defaults, so a part left with Qt's own text fails its comparison. The first test goes through
// one dialog part by part; the second repeats the mode-dependent checks for the other modes with
// no accepted types.
ChooserTexts texts() {
  ChooserTexts t;
  t.open_title = "open a file";
  t.folder_title = "choose a folder";
  t.save_title = "save a file";
  t.look_in = "in:";
  t.file_name = "name:";
  t.file_type = "type:";
  t.open = "open";
  t.choose = "choose";
  t.save = "save";
  t.cancel = "cancel";
  t.back = "back";
  t.forward = "forward";
  t.parent = "up";
  t.new_folder = "new folder";
  t.accepted_files = "the field's files";
  t.all_files = "every file";
  return t;
}

QString label(const QFileDialog& dialog, const char* name) {
  // A label that is not found reads as "(none)", so the comparison fails with readable text
  // instead of dereferencing null.
  const auto* found = dialog.findChild<QLabel*>(QLatin1String(name));
  return found ? found->text() : QStringLiteral("(none)");
}

TEST(QtChooser, EveryPartInTheProgramsWordsNamesOnlyAndPathsLeftToRight) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  QFileDialog dialog(nullptr, QString(), folder.path());
  // Set before prepare_chooser, so child widgets would inherit right-to-left; the left-to-right
  // boxes checked further down must have been given their direction explicitly.
  dialog.setLayoutDirection(Qt::RightToLeft);
  prepare_chooser(dialog, QWebEnginePage::FileSelectOpen, {QStringLiteral(".json")}, texts());

  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("open a file"));
  EXPECT_EQ(label(dialog, "lookInLabel"), QStringLiteral("in:"));
  EXPECT_EQ(label(dialog, "fileNameLabel"), QStringLiteral("name:"));
  EXPECT_EQ(label(dialog, "fileTypeLabel"), QStringLiteral("type:"));
  QStringList buttons;
  // Only the accept and reject buttons are QPushButtons; the navigation buttons are QToolButtons
  // and are checked separately.
  for (const QPushButton* button : dialog.findChildren<QPushButton*>()) {
    buttons << button->text();
    const QFontMetrics metrics = button->fontMetrics();
    // The minimum width must hold the text plus one line height on each side: words 40 pixels wide
    // in a font 16 high need at least 72.
    EXPECT_GE(button->minimumWidth(), metrics.horizontalAdvance(button->text()) + 2 * metrics.height())
        << button->text().toStdString();
    EXPECT_TRUE(button->icon().isNull()) << button->text().toStdString();
  }
  // The order in which findChildren meets the buttons is not part of the check, so the words are
  // sorted before the comparison.
  buttons.sort();
  EXPECT_EQ(buttons, (QStringList{QStringLiteral("cancel"), QStringLiteral("open")}));
  for (const auto& [name, tip] : {std::pair{"backButton", "back"}, std::pair{"forwardButton", "forward"},
                                  std::pair{"toParentButton", "up"}, std::pair{"newFolderButton", "new folder"}}) {
    const auto* button = dialog.findChild<QToolButton*>(QLatin1String(name));
    ASSERT_NE(button, nullptr) << name;
    EXPECT_EQ(button->toolTip(), QLatin1String(tip)) << name;
  }

  // The names alone: no size, type or date columns, and no way to them.
  EXPECT_EQ(dialog.viewMode(), QFileDialog::List);
  for (const char* name : {"listModeButton", "detailModeButton"}) {
    const auto* button = dialog.findChild<QWidget*>(QLatin1String(name));
    ASSERT_NE(button, nullptr) << name;
    // isHidden tells an explicit hide from a parent that was not shown; since the dialog is never
    // shown, a check of isVisible would pass for every child.
    EXPECT_TRUE(button->isHidden()) << name;
  }
  for (const char* name : {"listView", "treeView", "sidebar"}) {
    const auto* view = dialog.findChild<QWidget*>(QLatin1String(name));
    ASSERT_NE(view, nullptr) << name;
    // With this policy the view raises no context menu of its own, so the toolkit's entries cannot
    // be reached by a right click.
    EXPECT_EQ(view->contextMenuPolicy(), Qt::NoContextMenu) << name;
  }
  for (const char* name : {"lookInCombo", "fileNameEdit"}) {
    const auto* box = dialog.findChild<QWidget*>(QLatin1String(name));
    ASSERT_NE(box, nullptr) << name;
    EXPECT_EQ(box->layoutDirection(), Qt::LeftToRight) << name;
  }

  // The types by name, without their patterns (which read backwards among right-to-left words).
  EXPECT_TRUE(dialog.testOption(QFileDialog::HideNameFilterDetails));
  // The extension ".json" becomes the pattern "*.json", and the catch-all filter comes second, so
  // the field's own types are selected first.
  EXPECT_EQ(dialog.nameFilters(),
            (QStringList{QStringLiteral("the field's files (*.json)"), QStringLiteral("every file (*)")}));
  const auto* types = dialog.findChild<QComboBox*>(QLatin1String("fileTypeCombo"));
  ASSERT_NE(types, nullptr);
  // nameFilters keeps the full filter with its pattern, while the box shows the bare name, so both
  // have to be checked.
  EXPECT_EQ(types->itemText(0), QStringLiteral("the field's files"));
}

TEST(QtChooser, EachModeItsTitleAndButtonAndAFieldOfAnyTypeEveryFile) {
  const struct {
    QWebEnginePage::FileSelectionMode mode;
    const char* title;
    const char* accept;
  } cases[] = {
      {QWebEnginePage::FileSelectOpenMultiple, "open a file", "open"},
      {QWebEnginePage::FileSelectUploadFolder, "choose a folder", "choose"},
      {QWebEnginePage::FileSelectSave, "save a file", "save"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    QFileDialog dialog(nullptr, QString(), QDir::tempPath());
    // An empty list of accepted types gives the catch-all filter alone, without an entry for the
    // field's files that would match nothing.
    prepare_chooser(dialog, c.mode, {}, texts());
    EXPECT_EQ(dialog.windowTitle(), QLatin1String(c.title));
    EXPECT_EQ(dialog.labelText(QFileDialog::Accept), QLatin1String(c.accept));
    EXPECT_EQ(dialog.labelText(QFileDialog::Reject), QStringLiteral("cancel"));
    EXPECT_EQ(dialog.nameFilters(), QStringList{QStringLiteral("every file (*)")});
  }
}

}  // namespace
}  // namespace salvek::shell
