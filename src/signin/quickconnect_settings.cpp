/*
 * Builds Settings from three environment variables, each falling back to its built-in default when
 * unset or empty; the portal domain is lowered so that is_quickconnect can compare it with lowered
 * typed text.
 */
#include "signin/quickconnect_settings.h"

#include "base/ascii.h"

#include <cctype>
#include <cstdlib>

namespace tarvelo::quickconnect {

static std::string setting(char const* name, char const* fallback)
{
    char const* value = std::getenv(name);
    if (value == nullptr || *value == '\0')
        return fallback;
    return value;
}

Settings Settings::from_environment()
{
    Settings settings;
    settings.directory_host = setting("TARVELO_QC_DIRECTORY_HOST", "global.quickconnect.to");
    settings.control_host = setting("TARVELO_QC_CONTROL_HOST", "usc.quickconnect.to");
    settings.portal_domain = ascii::lower(setting("TARVELO_QC_PORTAL_DOMAIN", "quickconnect.to"));
    return settings;
}

}
