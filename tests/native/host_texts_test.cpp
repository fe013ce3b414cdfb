// The host's user-visible texts stand in one module: no other host source writes Arabic text.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "shell/linux/descriptor.h"

namespace salvek {
namespace {

namespace fs = std::filesystem;

// Arabic letters are the two-byte UTF-8 sequences that start with 0xD8 to 0xDB.
bool has_arabic(const std::string& text) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead >= 0xD8 && lead <= 0xDB && (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) return true;
  }
  return false;
}

TEST(HostTexts, OnlyTheTextsModuleWritesThem) {
  EXPECT_TRUE(has_arabic("ولسك"));
  EXPECT_FALSE(has_arabic("Salvek — é ü"));
  const fs::path root(SALVEK_SOURCE_DIR);
  std::vector<std::string> found;
  for (const char* top : {"src", "config"}) {
    for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
      const auto ext = entry.path().extension();
      if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      const auto rel = fs::relative(entry.path(), root).string();
      if (rel == "src/commands/host_texts.h") continue;
      if (has_arabic(shell::read_whole_file(entry.path()).value_or(""))) found.push_back(rel);
    }
  }
  EXPECT_EQ(found, std::vector<std::string>{});
}

}  // namespace
}  // namespace salvek
