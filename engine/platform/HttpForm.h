#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Engine {

// The fields of an "application/x-www-form-urlencoded" body, in the order they were added.
class HttpForm {
public:
    using Field = std::pair<std::string, std::string>;
    static constexpr const char* ContentType = "application/x-www-form-urlencoded";

    HttpForm() = default;

    void AddField(std::string name, std::string value);
    const std::vector<Field>& Fields() const { return _fields; }

    // name=value pairs joined by '&', each part encoded with EncodeComponent.
    std::string Encode() const;

    // Encodes the UTF-8 bytes of `text`: the unreserved characters A-Z a-z 0-9 - . _ ~ stay,
    // a blank becomes '+', every other byte becomes %XX (upper-case hex).
    static std::string EncodeComponent(std::string_view text);
    // The same for a part of a URL's path or query: a blank becomes %20.
    static std::string PercentEncode(std::string_view text);

private:
    std::vector<Field> _fields;
};

}  // namespace Engine
