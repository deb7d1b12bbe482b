// A small JSON reader for the settings files of icon bundles: the whole of RFC 8259 (objects,
// arrays, strings with every escape, numbers, true, false, null), bounded in size, nesting and
// the number of values, so that a hostile document is refused before it costs much.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexilo::formats {

struct JsonLimits {
  std::size_t maxBytes = std::size_t{1} << 20;
  int maxDepth = 64;  // arrays and objects inside one another
  std::size_t maxValues = 200000;
};

struct JsonMember;

struct JsonValue {
  enum class Kind { Null, Bool, Number, String, Array, Object };
  Kind kind = Kind::Null;
  bool boolean = false;
  double number = 0;
  std::string text;  // a string's characters, UTF-8
  std::vector<JsonValue> items;
  std::vector<JsonMember> members;  // in document order

  bool isNull() const { return kind == Kind::Null; }
  bool isBool() const { return kind == Kind::Bool; }
  bool isNumber() const { return kind == Kind::Number; }
  bool isString() const { return kind == Kind::String; }
  bool isArray() const { return kind == Kind::Array; }
  bool isObject() const { return kind == Kind::Object; }
  // The value of an object's member (the last of that name), or nothing.
  const JsonValue* find(std::string_view key) const;
};

struct JsonMember {
  std::string key;
  JsonValue value;
};

// The document, or nothing when it is no JSON text (anything but white space after the value
// included) or goes over a limit.
std::optional<JsonValue> parseJson(std::string_view text, const JsonLimits& limits = {});

// A JSON string of the text: quotes, backslashes and control characters escaped.
std::string jsonQuoted(std::string_view text);

}  // namespace vexilo::formats
