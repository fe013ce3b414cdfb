// The single-instance lock: the first claim owns the session, and only a folder it made itself is
// narrowed to the user (the shared temporary folder stands in when there is no runtime folder).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "shell/qt_single_instance.h"

namespace {

using salvek::shell::SingleInstance;

constexpr auto kUserOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr auto kShared =
    kUserOnly | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;

TEST(SingleInstance, RuntimeFolderPermissions) {
  struct Case {
    const char* name;
    bool exists_before;
    QFileDevice::Permissions expected;
  };
  const std::vector<Case> cases = {
      {"shared", true, kShared},    // an existing folder keeps its permissions
      {"fresh", false, kUserOnly},  // a folder made for the lock is the user's alone
  };
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  for (const auto& c : cases) {
    const QString dir = root.filePath(c.name);
    if (c.exists_before) {
      ASSERT_TRUE(QDir().mkpath(dir));
      ASSERT_TRUE(QFile::setPermissions(dir, kShared));
    }
    SingleInstance instance(dir, QStringLiteral("test.instance"));
    EXPECT_EQ(instance.claim({"salvek"}, "/", nullptr), SingleInstance::Role::Primary) << c.name;
    const auto mask = kShared | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    EXPECT_EQ(QFile::permissions(dir) & mask, c.expected) << c.name;
  }
}

}  // namespace
