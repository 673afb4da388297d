#pragma once
// The writer of typed reply records: an object whose keys come out in the order they
// are written (unlike every other object the commands answer, whose keys come out
// sorted). A family writes its reply record with it and answers `Value::raw(text)`.

#include "base/result.h"

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace tarvelo {

class ObjectWriter {
public:
    ObjectWriter() { m_text += '{'; }

    template<typename T>
    ObjectWriter& member(std::string_view key, T const& value)
    {
        if (m_text.size() > 1)
            m_text += ',';
        append_text(key);
        m_text += ':';
        append(value);
        return *this;
    }

    ObjectWriter& raw_member(std::string_view key, std::string_view json)
    {
        if (m_text.size() > 1)
            m_text += ',';
        append_text(key);
        m_text += ':';
        m_text += json;
        return *this;
    }

    std::string finish()
    {
        m_text += '}';
        return std::move(m_text);
    }

private:
    void append_text(std::string_view text)
    {
        // Invalid UTF-8 from a device is replaced rather than failing the reply.
        m_text += Json(std::string(text)).dump(-1, ' ', false, Json::error_handler_t::replace);
    }

    void append(std::string const& text) { append_text(text); }
    void append(bool flag) { m_text += flag ? "true" : "false"; }
    template<typename Integer>
        requires std::is_integral_v<Integer>
    void append(Integer number)
    {
        m_text += std::to_string(number);
    }
    template<typename T>
    void append(std::optional<T> const& value)
    {
        if (value)
            append(*value);
        else
            m_text += "null";
    }
    void append(std::vector<std::string> const& texts)
    {
        m_text += '[';
        for (std::size_t i = 0; i < texts.size(); ++i) {
            if (i > 0)
                m_text += ',';
            append_text(texts[i]);
        }
        m_text += ']';
    }

    std::string m_text;
};

inline std::string write_u128(unsigned __int128 number)
{
    if (number == 0)
        return "0";
    std::string digits;
    while (number > 0) {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(number % 10)));
        number /= 10;
    }
    return digits;
}

}
