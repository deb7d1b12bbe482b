/*
 * Reads JSON text by recursive descent into a tree of JsonValue, and writes strings back as JSON
 * literals. A Parser walks the text with one cursor. Each routine starts at its first character
 * and leaves the cursor just past what it consumed. value dispatches on that character to object,
 * array, string or number, and the containers call value again one level deeper. Every value begun
 * counts against the value limit and every nesting against the depth limit. Any failure unwinds as
 * false, and the whole document becomes nothing.
 */
#include "formats/json.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace vexilo::formats {

// The whole list is scanned and the last match kept, because object keeps duplicate keys.
const JsonValue* JsonValue::find(std::string_view key) const {
  const JsonValue* found = nullptr;
  for (const auto& [name, value] : members)
    if (name == key) found = &value;
  return found;
}

namespace {

class Parser {
 public:
  Parser(std::string_view text, const JsonLimits& limits) : text_(text), limits_(limits) {}

  std::optional<JsonValue> document() {
    JsonValue root;
    if (!value(root, 0)) return std::nullopt;
    skipSpace();
    // Leftover text after the value refuses the document; "1 2" is not read as 1.
    if (at_ != text_.size()) return std::nullopt;
    return root;
  }

 private:
  std::string_view text_;
  const JsonLimits& limits_;
  std::size_t at_ = 0;
  // Counts every value begun, including ones that later fail.
  std::size_t values_ = 0;

  void skipSpace() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r'))
      ++at_;
  }
  bool take(char c) {
    skipSpace();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  bool word(std::string_view w) {
    // substr clamps at the end, so a short tail such as "tr" compares unequal instead of reading
    // past the text.
    if (text_.substr(at_, w.size()) != w) return false;
    at_ += w.size();
    return true;
  }

  bool value(JsonValue& out, int depth) {
    // The root is at depth 0 and depths up to maxDepth - 1 are accepted; with 64, a value nested
    // 64 levels inside the root is refused.
    if (++values_ > limits_.maxValues || depth >= limits_.maxDepth) return false;
    skipSpace();
    if (at_ >= text_.size()) return false;
    switch (text_[at_]) {
      case '{': return object(out, depth);
      case '[': return array(out, depth);
      case '"': out.kind = JsonValue::Kind::String; return string(out.text);
      case 't': out.kind = JsonValue::Kind::Bool; out.boolean = true; return word("true");
      case 'f': out.kind = JsonValue::Kind::Bool; return word("false");
      // The kind is left as the default Null of the freshly made value.
      case 'n': return word("null");
      // Any other character, such as a stray letter or '}', reaches number, which refuses it for
      // lack of a digit.
      default: out.kind = JsonValue::Kind::Number; return number(out.number);
    }
  }

  bool object(JsonValue& out, int depth) {
    out.kind = JsonValue::Kind::Object;
    ++at_;
    if (take('}')) return true;
    do {
      skipSpace();
      std::string key;
      if (at_ >= text_.size() || text_[at_] != '"' || !string(key) || !take(':')) return false;
      // The member is appended before its value is parsed, so the value is filled in place. On
      // failure the partial tree is thrown away with the rest of the document.
      out.members.push_back({std::move(key), JsonValue{}});
      if (!value(out.members.back().value, depth + 1)) return false;
    } while (take(','));
    return take('}');
  }

  bool array(JsonValue& out, int depth) {
    out.kind = JsonValue::Kind::Array;
    ++at_;
    if (take(']')) return true;
    do {
      out.items.emplace_back();
      if (!value(out.items.back(), depth + 1)) return false;
    } while (take(','));
    return take(']');
  }

  bool hex4(unsigned& code) {
    // Four characters must remain before reading. Digits of either case are accepted.
    if (at_ + 4 > text_.size()) return false;
    code = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text_[at_++];
      const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      if (digit < 0) return false;
      code = code * 16 + static_cast<unsigned>(digit);
    }
    return true;
  }

  static void appendUtf8(std::string& out, unsigned code) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      // Two bytes for up to 11 bits: 0xE9 gives 0xC3 then 0xA9.
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  bool escape(std::string& out) {
    if (at_ >= text_.size()) return false;
    const char c = text_[at_++];
    switch (c) {
      case '"': case '\\': case '/': out += c; return true;
      case 'b': out += '\b'; return true;
      case 'f': out += '\f'; return true;
      case 'n': out += '\n'; return true;
      case 'r': out += '\r'; return true;
      case 't': out += '\t'; return true;
      case 'u': break;
      default: return false;
    }
    unsigned code = 0;
    if (!hex4(code)) return false;
    if (code >= 0xDC00 && code <= 0xDFFF) return false;  // a low surrogate alone
    if (code >= 0xD800 && code <= 0xDBFF) {
      unsigned low = 0;
      if (!word("\\u") || !hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
      // A high surrogate needs a low one straight after it: 0xD83D then 0xDE00 give 0x10000 +
      // (0x3D << 10) + 0x200 = 0x1F600.
      code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    }
    appendUtf8(out, code);
    return true;
  }

  bool string(std::string& out) {
    ++at_;  // the opening quote
    while (at_ < text_.size()) {
      const char c = text_[at_++];
      if (c == '"') return true;
      // Raw control bytes are refused. Bytes of 0x80 and above are copied unchanged, with no UTF-8
      // check.
      if (static_cast<unsigned char>(c) < 0x20) return false;
      if (c == '\\') {
        if (!escape(out)) return false;
      } else {
        out += c;
      }
    }
    return false;
  }

  bool number(double& out) {
    const std::size_t start = at_;
    const auto digits = [this] {
      const std::size_t from = at_;
      while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
      return at_ - from;
    };
    if (at_ < text_.size() && text_[at_] == '-') ++at_;
    const std::size_t intStart = at_;
    const std::size_t intDigits = digits();
    // "0" and "-0" pass; "01", "-" and ".5" are refused.
    if (intDigits == 0 || (intDigits > 1 && text_[intStart] == '0')) return false;
    if (at_ < text_.size() && text_[at_] == '.') {
      ++at_;
      if (digits() == 0) return false;
    }
    if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
      ++at_;
      if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
      if (digits() == 0) return false;
    }
    const auto [end, error] = std::from_chars(text_.data() + start, text_.data() + at_, out);
    // Out of range: a huge number is infinite, a tiny one zero.
    if (error == std::errc::result_out_of_range) {
      const bool negative = text_[start] == '-';
      const std::size_t e = text_.find_first_of("eE", start);
      // The exponent must have a digit, so e + 1 lies inside the number. "1e400" becomes infinity,
      // "-1e400" negative infinity, and "1e-400" zero.
      const bool tiny = e < at_ && text_[e + 1] == '-';
      out = tiny ? 0.0 : negative ? -HUGE_VAL : HUGE_VAL;
      return true;
    }
    // from_chars must have consumed exactly the characters scanned above.
    return error == std::errc() && end == text_.data() + at_;
  }
};

}  // namespace

std::optional<JsonValue> parseJson(std::string_view text, const JsonLimits& limits) {
  // The size is checked before any parsing, so an oversized text costs nothing to refuse.
  if (text.size() > limits.maxBytes) return std::nullopt;
  return Parser(text, limits).document();
}

std::string jsonQuoted(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      quoted += {'\\', c};
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      quoted += escape;
    } else {
      // Bytes of 0x80 and above, and DEL, pass through unchanged.
      quoted += c;
    }
  }
  return quoted + '"';
}

}  // namespace vexilo::formats
