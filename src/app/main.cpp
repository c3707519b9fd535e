#include "app/embedded_assets.hpp"
#include "app/startup.hpp"

int main()
{
    tessaryn::app::run({ tessaryn::app::embedded_asset_files(), tessaryn::app::embedded_script_hashes(), {} });
}
