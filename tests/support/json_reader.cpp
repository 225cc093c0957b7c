#include "json_reader.h"

#include "windows1252_chart.h"

#include <cstdint>
#include <map>

namespace qel::test {

namespace {

bool IsHexDigit(char c) noexcept {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Assumes c has passed IsHexDigit; any other character falls into the last formula.
std::uint32_t HexValue(char c) noexcept {
    if (c >= '0' && c <= '9')
        return static_cast<std::uint32_t>(c - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<std::uint32_t>(c - 'a' + 10);
    return static_cast<std::uint32_t>(c - 'A' + 10);
}

// Chooses 1 to 4 bytes by range. For example, U+00E9 is below 0x800 and gives 0xC0|0x03 = 0xC3,
// then 0x80|0x29 = 0xA9. Callers pass code points that DecodeUtf8 or ParseUnicodeEscape have
// already checked.
void AppendUtf8(std::uint32_t code, std::string& out) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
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

// Decodes one UTF-8 sequence at text[pos], rejecting overlong forms, surrogates and values above
// U+10FFFF; advances pos past it.
std::uint32_t DecodeUtf8(std::string_view text, std::size_t& pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    // Lead bytes 0xC0 and 0xC1 fall into the error branch because they could only start overlong
    // two-byte forms. Bytes 0xF5 and above would exceed U+10FFFF, and 0x80 to 0xBF are
    // continuation bytes.
    const unsigned char lead = byte(pos);
    std::size_t length = 0;
    std::uint32_t code = 0;
    std::uint32_t minimum = 0;
    if (lead < 0x80) {
        ++pos;
        return lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1Fu;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0Fu;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07u;
        minimum = 0x10000;
    } else {
        throw JsonError("invalid UTF-8 lead byte at " + std::to_string(pos));
    }
    // The whole sequence must fit before any continuation byte is read, so byte never reads past
    // the end.
    if (text.size() - pos < length)
        throw JsonError("truncated UTF-8 sequence at " + std::to_string(pos));
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = byte(pos + i);
        if ((next & 0xC0) != 0x80)
            throw JsonError("invalid UTF-8 continuation at " + std::to_string(pos + i));
        code = (code << 6) | (next & 0x3Fu);
    }
    // minimum catches overlong forms that the lead-byte ranges let through: E0 80 80 decodes to 0,
    // below 0x800. F4 90 80 80 decodes to 0x110000, above the limit.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        throw JsonError("invalid UTF-8 code point at " + std::to_string(pos));
    pos += length;
    return code;
}

struct Span {
    std::size_t begin = 0;
    std::size_t size = 0;
};

class Parser {
public:
    Parser(std::string_view text, JsonOptions options) : text_(text), options_(options) {
        // Most values take a few bytes of text at least; growing from this guess is rare.
        doc_.values.reserve(text.size() / 8);
        doc_.text.reserve(text.size() / 2);
    }

    JsonDocument Run() {
        // Each open array or object collects its members on one shared stack above those of the
        // enclosing ones, and moves them to the document's item arrays when it closes.
        struct Frame {
            std::size_t container;
            // The size of pending_ when this container opened: the pending_ entries from this
            // index up are its members.
            std::size_t firstPending;
        };
        std::vector<Frame> open;

        SkipBlanks();
        if (const std::size_t top = ParseValueStart(); IsContainer(top))
            open.push_back({top, 0});
        while (!open.empty()) {
            const Frame frame = open.back();
            const bool isObject = doc_.values[frame.container].kind == JsonKind::Object;
            SkipBlanks();
            // The closing bracket is tested first, so an empty container closes at once. Because a
            // comma is then required before each later member, [1,] fails when ParseNumber finds
            // ']' and reports "expected a digit".
            if (Peek() == (isObject ? '}' : ']')) {
                ++pos_;
                Close(frame.container, frame.firstPending);
                open.pop_back();
                continue;
            }
            // A comma is needed only when this container already has a member on pending_. Members
            // of nested containers were moved off by their own Close.
            if (pending_.size() != frame.firstPending)
                Expect(',');
            SkipBlanks();
            Span key;
            if (isObject) {
                if (Peek() != '"')
                    Fail("expected a member name");
                key = ParseString();
                SkipBlanks();
                Expect(':');
                SkipBlanks();
            }
            const std::size_t value = ParseValueStart();
            pending_.push_back({value, key});
            // A nested container's frame starts after its own pending entry, so that entry stays
            // with the parent while the child's members pile up above it.
            if (IsContainer(value))
                open.push_back({value, pending_.size()});
        }
        SkipBlanks();
        if (pos_ != text_.size())
            Fail("text after the value");
        return std::move(doc_);
    }

private:
    [[noreturn]] void Fail(const std::string& what) const {
        throw JsonError(what + " at offset " + std::to_string(pos_));
    }

    [[nodiscard]] char Peek() const {
        if (pos_ >= text_.size())
            Fail("unexpected end");
        return text_[pos_];
    }

    void Expect(char c) {
        if (Peek() != c)
            Fail(std::string("expected '") + c + "'");
        ++pos_;
    }

    // In canonical mode, any blank between tokens is an error rather than skipped.
    void SkipBlanks() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' ||
                                       text_[pos_] == '\n' || text_[pos_] == '\r')) {
            if (options_.canonical)
                Fail("whitespace outside a string");
            ++pos_;
        }
    }

