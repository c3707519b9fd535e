// The probe on three buses (see CMakeLists.txt): PROBE_EXPECTS says what it should find.
#include "platform/linux/dbus/secret_service_probe.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace tessaryn {
namespace {

    bool secret_service_running()
    {
        return std::system("dbus-send --session --dest=org.freedesktop.DBus --type=method_call --print-reply "
                           "/org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets "
                           "| grep -q 'boolean true'")
            == 0;
    }

    TEST(SecretServiceProbe, FindsARunningOrActivatableProviderAndStartsNone)
    {
        char const* expects = std::getenv("PROBE_EXPECTS");
        ASSERT_NE(expects, nullptr) << "run through ctest";
        bool running_before = secret_service_running();
        EXPECT_EQ(platform::linux_impl::session_has_secret_service(), std::string(expects) != "none");
        EXPECT_EQ(secret_service_running(), running_before) << "asking the bus starts no service";
    }

}
}
