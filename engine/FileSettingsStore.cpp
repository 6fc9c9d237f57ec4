#include "engine/FileSettingsStore.hpp"

#include <unistd.h>

#include <toml++/toml.h>
#include <limits>
#include <sstream>

namespace engine {

namespace {

std::string DirectoryOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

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

// Keys are written as TOML basic strings so any text a caller used survives the round trip.
// A byte that is not part of UTF-8 text cannot stand in the file as it is (the whole file would
// then fail to load); it is written as the character of the same number instead.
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

}  // namespace

FileSettingsStore::FileSettingsStore(std::string path, Report report, FileSystem& fs)
    : path_(std::move(path)), report_(std::move(report)), fs_(&fs) {}

bool FileSettingsStore::Parse(std::string_view text, const std::string& file, SettingsStore& into,
                              std::string& error) {
    toml::table table;
    try {
        table = toml::parse(text, file);
    } catch (const toml::parse_error& e) {
        std::ostringstream msg;
        msg << file << ':' << e.source().begin.line << ": " << e.description();
        error = msg.str();
        return false;
    }
    SettingsStore parsed;
    for (const auto& [key, node] : table) {
        const auto line = node.source().begin.line;
        const auto* value = node.as_integer();
        if (value == nullptr) {
            error = file + ':' + std::to_string(line) + ": " + Quote(key.str()) +
                    " must be a whole number";
            return false;
        }
        const std::int64_t v = value->get();
        if (v < std::numeric_limits<std::int32_t>::min() ||
            v > std::numeric_limits<std::int32_t>::max()) {
            error = file + ':' + std::to_string(line) + ": " + Quote(key.str()) +
                    " is outside the 32-bit range";
            return false;
        }
        parsed.SetInt(key.str(), static_cast<std::int32_t>(v));
    }
    for (const auto& [k, v] : parsed.values()) {
        into.SetInt(k, v);
    }
    return true;
}

std::string FileSettingsStore::Serialise(const SettingsStore& store) {
    std::string out = "# Orbivale settings: one \"key\" = whole number a line.\n";
    for (const auto& [key, value] : store.values()) {
        out += Quote(key);
        out += " = ";
        out += std::to_string(value);
        out += '\n';
    }
    return out;
}

void FileSettingsStore::Load() {
    if (!fs_->Exists(path_)) {
        return;
    }
    std::string text;
    std::string error;
    if (!fs_->Read(path_, text, error)) {
        KeepAside(path_ + ": cannot be read (" + error + ")");
        return;
    }
    if (!Parse(text, path_, *this, error)) {
        values_.clear();
        KeepAside(error);
    }
}

void FileSettingsStore::KeepAside(const std::string& reason) {
    // Never overwrite an earlier copy: it may be the only trace of someone's progress.
    constexpr int kMostKept = 1000;
    std::string aside = path_ + ".corrupt";
    for (int n = 2; fs_->Exists(aside); ++n) {
        if (n > kMostKept) {
            report_("settings: " + reason + "; could not keep it aside (" + aside +
                    " and every name before it are taken), started from defaults");
            return;
        }
        aside = path_ + ".corrupt-" + std::to_string(n);
    }
    std::string error;
    if (fs_->Rename(path_, aside, error)) {
        report_("settings: " + reason + "; kept it as " + aside + " and started from defaults");
    } else {
        report_("settings: " + reason + "; could not keep it aside (" + error +
                "), started from defaults");
    }
}

void FileSettingsStore::Save() {
    const std::string temp = path_ + ".tmp-" + std::to_string(::getpid());
    const std::string data = Serialise(*this);
    std::string error;
    if (!fs_->Write(temp, data, error)) {
        fs_->Remove(temp);
        report_("settings: could not write " + temp + " (" + error + "); " + path_ + " kept");
        return;
    }
    if (!fs_->SyncFile(temp, error)) {
        fs_->Remove(temp);
        report_("settings: could not sync " + temp + " (" + error + "); " + path_ + " kept");
        return;
    }
    if (!fs_->Rename(temp, path_, error)) {
        fs_->Remove(temp);
        report_("settings: could not replace " + path_ + " (" + error + "); old file kept");
        return;
    }
    if (!fs_->SyncDirectory(DirectoryOf(path_), error)) {
        report_("settings: saved " + path_ + " but could not sync its folder (" + error + ")");
    }
}

}  // namespace engine
