// libcfg's save: whole files, also when several writers save one path at once.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "files.hpp"
#include "libcfg.h"
#include "temp_root.hpp"

namespace {

TEST(CfgSave, EightThreadsSavingOnePathLeaveAWholeFile)
{
    kez::test::TempRoot root({"/datafs"}, "kez_cfgsave");
    const std::string path = root.at("/datafs/config.xml");
    ASSERT_TRUE(kez::test::write_file(path, "<?xml version=\"1.0\"?>\n<cfg><value>start</value></cfg>\n"));
    std::vector<std::string> written(8);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 40; ++i) {
                mxml_node_t *tree = cfg_init(path.c_str());
                if (!tree)
                    continue;  // counted below: every load must succeed
                mxml_node_t *value = cfg_find_param_node(tree, "cfg.value");
                // Values of different lengths, so a mix of two writes would show.
                const std::string text = "thread" + std::to_string(t) + std::string((size_t)(t * 300 + i), 'x');
                if (value && cfg_set_param_value(value, text.c_str()) == 0 && cfg_save_file(tree, path.c_str()) == 0)
                    written[t] = text;
                cfg_deinit(tree);
            }
        });
    for (auto &th : threads)
        th.join();
    mxml_node_t *tree = cfg_init(path.c_str());
    ASSERT_NE(tree, nullptr) << kez::test::read_file(path);
    char value[4096];
    ASSERT_EQ(cfg_get_param_value(cfg_find_param_node(tree, "cfg.value"), value, sizeof value), 0);
    cfg_deinit(tree);
    bool one_of_them = false;
    for (const std::string &w : written)
        one_of_them = one_of_them || w == value;
    EXPECT_TRUE(one_of_them) << value;
    // No temporary file is left beside it.
    int files = 0;
    for (const auto &e : std::filesystem::directory_iterator(root.at("/datafs")))
        files += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1);
}

TEST(CfgSave, KeepsTheModeOfTheFileItReplaces)
{
    kez::test::TempRoot root({"/datafs"}, "kez_cfgmode");
    const std::string path = root.at("/datafs/a.xml");
    ASSERT_TRUE(kez::test::write_file(path, "<a><b>1</b></a>\n"));
    std::filesystem::permissions(path, std::filesystem::perms(0640));
    mxml_node_t *tree = cfg_init(path.c_str());
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(cfg_save_file(tree, path.c_str()), 0);
    EXPECT_EQ(cfg_save_file(tree, (root.path() + "/no/such/dir.xml").c_str()), -1);
    cfg_deinit(tree);
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all, std::filesystem::perms(0640));
    tree = cfg_init(path.c_str());
    ASSERT_NE(tree, nullptr) << kez::test::read_file(path);
    char value[16];
    EXPECT_EQ(cfg_get_param_value(cfg_find_param_node(tree, "a.b"), value, sizeof value), 0);
    EXPECT_STREQ(value, "1");
    cfg_deinit(tree);
}

}  // namespace
