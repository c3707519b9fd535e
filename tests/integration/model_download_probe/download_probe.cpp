// model_download_probe
//
// Downloads the model as the "download_whisper_model" command does, from TESSARYN_MODEL_URL
// into the models folder of XDG_DATA_HOME, and prints "ok" or the error's message.
#include "core/whisper_model/model_download.hpp"
#include "support/inline_app.hpp"

#include <iostream>

int main()
{
    tessaryn::headless::HeadlessApp app { tessaryn::test_support::EMPTY_INLINE_APP };
    auto downloaded = tessaryn::download_whisper_model(app);
    std::cout << (downloaded ? std::string("ok") : downloaded.error().message()) << std::endl;
    return downloaded ? 0 : 1;
}
