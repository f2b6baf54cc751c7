/*
 * Parses JSON text strictly by letting nlohmann's SAX parser drive a builder, so no intermediate
 * document is made. Opening events push a container, closing events pop it, and every finished
 * value goes through Put into the container then on top, or becomes the result when none is open.
 * A callback that returns false stops the parse, and the builder's error text tells why.
 */
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <vector>

#include "foundation/json/Json.h"
#include "foundation/json/JsonText.h"
#include "foundation/json/MapBuilder.h"

namespace KorvexUtils::JsonText {

namespace {

using Engine::Value;
using nlohmann::json;

// Builds an Engine::Value from the parser's events, with an explicit stack of the open
// objects and arrays.
class ValueBuilder {
public:
    bool null() { return Put(Value()); }
    bool boolean(bool value) { return Put(Value(value)); }
    bool number_integer(json::number_integer_t value) { return Put(Value(int64_t{value})); }
    bool number_unsigned(json::number_unsigned_t value) {
        // Non-negative integers arrive here. 9223372036854775807 still fits and stays an integer;
        // 9223372036854775808 becomes a double, which may round.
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
        // The name waits in the object's own container, so it survives while a nested value is
        // built above it.
        _open.back().name = std::move(name);
        return true;
    }
    // Close pops the object before Put runs, so the finished map lands in its parent, not in
    // itself.
    bool end_object() { return Put(Value(Close().map.Take())); }
    bool start_array(std::size_t) { return Open(false); }
    bool end_array() { return Put(Value(std::move(Close().list))); }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        // Drop the library's "[json.exception.parse_error.101] " tag.
        std::string_view message = e.what();
        if (const std::size_t tagEnd = message.find("] "); tagEnd != std::string_view::npos)
            message.remove_prefix(tagEnd + 2);
        // Copies the text, since the view points into the exception's message.
        _error = message;
        return false;
    }

    Value TakeResult() { return std::move(_result); }
    const std::string& Error() const { return _error; }

private:
    struct Container {
        explicit Container(Value::Map& pendingMembers) : map(pendingMembers) {}
        bool isMap = false;
        MapBuilder map;
        Value::List list;
        std::string name;
    };

    bool Open(bool isMap) {
        // Checked before pushing: with 512 containers open the next one is refused, the same limit
        // as the lenient reader. The parser does not call parse_error when a callback refuses, so
        // the message is set here.
        if (_open.size() >= static_cast<std::size_t>(Json::MaxDepth)) {
            _error = "objects and arrays are nested more than " + std::to_string(Json::MaxDepth) +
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

    Value::Map _pendingMembers;
    std::vector<Container> _open;
    Value _result;
    std::string _error;
};

}  // namespace

std::optional<Engine::Value> Parse(std::string_view text, std::string* error) {
    ValueBuilder builder;
    // Text left over after the value, other than white space, fails the parse, unlike in the
    // lenient reader. The error string is written only on failure.
    if (!json::sax_parse(text.begin(), text.end(), &builder)) {
        if (error) *error = builder.Error();
        return std::nullopt;
    }
    return builder.TakeResult();
}

}  // namespace KorvexUtils::JsonText
