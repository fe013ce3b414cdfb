// The question put to the user when a page asks for the device position (offscreen platform).
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include "shell/qt/position.h"

namespace salvek::shell {
namespace {

// Opens the position question once for each way of leaving it and checks how often, and with what,
// the callback was answered. Every case acts on a fresh box whose answers land in a local Answers
// object; key presses are delivered synchronously through sendEvent.
void press(QWidget* target, int key) {
  QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(target, &event);
}

const PositionPrompt kPrompt{"title", "question", "allow it", "refuse it"};

struct Answers {
  int calls = 0;
  bool last = false;
  // The callback captures this, so the Answers object has to outlive the box that holds the
  // callback.
  std::function<void(bool)> sink() {
    return [this](bool allowed) {
      ++calls;
      last = allowed;
    };
  }
};

TEST(QtPositionPrompt, EachWayOutAnswersOnceAndOnlyAllowGrants) {
  struct Case {
    const char* name;
    std::function<void(QMessageBox*)> act;
    bool granted;
  };
  const Case cases[] = {
      {"allow", [](QMessageBox* box) { box->findChild<QPushButton*>("allow")->click(); }, true},
      {"deny", [](QMessageBox* box) { box->findChild<QPushButton*>("deny")->click(); }, false},
      {"escape", [](QMessageBox* box) { press(box, Qt::Key_Escape); }, false},
      {"enter on the default button", [](QMessageBox* box) { press(box, Qt::Key_Return); }, false},
      {"closed", [](QMessageBox* box) { box->close(); }, false},
      {"deleted unanswered", [](QMessageBox* box) { delete box; }, false},
  };
  for (const auto& c : cases) {
    QWidget parent;
    Answers answers;
    // The QPointer becomes null when the box is deleted, which keeps the later check valid for the
    // cases that destroy it.
    QPointer<QMessageBox> box = ask_for_position(&parent, kPrompt, answers.sink());
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->isVisible()) << c.name;
    EXPECT_EQ(box->text(), QStringLiteral("question"));
    EXPECT_EQ(box->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(answers.calls, 0) << c.name << ": nothing is answered before the user acts";
    c.act(box);
    QApplication::processEvents();
    if (box) delete box;  // the dialog deletes itself when closed; this covers the rest
    // Counted after the box is gone, so a second answer from its destruction would show as 2. The
    // count also matters because last starts as false and would look like a refusal even if
    // nothing had answered.
    EXPECT_EQ(answers.calls, 1) << c.name;
    EXPECT_EQ(answers.last, c.granted) << c.name;
  }
}

}  // namespace
}  // namespace salvek::shell
