#include "platform/linux/dbus/secret_service_probe.hpp"

#include "platform/linux/dbus/bus_names.hpp"

namespace tessaryn::platform::linux_impl {

namespace {

    constexpr char const* SECRET_SERVICE_NAME = "org.freedesktop.secrets";
    // A bus that does not answer in this time has no usable provider either.
    constexpr int CALL_TIMEOUT_MS = 5000;

}

bool session_has_secret_service()
{
    return session_name_has_owner(SECRET_SERVICE_NAME, CALL_TIMEOUT_MS).value_or(false)
        || session_name_is_activatable(SECRET_SERVICE_NAME, CALL_TIMEOUT_MS);
}

}
