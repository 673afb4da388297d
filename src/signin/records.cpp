/*
 * Writes the nas_login reply through ObjectWriter, one member call per LoginResponse field with
 * the JSON key named here, such as use_https and hostname; a field added to LoginResponse is
 * written only once a member call for it is added.
 */
#include "signin/records.h"

#include "command/object_writer.h"

namespace tarvelo::signin {

std::string write_login_response(LoginResponse const& response)
{
    return ObjectWriter()
        .member("success", response.success)
        .member("error", response.error)
        .member("error_code", response.error_code)
        .member("host", response.host)
        .member("port", response.port)
        .member("use_https", response.use_https)
        .member("model", response.model)
        .member("dsm_version", response.dsm_version)
        .member("serial", response.serial)
        .member("hostname", response.hostname)
        .member("is_admin", response.is_admin)
        .member("did", response.did)
        .member("certificate_sha256", response.certificate_sha256)
        .finish();
}

}
