// The file chooser of a page's file field: the toolkit's own dialog, in the pages' words wherever it
// shows words of its own (its translations may be missing), names only, paths left to right.
#pragma once

#include <QString>
#include <QStringList>
#include <QWebEnginePage>

#include "shell/chooser.h"

class QFileDialog;

namespace salvek::shell {

// The name filters of a file field's accepted types (".json", "application/json", "image/*") under
// the names given; empty: any file.
QStringList chooser_filters(const QStringList& accepted, const QString& accepted_name, const QString& all_name);

// The folder a chooser opens in: `wanted` (the download folder), else its nearest existing parent,
// never the program's working folder.
QString existing_folder(const QString& wanted);

// Sets a dialog (made in its folder, so that its history holds no other) up for the mode and the
// field's accepted types, with the texts.
void prepare_chooser(QFileDialog& dialog, QWebEnginePage::FileSelectionMode mode, const QStringList& accepted,
                     const ChooserTexts& texts);

}  // namespace salvek::shell
