#pragma once
// The records of sign-in: the request of nas_login and its typed reply.

#include "command/record.h"

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

namespace tarvelo::signin {

struct LoginRequest {
    std::string address;
    std::string username;
    std::string password;
    std::optional<std::string> otp_code;
    std::optional<std::string> device_id;
    // The fingerprint of the certificate trusted for the device (pinned at an earlier
    // sign-in); another certificate stops the sign-in before anything is sent.
    std::optional<std::string> certificate_sha256;
};

// The reply of nas_login; written with all thirteen keys in this order, absent values as null.
struct LoginResponse {
    bool success { false };
    std::optional<std::string> error;
    std::optional<std::int64_t> error_code;
    std::optional<std::string> host;
    std::optional<std::uint16_t> port;
    std::optional<bool> use_https;
    std::optional<std::string> model;
    std::optional<std::string> dsm_version;
    std::optional<std::string> serial;
    std::optional<std::string> hostname;
    std::optional<bool> is_admin;
    std::optional<std::string> did;
    // The certificate the device presented (null over plain HTTP); also on a refusal
    // because it is not the trusted one, so that the user can choose to trust it.
    std::optional<std::string> certificate_sha256;
};

std::string write_login_response(LoginResponse const&);

}

namespace tarvelo::args {

template<>
struct RecordFields<signin::LoginRequest> {
    static constexpr std::string_view name = "LoginRequest";
    static constexpr auto fields = std::tuple {
        field("address", &signin::LoginRequest::address),
        field("username", &signin::LoginRequest::username),
        field("password", &signin::LoginRequest::password),
        field("otp_code", &signin::LoginRequest::otp_code),
        field("device_id", &signin::LoginRequest::device_id),
        field("certificate_sha256", &signin::LoginRequest::certificate_sha256),
    };
};

}
