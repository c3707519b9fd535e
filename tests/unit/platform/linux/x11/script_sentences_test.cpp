#include "platform/linux/x11/script_sentences.hpp"

#include <gtest/gtest.h>

namespace tessaryn::platform {
namespace {

    std::optional<std::string> activated(std::string_view source)
    {
        auto sentence = parse_script_sentence(source);
        if (!sentence || !std::holds_alternative<ActivateApplication>(*sentence))
            return std::nullopt;
        return std::get<ActivateApplication>(*sentence).name;
    }

    TEST(ScriptSentences, TheThreeSentencesAndNothingElse)
    {
        EXPECT_TRUE(std::holds_alternative<AskFrontmostApplication>(*parse_script_sentence(
            "tell application \"System Events\" to get name of first application process whose frontmost is true")));
        EXPECT_TRUE(std::holds_alternative<PasteKeystroke>(
            *parse_script_sentence("tell application \"System Events\" to keystroke \"v\" using command down")));
        for (auto source : { "", "tell application \"System Events\" to keystroke \"c\" using command down",
                 "do shell script \"rm -rf /\"", "tell application \"Finder\" to quit",
                 "tell application \"System Events\" to get name of first application process whose frontmost is "
                 "true\n" })
            EXPECT_FALSE(parse_script_sentence(source)) << source;
    }

    TEST(ScriptSentences, ActivatedNamesAreUnescaped)
    {
        EXPECT_EQ(activated("tell application \"gedit\" to activate"), "gedit");
        EXPECT_EQ(activated("tell application \"Say \\\"Hi\\\"\" to activate"), "Say \"Hi\"");
        EXPECT_EQ(activated("tell application \"back\\\\slash\" to activate"), "back\\slash");
        EXPECT_EQ(activated("tell application \"\\\\\\\"\" to activate"), "\\\"");
        EXPECT_EQ(activated("tell application \"\" to activate"), "");
        // A broken literal is no sentence: a bare quote would end the name early, a lone
        // backslash escapes nothing.
        EXPECT_EQ(activated("tell application \"a\" to activate\" to activate"), std::nullopt);
        EXPECT_EQ(activated("tell application \"a\\\" to activate"), std::nullopt);
        EXPECT_EQ(activated("tell application \"a\\n\" to activate"), std::nullopt);
        EXPECT_EQ(activated("tell application \" to activate"), std::nullopt);
    }

}
}
