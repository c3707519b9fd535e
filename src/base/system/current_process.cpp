#include "base/system/current_process.hpp"

#include "base/system/os_error.hpp"

#include <fmt/format.h>

#include <cerrno>
#include <fstream>
#include <iterator>

namespace tessaryn {

Result<ProcessImage> capture_current_process()
{
    std::error_code error;
    auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return fail(fmt::format("cannot find this program's executable: {}", describe_os_error(error.value())));

    std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
    if (!cmdline)
        return fail(fmt::format("cannot read this program's arguments: {}", describe_os_error(errno)));
    std::string text((std::istreambuf_iterator<char>(cmdline)), std::istreambuf_iterator<char>());

    ProcessImage image { .executable = std::move(executable) };
    size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('\0', start);
        if (end == std::string::npos)
            end = text.size();
        image.arguments.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (image.arguments.empty())
        image.arguments.push_back(image.executable.string());
    return image;
}

}
