/*
 * Loads the plug-in and checks the version and description in its record.
 */
#include <gtest/gtest.h>

#include "player_host.h"

TEST(Lifecycle, ExportHandsOverTheRecord) {
    LoadedPlugin plugin;
    ASSERT_TRUE(plugin.Loaded());
    EXPECT_EQ(plugin.record->version, 16);
    EXPECT_STREQ(plugin.record->description, "Winamp Quindle Module v1.2");
}
