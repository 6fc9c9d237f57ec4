#include "engine/store/SettingsText.hpp"

#include <toml++/toml.h>
#include <charconv>
#include <limits>
#include <sstream>
#include <utility>

#include "engine/Crc32.hpp"
#include "engine/TomlDepth.hpp"

namespace engine::settings_text {

namespace {

// The length of the well-formed UTF-8 sequence at the start of `s`, or 0 when there is none.
std::size_t Utf8Length(std::string_view s) {
    const auto byte = [&s](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;   // no overlong forms
        high = lead == 0xED ? 0x9F : 0xBF;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;  // nothing past U+10FFFF
    } else {
        return 0;
    }
    if (s.size() < length || byte(1) < low || byte(1) > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF) {
            return 0;
        }
    }
    return length;
}

// The key as UTF-8 text: a byte that is not part of UTF-8 stands for the character of the same
// number, as Quote writes it, so both read back as the same key.
std::string Utf8Key(std::string_view key) {
    std::string out;
    for (std::size_t i = 0; i < key.size(); ++i) {
        const auto u = static_cast<unsigned char>(key[i]);
        const std::size_t length = u >= 0x80 ? Utf8Length(key.substr(i)) : 1;
        if (length == 0) {
            out += static_cast<char>(0xC0 | (u >> 6));
            out += static_cast<char>(0x80 | (u & 0x3F));
            continue;
        }
        out += key.substr(i, length);
        i += length - 1;
    }
    return out;
}

// toml++ prints a table's key bare when it holds a quote mark or a line break, which no reader
// takes back, so each key goes through its string printer, which quotes and escapes as TOML
// asks. Text other than control characters is written as it is, as the files always were.
template <typename T>
void PrintToml(std::ostringstream& out, T value) {
    out << toml::toml_formatter(toml::value<T>(std::move(value)),
                                toml::format_flags::allow_unicode_strings);
}

std::uint32_t Crc32(std::string_view data) {
    return engine::Crc32(data.data(), data.size());
}

std::string Hex8(std::uint32_t v) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out(8, '0');
    for (int i = 7; i >= 0; --i) {
        out[static_cast<std::size_t>(i)] = kHex[v & 0xFu];
        v >>= 4;
    }
    return out;
}

void AppendUtf8(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Reads back a key as Quote wrote it. Only this store writes the journal and each line passed
// its checksum, so anything Quote never writes means the line is damaged.
bool ReadQuoted(std::string_view& in, std::string& key) {
    if (!in.starts_with('"')) {
        return false;
    }
    key.clear();
    std::size_t i = 1;
    while (i < in.size()) {
        const char c = in[i];
        if (c == '"') {
            in.remove_prefix(i + 1);
            return true;
        }
        if (c != '\\') {
            key += c;
            ++i;
            continue;
        }
        if (i + 1 >= in.size()) {
            return false;
        }
        const char e = in[i + 1];
        if (e == '"' || e == '\\') {
            key += e;
            i += 2;
        } else if (e == 'u' && i + 6 <= in.size()) {
            std::uint32_t code = 0;
            const auto [ptr, ec] = std::from_chars(in.data() + i + 2, in.data() + i + 6, code, 16);
            if (ec != std::errc() || ptr != in.data() + i + 6 ||
                (code >= 0xD800 && code < 0xE000)) {
                return false;
            }
            AppendUtf8(key, code);
            i += 6;
        } else {
            return false;
        }
    }
    return false;
}

}  // namespace

std::string Quote(std::string_view key) {
    std::string out = "\"";
    for (std::size_t i = 0; i < key.size(); ++i) {
        const char c = key[i];
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x80) {
            const std::size_t length = Utf8Length(key.substr(i));
            if (length > 0) {
                out += key.substr(i, length);
                i += length - 1;
                continue;
            }
        }
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20 || u >= 0x7f) {
            static constexpr char kHex[] = "0123456789ABCDEF";
            out += "\\u00";
            out += kHex[u >> 4];
            out += kHex[u & 0xf];
        } else {
            out += c;
        }
    }
    out += '"';
    return out;
}