    [[nodiscard]] bool IsContainer(std::size_t index) const {
        const JsonKind kind = doc_.values[index].kind;
        return kind == JsonKind::Array || kind == JsonKind::Object;
    }

    std::size_t Add(JsonKind kind, Span text = {}) {
        doc_.values.push_back(JsonValue{kind, text.begin, text.size, 0, 0});
        return doc_.values.size() - 1;
    }

    // Appends this container's members in order to the items arrays, then cuts pending_ back.
    // Inner containers close first: in [[1],2] the inner array's item lands at items[0] and the
    // outer array's items at 1 and 2. Array items carry an empty key of size 0.
    void Close(std::size_t container, std::size_t firstPending) {
        JsonValue& value = doc_.values[container];
        value.firstItem = doc_.items.size();
        value.itemCount = pending_.size() - firstPending;
        for (std::size_t i = firstPending; i < pending_.size(); ++i) {
            doc_.items.push_back(pending_[i].value);
            doc_.keyBegins.push_back(pending_[i].key.begin);
            doc_.keySizes.push_back(pending_[i].key.size);
        }
        pending_.resize(firstPending);
    }

    // Parses a scalar whole, or the opening bracket of an array or object (whose members the
    // caller's loop reads); returns the new value's index.
    std::size_t ParseValueStart() {
        switch (Peek()) {
        case '{':
            ++pos_;
            return Add(JsonKind::Object);
        case '[':
            ++pos_;
            return Add(JsonKind::Array);
        case '"':
            return Add(JsonKind::String, ParseString());
        case 't':
            ParseWord("true");
            return Add(JsonKind::True);
        case 'f':
            ParseWord("false");
            return Add(JsonKind::False);
        case 'n':
            ParseWord("null");
            return Add(JsonKind::Null);
        default:
            return Add(JsonKind::Number, ParseNumber());
        }
    }

    void ParseWord(std::string_view word) {
        if (text_.substr(pos_, word.size()) != word)
            Fail("invalid literal");
        pos_ += word.size();
    }

