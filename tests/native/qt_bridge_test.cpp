// The injected bridge script and the pixel conversion of the Qt backend (offscreen platform).
#include <gtest/gtest.h>

#include "shell/qt/bridge.h"
#include "shell/qt/window.h"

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

// A window manager takes base + k * step native pixels, step being one logical pixel in native ones.
TEST(QtPixels, SizeStepBaseLetsTheStepsLandOnThePhysicalSize) {
  struct Case {
    int physical;
    double ratio;
    int base;
  };
  const Case cases[] = {
      {450, 1.5, 1},   // even: a base of 2 native pixels
      {84, 1.5, 1},    //
      {135, 1.5, 2},   // odd: a base of 3 native pixels
      {114, 1.5, 1},   //
      {3, 1.5, 2},     // the base itself
      {1, 1.5, 0},     // nothing fits below it
      {135, 1.75, 3},  // 2 and 4 native pixels are even, 5 is odd
      {450, 1.0, 0},   // steps of one pixel reach every size
      {449, 1.25, 0},  //
      {301, 2.0, 0},   // no base of whole logical pixels is odd at 2
  };
  for (const auto& c : cases) {
    EXPECT_EQ(size_step_base_px(c.physical, c.ratio), c.base) << c.physical << " at " << c.ratio;
  }
  for (double ratio : {1.0, 1.25, 1.5, 1.75, 2.0, 2.5}) {
    const int step = to_physical_px(1, ratio);
    for (int physical = 1; physical <= 900; ++physical) {
      const int base = size_step_base_px(physical, ratio);
      if (base == 0) continue;
      const int native = to_physical_px(base, ratio);
      EXPECT_LE(native, physical) << physical << " at " << ratio;
      EXPECT_EQ((physical - native) % step, 0) << physical << " at " << ratio;
    }
    // Wherever a base of whole logical pixels can match the size's remainder, one is found.
    if (step > 1) {
      for (int physical = 4 * step + 2; physical <= 900; ++physical) {
        bool reachable = false;
        for (int b = 1; b <= 2 * step; ++b) reachable |= (physical - to_physical_px(b, ratio)) % step == 0;
        EXPECT_EQ(size_step_base_px(physical, ratio) != 0, reachable) << physical << " at " << ratio;
      }
    }
  }
}

}  // namespace
}  // namespace salvek::shell