std::uint64_t ThroughChange(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        std::string_view line = text.substr(at, end - at);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);  // a file saved with Windows line ends keeps its mark
        }
        if (line.starts_with(kThroughMark)) {
            const std::string_view digits = line.substr(kThroughMark.size());
            std::uint64_t change = 0;
            const auto [ptr, ec] =
                std::from_chars(digits.data(), digits.data() + digits.size(), change);
            if (ec == std::errc() && ptr == digits.data() + digits.size()) {
                return change;
            }
        }
        at = end + 1;
    }
    return 0;
}

std::string RecordLine(std::uint64_t change, std::string_view body) {
    std::string record = std::to_string(change) + " {";
    record += body;
    record += '}';
    const std::uint32_t crc = Crc32(record);
    record += ' ';
    record += Hex8(crc);
    record += '\n';
    return record;
}

bool ParseRecord(std::string_view line, Record& out) {
    const std::size_t lastSpace = line.rfind(' ');
    if (lastSpace == std::string_view::npos || line.size() - lastSpace != 9) {
        return false;
    }
    std::string_view body = line.substr(0, lastSpace);
    if (Hex8(Crc32(body)) != line.substr(lastSpace + 1)) {
        return false;
    }
    const auto [ptr, ec] = std::from_chars(body.data(), body.data() + body.size(), out.change);
    if (ec != std::errc()) {
        return false;
    }
    body.remove_prefix(static_cast<std::size_t>(ptr - body.data()));
    if (!body.starts_with(" {")) {
        return false;
    }
    body.remove_prefix(2);
    out.values.clear();
    std::string key;
    for (;;) {
        if (!ReadQuoted(body, key) || !body.starts_with(" = ")) {
            return false;
        }
        body.remove_prefix(3);
        std::int32_t value = 0;
        const auto [end, err] = std::from_chars(body.data(), body.data() + body.size(), value);
        if (err != std::errc()) {
            return false;  // not a number, or outside the 32-bit range
        }
        body.remove_prefix(static_cast<std::size_t>(end - body.data()));
        out.values.emplace_back(key, value);
        if (body == "}") {
            return true;
        }
        if (!body.starts_with(", ")) {
            return false;
        }
        body.remove_prefix(2);
    }
}

namespace {

// What one value of the file is: a 32-bit whole number, or the reason it is not.
const char* Fault(const toml::node& node) {
    const auto* value = node.as_integer();
    if (value == nullptr) {
        return " must be a whole number";
    }
    if (value->get() < std::numeric_limits<std::int32_t>::min() ||
        value->get() > std::numeric_limits<std::int32_t>::max()) {
        return " is outside the 32-bit range";
    }
    return nullptr;
}

// The bad lines of a file, the one nearest the top named.
struct BadLines {
    int count{0};
    std::size_t first{0};
    std::string error;

