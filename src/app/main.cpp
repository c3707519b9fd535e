#include "app/context.hpp"
#include "app/embedded_assets.hpp"
#include "app/startup.hpp"
#include "app/toggle_command.hpp"

#include <cstring>

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], tessaryn::app::TOGGLE_OPTION) == 0)
        return tessaryn::app::request_toggle(tessaryn::app::IDENTIFIER);
    tessaryn::app::run({ tessaryn::app::embedded_asset_files(), tessaryn::app::embedded_script_hashes(), {} });
}
