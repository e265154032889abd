// Console texts: the Chinese texts survive the Big5 code page the console shows them in, the
// progress lines have their three forms, and the language follows the user's language.
#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

#include "fwsend/messages.hpp"
#include "fwsend/update_flow.hpp"

namespace {

// The text in Big5; false when a character has no Big5 form.
bool to_big5(const std::string& utf8, std::string& out) {
    iconv_t cd = iconv_open("BIG5", "UTF-8");
    if (cd == (iconv_t)-1) return false;
    std::string in = utf8;
    out.assign(in.size() * 2 + 8, '\0');
    char* src = &in[0];
    char* dst = &out[0];
    size_t src_left = in.size();
    size_t dst_left = out.size();
    const size_t r = iconv(cd, &src, &src_left, &dst, &dst_left);
    iconv_close(cd);
    if (r == (size_t)-1 || src_left != 0) return false;
    out.resize(out.size() - dst_left);
    return true;
}

TEST(FwsendMessages, EveryChineseTextHasABig5Form) {
    for (int i = 0; i < fwsend::kMsgCount; ++i) {
        const std::string text = fwsend::message_text(i, fwsend::kChinese);
        std::string big5;
        ASSERT_TRUE(to_big5(text, big5)) << "message " << i;
        EXPECT_FALSE(text.empty()) << "message " << i;
    }
    std::string big5;
    EXPECT_TRUE(to_big5(fwsend::progress_text(fwsend::kChinese), big5));
    EXPECT_EQ(big5, "\xB6\xB4\xC5\xE9\xA7\xF3\xB7" "s" "\xA4\xA4");  // 韌體更新中
}

TEST(FwsendMessages, ProgressLineFormFollowsThePollCount) {
    struct Case {
        int k;
        int percent;
        const char* english;
    };
    const Case cases[] = {
        {1, 5, "\rBurning firmware... (5%)      "},
        {2, 10, "\rBurning firmware...... (10%)   "},
        {3, 15, "\rBurning firmware......... (15%)"},
        {4, 20, "\rBurning firmware...... (20%)   "},
        {5, 25, "\rBurning firmware... (25%)      "},
        {6, 30, "\rBurning firmware...... (30%)   "},
        {9, 45, "\rBurning firmware......... (45%)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fwsend::progress_line(c.k, c.percent, fwsend::kEnglish), c.english) << c.k;
    EXPECT_EQ(fwsend::progress_line(3, 99, fwsend::kChinese), "\r韌體更新中......... (99%)");
}

TEST(FwsendMessages, ChineseOnlyForChineseTaiwan) {
    EXPECT_EQ(fwsend::language_for(0x0404), fwsend::kChinese);
    for (uint16_t id : {0x0409, 0x0804, 0x0C04, 0x0000})
        EXPECT_EQ(fwsend::language_for(id), fwsend::kEnglish) << id;
}

}  // namespace
