// The question put to the user when a page asks for the device position: a small dialog over the
// page's window. Allow grants this one request; deny, Escape or closing the dialog refuses it.
#pragma once

#include <functional>

#include "shell/position_permission.h"

class QMessageBox;
class QWidget;

namespace salvek::shell {

// Shows the dialog without blocking and calls `answer` exactly once: true for allow, false otherwise
// (also when the dialog goes away unanswered). Returns the dialog, which deletes itself once answered.
QMessageBox* ask_for_position(QWidget* parent, const PositionPrompt& prompt, std::function<void(bool)> answer);

}  // namespace salvek::shell
