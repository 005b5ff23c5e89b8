// What the program's open and save dialogs must ask for: owned by the main window, two identical
// "All Files" entries with the first selected, an emptied name buffer of 260, no folder, title
// or flags of their own, and "out" as the default extension.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/testing.h"

inline void expectAllFilesDialogRequest(const platform_testing::FileDialogRecord& asked, HWND owner,
                                        bool save) {
  EXPECT_EQ(asked.owner, owner);
  EXPECT_EQ(asked.save, save);
  const std::pair<std::string, std::string> all{"All Files (*.*)", "*.*"};
  EXPECT_EQ(asked.filters, (std::vector<std::pair<std::string, std::string>>{all, all}));
  EXPECT_EQ(asked.filterIndex, 1u);
  EXPECT_EQ(asked.flags, 0u);
  EXPECT_TRUE(asked.hasDefaultExtension);
  EXPECT_EQ(asked.defaultExtension, "out");
  EXPECT_EQ(asked.initialName, "");
  EXPECT_EQ(asked.bufferSize, 260u);
  EXPECT_FALSE(asked.hasInitialDir);
  EXPECT_FALSE(asked.hasTitle);
}
