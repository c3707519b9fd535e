#include "core/ai_processor/modes.hpp"

#include <gtest/gtest.h>

#include <set>

namespace tessaryn {
namespace {

    TEST(Modes, TableHasTheTwelveIdsAndLabelsInOrder)
    {
        std::vector<std::pair<std::string_view, std::string_view>> expected {
            { "raw", "Raw Transcript" },
            { "clean-text", "Clean Text" },
            { "eloquence", "Eloquence" },
            { "kdp-description", "Book Description" },
            { "tweet-thread", "Tweet Thread" },
            { "prompt-builder", "Prompt Builder" },
            { "tech-support", "Tech Support" },
            { "social-post", "Social Post" },
            { "email-draft", "Email Draft" },
            { "marketing-copy", "Marketing Copy" },
            { "founder-mode", "Founder Mode" },
            { "poetry-bars", "Poetry / Bars" },
        };
        ASSERT_EQ(MODES.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(MODES[i].id, expected[i].first);
            EXPECT_EQ(MODES[i].label, expected[i].second);
        }
    }

    TEST(Modes, OnlyRawHasNoPromptAndEveryPromptFitsTheSizeAndBansEmDashes)
    {
        EXPECT_TRUE(MODES[0].system_prompt.empty());
        for (size_t i = 1; i < MODES.size(); ++i) {
            auto prompt = MODES[i].system_prompt;
            SCOPED_TRACE(std::string(MODES[i].id));
            EXPECT_GE(prompt.size(), 243u);
            EXPECT_LE(prompt.size(), 2061u);
            EXPECT_NE(prompt.find("em-dash"), std::string_view::npos);
            // The prompts must not model the habit they forbid.
            EXPECT_EQ(prompt.find("\u2014"), std::string_view::npos);
            EXPECT_EQ(prompt.find("\u2013"), std::string_view::npos);
        }
    }

    TEST(Modes, LongPromptsCarryTheStrictFunctionFrameAndShortOnesEndWithReturnOnly)
    {
        std::set<std::string_view> long_modes { "clean-text", "eloquence", "kdp-description", "tweet-thread",
            "prompt-builder", "tech-support", "poetry-bars" };
        std::set<std::string_view> no_conversation { "clean-text", "eloquence", "kdp-description", "prompt-builder",
            "tech-support" };
        for (size_t i = 1; i < MODES.size(); ++i) {
            auto id = MODES[i].id;
            auto prompt = MODES[i].system_prompt;
            SCOPED_TRACE(std::string(id));
            auto last_paragraph = prompt.substr(prompt.rfind("\n\n") + 2);
            if (!long_modes.contains(id)) {
                EXPECT_TRUE(last_paragraph.starts_with("Return ONLY")) << last_paragraph;
                continue;
            }
            EXPECT_TRUE(prompt.starts_with("You are a strict "));
            EXPECT_NE(prompt.substr(0, prompt.find('\n')).find(" function. Your ONLY job is "), std::string_view::npos);
            EXPECT_NE(prompt.find("clarification"), std::string_view::npos);
            EXPECT_NE(prompt.find("meta-message"), std::string_view::npos) << "or META-MESSAGE RULES";
            EXPECT_NE(prompt.find("The user will only ever see your result"), std::string_view::npos);
            EXPECT_TRUE(last_paragraph.starts_with("Output ONLY")) << last_paragraph;
            if (no_conversation.contains(id)) {
                EXPECT_NE(prompt.find("Do not analyse, interpret or comment"), std::string_view::npos);
                EXPECT_NE(prompt.find("Do not ask questions and do not converse"), std::string_view::npos);
                EXPECT_NE(prompt.find("fragmented, unclear or incomplete"), std::string_view::npos);
                EXPECT_NE(prompt.find("Never ask the user to re-record"), std::string_view::npos);
            } else {
                EXPECT_NE(prompt.find("ABSOLUTE TOPIC RULES"), std::string_view::npos);
                EXPECT_NE(prompt.find("META-MESSAGE RULES"), std::string_view::npos);
                EXPECT_NE(prompt.find("FORMAT RULES"), std::string_view::npos);
            }
        }
    }

    TEST(Modes, PromptsCarryTheirNumbersAndHeadings)
    {
        struct Case {
            std::string_view id;
            std::vector<std::string_view> phrases;
        };
        std::vector<Case> cases {
            { "clean-text", { "um, uh, like, you know, basically, sort of, kind of", "Preserve ALL ideas" } },
            { "eloquence", { "NOT longer, NOT flowery, NOT purple prose", "great direct-response copywriters" } },
            { "kdp-description",
                { "Amazon KDP, IngramSpark", "less than a sentence", "1-2 sentences", "3-5 short",
                    "revolutionary, ultimate, game-changing, transformative, unleash, elevate, delve", "'Hook:'" } },
            { "tweet-thread",
                { "LITERAL subject", "3 to 5 tweets", "3 to 8 tweets", "'1/', '2/', '3/'", "Under 280 characters",
                    "'I'm ready', 'Send me the transcript', 'I'll wait for' or 'Please provide'" } },
            { "prompt-builder", { "'You are a...'", "'Here is your prompt'" } },
            { "tech-support", { "numbered list", "'please don't hesitate to reach out', 'feel free to'", "'kindly'" } },
            { "social-post", { "Instagram or X", "Under 220 characters" } },
            { "email-draft", { "Subject: <clear, specific, under 60 chars>", "subject line and body" } },
            { "marketing-copy", { "Benefit-led, not feature-led", "call to action" } },
            { "founder-mode",
                { "**Decisions made:**", "**Next steps:**", "**Open questions:**", "**Risks or concerns:**",
                    "Omit empty sections" } },
            { "poetry-bars",
                { "THAT EXACT TOPIC", "4 to 8 lines", "AABB or ABAB", "poem 4-12 lines",
                    "fire, flames, real, the haters, on top, on the grind", "'Here are your bars'" } },
        };
        for (auto const& [id, phrases] : cases) {
            auto mode = find_mode(id);
            ASSERT_TRUE(mode) << id;
            for (auto phrase : phrases)
                EXPECT_NE(mode->system_prompt.find(phrase), std::string_view::npos) << id << ": " << phrase;
        }
    }

    TEST(Modes, FindModeIsExactAndModeLabelCopiesTheLabel)
    {
        EXPECT_EQ(find_mode("email-draft")->label, "Email Draft");
        EXPECT_FALSE(find_mode("Clean-Text"));
        EXPECT_FALSE(find_mode("clean-text "));
        EXPECT_FALSE(find_mode(""));
        EXPECT_EQ(mode_label(find_mode("poetry-bars")), "Poetry / Bars");
        EXPECT_EQ(mode_label(std::nullopt), std::nullopt);
    }

}
}
