#include "shell/qt/position.h"

#include <memory>

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>

namespace salvek::shell {

QMessageBox* ask_for_position(QWidget* parent, const PositionPrompt& prompt, std::function<void(bool)> answer) {
  auto* box = new QMessageBox(parent);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setLayoutDirection(Qt::RightToLeft);
  box->setIcon(QMessageBox::Question);
  box->setWindowTitle(QString::fromStdString(prompt.title));
  box->setText(QString::fromStdString(prompt.question));
  box->setWindowModality(Qt::WindowModal);
  QPushButton* allow = box->addButton(QString::fromStdString(prompt.allow), QMessageBox::AcceptRole);
  QPushButton* deny = box->addButton(QString::fromStdString(prompt.deny), QMessageBox::RejectRole);
  // Refusing is the default: Enter or Escape on an unread question never grants anything.
  box->setDefaultButton(deny);
  box->setEscapeButton(deny);
  allow->setObjectName(QStringLiteral("allow"));
  deny->setObjectName(QStringLiteral("deny"));

  // Shared by both ends, so the answer is given once whichever comes first.
  auto pending = std::make_shared<std::function<void(bool)>>(std::move(answer));
  auto give = [pending](bool allowed) {
    if (!*pending) return;
    auto call = std::move(*pending);
    *pending = nullptr;
    call(allowed);
  };
  QObject::connect(box, &QMessageBox::buttonClicked, box,
                   [give, allow](QAbstractButton* clicked) { give(clicked == allow); });
  QObject::connect(box, &QObject::destroyed, [give] { give(false); });
  box->open();
  return box;
}

}  // namespace salvek::shell