    void Note(std::size_t line, std::string what) {
        if (count++ == 0 || line < first) {
            first = line;
            error = std::move(what);
        }
    }
    void Finish(std::string& out) const {
        out = error;
        if (count > 1) {
            out += " (and " + std::to_string(count - 1) + " more bad line" +
                   (count > 2 ? "s" : "") + ")";
        }
    }
};

std::string TooDeep(const std::string& file, std::size_t line) {
    return file + ':' + std::to_string(line) + ": keys or tables nest more than " +
           std::to_string(engine::kMostTomlNesting) + " deep";
}

// One line of a file that is not TOML as a whole, read as a file of its own.
void SalvageLine(std::string_view text, std::size_t lineNo, const std::string& file, Values& found,
                 std::map<std::string, std::size_t, std::less<>>& lines, BadLines& bad) {
    const std::string where = file + ':' + std::to_string(lineNo) + ": ";
    if (engine::TooDeepLine(text) != 0) {
        bad.Note(lineNo, TooDeep(file, lineNo));
        return;
    }
    toml::table table;
    try {
        table = toml::parse(text, file);
    } catch (const toml::parse_error& e) {
        bad.Note(lineNo, where + std::string(e.description()));
        return;
    }
    for (const auto& [key, node] : table) {
        const std::string name(key.str());
        if (const auto it = lines.find(name); it != lines.end()) {
            bad.Note(lineNo, where + Quote(name) + " is set a second time; the value on line " +
                                 std::to_string(it->second) + " is kept");
            continue;
        }
        lines[name] = lineNo;
        if (const char* what = Fault(node)) {
            bad.Note(lineNo, where + Quote(name) + what);
            continue;
        }
        found[name] = static_cast<std::int32_t>(node.as_integer()->get());
    }
}

// A file the parser refuses whole (a number past 64 bits, a key set twice, a byte that is no
// UTF-8, a line cut short...) still yields the values of its good lines: the store writes one
// value a line, so one bad line costs no other. Lines under a table header belong to the table,
// which is no value, and are passed over with it.
Parsed Salvage(std::string_view text, const std::string& file, Values& into, BadLines& bad) {
    Values found;
    std::map<std::string, std::size_t, std::less<>> lines;
    bool inTable = false;
    std::size_t lineNo = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        ++lineNo;
        const std::size_t end = std::min(text.find('\n', at), text.size());
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        line.remove_prefix(std::min(line.find_first_not_of(" \t\r"), line.size()));
        if (line.empty() || line.front() == '#') {
            continue;
        }
        if (line.front() == '[') {
            inTable = true;
            bad.Note(lineNo, file + ':' + std::to_string(lineNo) + ": a table, not a value");
            continue;
        }
        if (!inTable) {
            SalvageLine(line, lineNo, file, found, lines, bad);
        }
    }
    for (auto& [k, v] : found) {
        into[k] = v;
    }
    return found.empty() ? Parsed::Broken : Parsed::SomeBad;
}

}  // namespace

Parsed ParseFile(std::string_view text, const std::string& file, Values& into, std::string& error,
                 Lines* lines) {
    BadLines bad;
    toml::table table;
    // What the parser says of the whole file names the fault only when no line of it does.
    std::string whole;
    std::size_t wholeLine = engine::TooDeepLine(text);
    if (wholeLine != 0) {
        whole = TooDeep(file, wholeLine);
    } else {
        try {
            table = toml::parse(text, file);
        } catch (const toml::parse_error& e) {
            wholeLine = static_cast<std::size_t>(e.source().begin.line);
            std::ostringstream msg;
            msg << file << ':' << wholeLine << ": " << e.description();
            whole = msg.str();
        }
    }
    if (!whole.empty()) {
        const Parsed parsed = Salvage(text, file, into, bad);
        if (bad.count == 0) {
            bad.Note(wholeLine, whole);
        }
        bad.Finish(error);
        return parsed;
    }
    for (const auto& [key, node] : table) {
        const auto line = static_cast<std::size_t>(node.source().begin.line);
        if (const char* what = Fault(node)) {
            // The table is in key order; the report names the bad line nearest the top.
            bad.Note(line, file + ':' + std::to_string(line) + ": " + Quote(key.str()) + what);
            continue;
        }
        into[std::string(key.str())] = static_cast<std::int32_t>(node.as_integer()->get());
        if (lines != nullptr) {
            (*lines)[std::string(key.str())] = line;
        }
    }
    bad.Finish(error);
    return bad.count == 0 ? Parsed::Whole : Parsed::SomeBad;
}

std::string WriteFile(const Values& values) {
    std::ostringstream out;
    out << "# Orbivale settings: one \"key\" = whole number a line.\n";
    for (const auto& [key, value] : values) {
        PrintToml(out, Utf8Key(key));
        out << " = ";
        PrintToml(out, std::int64_t{value});
        out << '\n';
    }
    return out.str();
}

}  // namespace engine::settings_text
