#include "window/answer_script.h"

namespace tarvelo {

namespace {

// True when a `\u` escape in `json` names a character other than U+0000 to U+001F.
// Every backslash of a JSON text starts an escape of two characters or more, so
// stepping over each pair never mistakes an escaped backslash for the start of one.
bool has_escape_of_a_printable_character(std::string_view json)
{
    for (auto at = json.find('\\'); at != std::string_view::npos; at = json.find('\\', at + 2)) {
        if (at + 1 >= json.size())
            return true;
        if (json[at + 1] != 'u')
            continue;
        auto const code = json.substr(at + 2, 4);
        if (code.size() < 4 || code[0] != '0' || code[1] != '0' || (code[2] != '0' && code[2] != '1'))
            return true;
    }
    return false;
}

}

bool answer_may_go_as_script(std::string_view json)
{
    return json.size() >= answer_script_minimum_bytes && json.find("\"__proto__\"") == std::string_view::npos
        && !has_escape_of_a_printable_character(json);
}

std::string answer_resolver_name(std::string_view token)
{
    return "__tarvelo_answers_" + std::string(token);
}

std::string answer_script(std::string_view resolver_name, std::uint64_t id, std::string_view json)
{
    auto const number = std::to_string(id);
    std::string script;
    script.reserve(resolver_name.size() + number.size() + json.size() + 8);
    script.append(resolver_name).append(".r([").append(number).append(",").append(json).append("])");
    return script;
}

}
