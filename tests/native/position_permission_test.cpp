// Which page requests for the device position reach the user at all.
#include <gtest/gtest.h>

#include "frame/position.h"
#include "shell/position_permission.h"

namespace salvek::shell {
namespace {

TEST(PositionPermission, OnlyTheNamedWindowsOnTheirOwnOriginAsk) {
  const PositionPermission permission = frame::position_permission();
  struct Case {
    const char* label;
    bool own_origin;
    PositionRequest expected;
  };
  const Case cases[] = {
      {"main", true, PositionRequest::AskUser},
      {"main", false, PositionRequest::Refuse},  // a foreign frame or page in the main window
      {"ring", true, PositionRequest::Refuse},
      {"checkpoint", true, PositionRequest::Refuse},
      {"Main", true, PositionRequest::Refuse},
      {"", true, PositionRequest::Refuse},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(position_request(permission, c.label, c.own_origin), c.expected) << c.label << " " << c.own_origin;
  }
  EXPECT_EQ(position_request(PositionPermission{}, "main", true), PositionRequest::Refuse)
      << "without a configuration no page may ask";
  EXPECT_FALSE(permission.prompt.question.empty());
  EXPECT_NE(permission.prompt.allow, permission.prompt.deny);
}

}  // namespace
}  // namespace salvek::shell