    // Follows JSON's number grammar. A leading 0 takes no more integer digits, so "012" stops
    // after the 0 and then fails as "text after the value". Any character no other case accepts
    // lands here and fails as "expected a digit". The number text is copied unchanged into
    // doc_.text.
    Span ParseNumber() {
        const std::size_t start = pos_;
        const auto digits = [&] {
            const std::size_t from = pos_;
            while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9')
                ++pos_;
            if (pos_ == from)
                Fail("expected a digit");
        };
        if (Peek() == '-')
            ++pos_;
        if (Peek() == '0')
            ++pos_;
        else
            digits();
        if (pos_ < text_.size() && text_[pos_] == '.') {
            ++pos_;
            digits();
        }
        if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
            ++pos_;
            if (Peek() == '+' || Peek() == '-')
                ++pos_;
            digits();
        }
        const Span span{doc_.text.size(), pos_ - start};
        doc_.text.append(text_.substr(start, pos_ - start));
        return span;
    }

    // Builds the value most significant digit first, so "00e9" gives 0xE9. Canonical mode accepts
    // only lowercase a to f.
    std::uint32_t ParseHex4() {
        if (text_.size() - pos_ < 4)
            Fail("truncated \\u escape");
        std::uint32_t code = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            const char c = text_[pos_ + i];
            if (!IsHexDigit(c) || (options_.canonical && c >= 'A' && c <= 'F'))
                Fail("invalid \\u escape");
            code = code * 16 + HexValue(c);
        }
        pos_ += 4;
        return code;
    }

    // The span starts at doc_.text's size on entry, and decoded bytes are appended straight after
    // it. Bytes from 0x80 up must form valid UTF-8 and are written back in the same encoding.
    Span ParseString() {
        Expect('"');
        std::string& out = doc_.text;
        const std::size_t begin = out.size();
        for (;;) {
            const char c = Peek();
            const auto byte = static_cast<unsigned char>(c);
            if (c == '"') {
                ++pos_;
                return {begin, out.size() - begin};
            }
            if (byte < 0x20)
                Fail("unescaped control character in a string");
            if (byte >= 0x80) {
                AppendUtf8(DecodeUtf8(text_, pos_), out);
                continue;
            }
            if (c != '\\') {
                out += c;
                ++pos_;
                continue;
            }
            ++pos_;
            const char escape = Peek();
            ++pos_;
            switch (escape) {
            case '"':
                out += '"';
                break;
            case '\\':
                out += '\\';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case '/':
                if (options_.canonical)
                    Fail("needless escape of '/'");
                out += '/';
                break;
            case 'u':
                AppendUtf8(ParseUnicodeEscape(), out);
                break;
            default:
                Fail("invalid escape");
            }
        }
    }

    // The code point of a \u escape whose "\u" has been read, joining a surrogate pair.
    std::uint32_t ParseUnicodeEscape() {
        const std::uint32_t code = ParseHex4();
        if (options_.canonical) {
            const bool hasShortForm =
                code == '\b' || code == '\t' || code == '\n' || code == '\f' || code == '\r';
            if (code >= 0x20 || hasShortForm)
                Fail("needless \\u escape");
        }
        if (code >= 0xDC00 && code <= 0xDFFF)
            Fail("lone low surrogate");
        if (code < 0xD800 || code > 0xDBFF)
            return code;
        if (text_.substr(pos_, 2) != "\\u")
            Fail("lone high surrogate");
        pos_ += 2;
        const std::uint32_t low = ParseHex4();
        if (low < 0xDC00 || low > 0xDFFF)
            Fail("high surrogate without a low one");
        return 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    }

    std::string_view text_;
    JsonOptions options_;
    std::size_t pos_ = 0;
    JsonDocument doc_;
    struct Member {
        std::size_t value;
        Span key;
    };
    // Members of every open container, innermost last; a container's own entry sits below its
    // members.
    std::vector<Member> pending_;
};

} // namespace

JsonDocument ParseJson(std::string_view text, JsonOptions options) {
    return Parser(text, options).Run();
}

// The inverse of Windows1252Character is built once over all 256 bytes; for a character two bytes
// map to, emplace keeps the lower byte. Invalid UTF-8 throws JsonError from DecodeUtf8.
std::string BytesFromWindows1252Utf8(std::string_view utf8) {
    // The byte of each character, from the chart; a character no byte stands for is an error.
    static const std::map<char32_t, char> kBytes = [] {
        std::map<char32_t, char> bytes;
        for (unsigned byte = 0; byte < 256; ++byte)
            bytes.emplace(Windows1252Character(static_cast<unsigned char>(byte)),
                          static_cast<char>(byte));
        return bytes;
    }();
    std::string bytes;
    bytes.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const std::uint32_t code = DecodeUtf8(utf8, pos);
        const auto found = kBytes.find(static_cast<char32_t>(code));
        if (found == kBytes.end())
            throw JsonError("U+" + std::to_string(code) + " is no Windows-1252 character");
        bytes += found->second;
    }
    return bytes;
}

} // namespace qel::test
