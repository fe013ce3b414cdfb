// The injected bridge script and the pixel conversion of the Qt backend (offscreen platform).
#include <gtest/gtest.h>

#include "shell/qt_bridge.h"
#include "shell/qt_window.h"

namespace salvek::shell {
namespace {

TEST(QtBridgeScript, CarriesTheChannelLibraryAndTheLabelAsJson) {
  const QString plain = bridge_script_source("ring", true);
  ASSERT_FALSE(plain.isEmpty()) << "both scripts are compiled in";
  EXPECT_TRUE(plain.contains(QStringLiteral("var QWebChannel")));
  EXPECT_TRUE(plain.contains(QStringLiteral("var label = \"ring\";")));
  EXPECT_LT(plain.indexOf(QStringLiteral("var QWebChannel")), plain.indexOf(QStringLiteral("__SALVEK_BRIDGE__")))
      << "the channel library comes first";
  for (const char* placeholder : {"__SALVEK_LABEL__", "__SALVEK_ORIGIN__", "__SALVEK_STORAGE_WRITABLE__"}) {
    EXPECT_FALSE(plain.contains(QLatin1String(placeholder))) << placeholder;
  }
  EXPECT_TRUE(plain.contains(QStringLiteral("var storageWritable = true;")));

  // A label is data, never script text.
  const QString odd = bridge_script_source("a\";alert(1)//\n</script>", true);
  EXPECT_TRUE(odd.contains(QStringLiteral("var label = \"a\\\";alert(1)//\\n</script>\";")));
}

TEST(QtPixels, PhysicalAndLogicalMeetByTheRatio) {
  struct Case {
    double logical, ratio;
    int physical;
  };
  const Case cases[] = {{300, 1, 300}, {300, 1.5, 450}, {56, 1.5, 84}, {190, 1.25, 238}, {-10, 2, -20}};
  for (const auto& c : cases) {
    EXPECT_EQ(to_physical_px(c.logical, c.ratio), c.physical) << c.logical << "x" << c.ratio;
    EXPECT_NEAR(to_logical_px(c.physical, c.ratio), c.logical, 0.5 / c.ratio + 1e-9);
  }
  EXPECT_EQ(to_logical_px(100, 0), 100) << "a ratio of 0 (no screen) leaves the value";
}

}  // namespace
}  // namespace salvek::shell
