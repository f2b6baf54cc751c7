#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace GmServer {

// The fields of a form, in the order they came.
using Fields = std::vector<std::pair<std::string, std::string>>;

// Reads an "application/x-www-form-urlencoded" body: '&'-separated name=value pairs, '+' for
// a blank, %XX for a byte. Nothing, with `error` set, for a broken %-escape or a pair without
// '='.
std::optional<Fields> ParseForm(std::string_view body, std::string& error);

// The value of the first field with this name.
const std::string* Find(const Fields& fields, std::string_view name);

}  // namespace GmServer
