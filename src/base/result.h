#pragma once
// What a command answers: a JSON value or an error text.
//
// Objects built with `Json` write their members in ascending byte order of their keys.
// Typed reply records keep their declared order; they are written to text by their
// own writer and travel as `Value::raw`.

#include <expected>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

namespace tarvelo {

using Json = nlohmann::json;

class Value {
public:
    Value(Json value)
        : m_json(std::move(value))
    {
    }
    static Value raw(std::string json_text)
    {
        Value value { Json() };
        value.m_raw = std::move(json_text);
        value.m_is_raw = true;
        return value;
    }

    std::string dump() const& { return m_is_raw ? m_raw : m_json.dump(); }
    // The same text, a raw one moved out rather than copied (a large listing's is
    // megabytes).
    std::string dump() && { return m_is_raw ? std::move(m_raw) : m_json.dump(); }
    // The value as a JSON tree (raw texts are parsed; key order is then ascending).
    Json json() const { return m_is_raw ? Json::parse(m_raw) : m_json; }

private:
    Json m_json;
    std::string m_raw;
    bool m_is_raw { false };
};

using CommandResult = std::expected<Value, std::string>;

template<typename T>
using ErrorOr = std::expected<T, std::string>;

}

// Early return of an error: `auto x = TRY(read_something());`
#define TRY(expression)                                             \
    ({                                                              \
        auto _try_result = (expression);                            \
        if (!_try_result)                                           \
            return std::unexpected(std::move(_try_result.error())); \
        std::move(*_try_result);                                    \
    })
