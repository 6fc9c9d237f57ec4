#include "engine/FileSettingsStore.hpp"

#include <unistd.h>

#include <limits>
#include <sstream>
#include <toml++/toml.h>

namespace engine {

namespace {

std::string DirectoryOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Keys are written as TOML basic strings so any text a caller used survives the round trip.
std::string Quote(std::string_view key) {
    std::string out = "\"";
    for (const char c : key) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20 || u == 0x7f) {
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
            error = file + ':' + std::to_string(line) + ": \"" + std::string(key.str()) +
                    "\" must be a whole number";
            return false;
        }
        const std::int64_t v = value->get();
        if (v < std::numeric_limits<std::int32_t>::min() ||
            v > std::numeric_limits<std::int32_t>::max()) {
            error = file + ':' + std::to_string(line) + ": \"" + std::string(key.str()) +
                    "\" is outside the 32-bit range";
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
    std::string aside = path_ + ".corrupt";
    for (int n = 2; fs_->Exists(aside) && n < 1000; ++n) {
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
