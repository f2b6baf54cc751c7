#include "engine/core/StrictJson.h"

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/core/MapBuilder.h"

namespace Engine::StrictJson {

namespace {

using nlohmann::json;

// Builds a Value from the parser's events, with an explicit stack of the open objects and
// arrays. A failure keeps the byte offset it was found at.
class ValueBuilder {
public:
    bool null() { return Put(Value()); }
    bool boolean(bool value) { return Put(Value(value)); }
    bool number_integer(json::number_integer_t value) { return Put(Value(int64_t{value})); }
    bool number_unsigned(json::number_unsigned_t value) {
        if (value <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
            return Put(Value(static_cast<int64_t>(value)));
        return Put(Value(static_cast<double>(value)));
    }
    bool number_float(json::number_float_t value, const json::string_t&) {
        return Put(Value(value));
    }
    bool string(json::string_t& value) { return Put(Value(std::move(value))); }
    // Only binary formats produce these.
    bool binary(json::binary_t&) { return false; }

    bool start_object(std::size_t) { return Open(true); }
    bool key(json::string_t& name) {
        _open.back().name = std::move(name);
        return true;
    }
    // The closed container goes before its value is put into the one around it: its builder
    // would give back whatever stands above its start on the shared stack.
    bool end_object() {
        Value map(Close().map.Take());
        return Put(std::move(map));
    }
    bool start_array(std::size_t) { return Open(false); }
    bool end_array() {
        Value list(std::move(Close().list));
        return Put(std::move(list));
    }

    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception& e) {
        // The library's text is "[json.exception.parse_error.101] parse error at line 1,
        // column 2: what"; only "what" is kept, the place is given the same way for every error.
        std::string_view message = e.what();
        if (const std::size_t tagEnd = message.find("] "); tagEnd != std::string_view::npos)
            message.remove_prefix(tagEnd + 2);
        if (const std::size_t placeEnd = message.find(": ");
            message.starts_with("parse error") && placeEnd != std::string_view::npos)
            message.remove_prefix(placeEnd + 2);
        _error = message;
        _offset = position;
        return false;
    }

    Value TakeResult() { return std::move(_result); }
    const std::string& Error() const { return _error; }
    // Bytes read up to and including the one where the text went wrong; 0 when the failure
    // was too deep a nesting, whose place the parser does not tell.
    std::size_t Offset() const { return _offset; }

private:
    struct Container {
        explicit Container(Value::Map& pendingMembers) : map(pendingMembers) {}
        bool isMap = false;
        MapBuilder map;
        Value::List list;
        std::string name;
    };

    bool Open(bool isMap) {
        if (_open.size() >= static_cast<std::size_t>(MaxDepth)) {
            _error = "objects and arrays are nested more than " + std::to_string(MaxDepth) +
                     " levels deep";
            return false;
        }
        _open.emplace_back(_pendingMembers);
        _open.back().isMap = isMap;
        return true;
    }

    Container Close() {
        Container closed = std::move(_open.back());
        _open.pop_back();
        return closed;
    }

    bool Put(Value value) {
        if (_open.empty()) {
            _result = std::move(value);
        } else if (Container& top = _open.back(); top.isMap) {
            top.map.Put(std::move(top.name), std::move(value));
        } else {
            top.list.push_back(std::move(value));
        }
        return true;
    }

    // Declared before the open containers, whose builders give their members back to it.
    Value::Map _pendingMembers;
    std::vector<Container> _open;
    Value _result;
    std::string _error;
    std::size_t _offset = 0;
};

// The offset just past the bracket that opens one level too many: strings are skipped, and
// the text is known to be nested that deep.
std::size_t TooDeepOffset(std::string_view text) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > MaxDepth) return i + 1;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return text.size();
}

std::string Place(std::string_view text, std::size_t offset) {
    // The offset counts the byte the failure was found at; at the end of the text there is
    // none, and the place is just past the last byte.
    const std::size_t before = offset > 0 ? std::min(offset - 1, text.size()) : 0;
    std::size_t line = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < before; ++i) {
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    return std::to_string(line) + ":" + std::to_string(before - lineStart + 1);
}

}  // namespace

std::optional<Value> Read(std::string_view text, std::string_view source, std::string& error) {
    ValueBuilder builder;
    if (!json::sax_parse(text.begin(), text.end(), &builder)) {
        const std::size_t offset = builder.Offset() ? builder.Offset() : TooDeepOffset(text);
        error = std::string(source) + ":" + Place(text, offset) + ": " + builder.Error();
        return std::nullopt;
    }
    return builder.TakeResult();
}

}  // namespace Engine::StrictJson
