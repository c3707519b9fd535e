#include "core/whisper_model/model_files.hpp"
#include "core/whisper_model/model_paths.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace tessaryn {
namespace {

    // Sets or unsets an environment variable for the lifetime of the object.
    class ScopedEnv {
    public:
        ScopedEnv(char const* name, char const* value)
            : m_name(name)
        {
            if (char const* old = std::getenv(name))
                m_saved = old;
            if (value)
                setenv(name, value, 1);
            else
                unsetenv(name);
        }
        ~ScopedEnv()
        {
            if (m_saved)
                setenv(m_name, m_saved->c_str(), 1);
            else
                unsetenv(m_name);
        }

    private:
        char const* m_name;
        std::optional<std::string> m_saved;
    };

    TEST(ModelPaths, FollowTheDataFolderRules)
    {
        struct Case {
            char const* xdg_data_home;
            char const* home;
            std::string expected_dir;
        };
        Case const cases[] {
            { "/data/xdg", "/home/u", "/data/xdg/Tessaryn/models" },
            { nullptr, "/home/u", "/home/u/.local/share/Tessaryn/models" },
            { "", "/home/u", "/home/u/.local/share/Tessaryn/models" },
            // A relative XDG_DATA_HOME is not a valid base folder.
            { "relative/data", "/home/u", "/home/u/.local/share/Tessaryn/models" },
        };
        for (auto const& [xdg, home, expected] : cases) {
            ScopedEnv xdg_env("XDG_DATA_HOME", xdg);
            ScopedEnv home_env("HOME", home);
            ASSERT_EQ(models_dir(), std::filesystem::path(expected));
            EXPECT_EQ(model_path(), std::filesystem::path(expected) / "ggml-base.en.bin");
        }
        EXPECT_EQ(partial_model_path("/m"), std::filesystem::path("/m/ggml-base.en.bin.partial"));
    }

    TEST(ModelPaths, FallBackToTheAccountRecordWithoutHome)
    {
        ScopedEnv xdg_env("XDG_DATA_HOME", nullptr);
        ScopedEnv home_env("HOME", nullptr);
        auto folder = models_dir();
        ASSERT_TRUE(folder);
        EXPECT_TRUE(folder->is_absolute());
        EXPECT_EQ(folder->filename(), "models");
    }

}
}
