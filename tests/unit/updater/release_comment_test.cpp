#include "updater/release_comment.hpp"

#include <gtest/gtest.h>

using namespace tessaryn::updater;

TEST(ReleaseComment, NamesExactlyTheOfferedVersionAndThisPlatform)
{
    struct Case {
        char const* comment;
        char const* offered;
        bool names_it;
    };
    Case const cases[] = {
        { "tessaryn 0.6.0 linux-x86_64 tessaryn-0.6.0-linux-x86_64", "0.6.0", true },
        { "tessaryn 0.6.0 linux-x86_64", "0.6.0", true },
        { "tessaryn v0.6.0 linux-x86_64 tessaryn-0.6.0-linux-x86_64", "0.6.0", true },
        { "tessaryn 0.6.0-rc.1 linux-x86_64 tessaryn-0.6.0-rc.1-linux-x86_64", "0.6.0-rc.1", true },
        // A genuine older package replayed under a newer version.
        { "tessaryn 0.5.0 linux-x86_64 tessaryn-0.5.0-linux-x86_64", "9.0.0", false },
        { "tessaryn 0.6.0-rc.1 linux-x86_64 tessaryn-0.6.0-rc.1-linux-x86_64", "0.6.0", false },
        { "tessaryn 0.6.0+build.7 linux-x86_64 x", "0.6.0", false },
        { "tessaryn 0.6.0 linux-x86_64 x", "0.6.0+build.7", false },
        { "tessaryn 0.6.0 darwin-aarch64 tessaryn-0.6.0-darwin-aarch64", "0.6.0", false },
        { "tessaryn 0.6.0 linux-x86_64x", "0.6.0", false },
        { "tessaryn 0.6.00 linux-x86_64", "0.6.0", false },
        { "other 0.6.0 linux-x86_64", "0.6.0", false },
        { "tessaryn test package", "0.6.0", false },
        { "tessaryn 0.6.0", "0.6.0", false },
        { "", "0.6.0", false },
    };
    for (auto const& c : cases) {
        auto offered = parse_version(c.offered);
        ASSERT_TRUE(offered) << c.offered;
        EXPECT_EQ(comment_names_release(c.comment, *offered, "linux-x86_64"), c.names_it)
            << c.comment << " offered as " << c.offered;
    }
}
