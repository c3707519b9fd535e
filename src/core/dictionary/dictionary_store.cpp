#include "core/dictionary/dictionary.hpp"
#include "core/settings/settings_store.hpp"

namespace tessaryn {

DictionaryView dictionary_view()
{
    return dictionary_view_of(load_settings_without_secrets());
}

Result<void> write_custom_dictionary(platform::CredentialStore& secrets, std::vector<DictEntry> entries)
{
    return update_settings(secrets, "Failed to write custom_dictionary to config",
        [&](Config& config) { config.custom_dictionary = std::move(entries); });
}

}
