#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace engine {

// Signed 32-bit integers under text keys, kept across runs. A key never written reads 0.
// Reads are served from memory; Save makes every write so far durable.
class SettingsStore {
  public:
    SettingsStore() = default;
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;
    virtual ~SettingsStore() = default;

    [[nodiscard]] std::int32_t GetInt(std::string_view key) const;
    [[nodiscard]] bool HasKey(std::string_view key) const;
    void SetInt(std::string_view key, std::int32_t value);
    // Flushes the values to the device. Failures are logged, never thrown.
    virtual void Save() {}
    // True while saves are not reaching lasting storage, so the player can say progress is not
    // being saved. A store that keeps nothing past the run never claims to save, so it is false.
    [[nodiscard]] virtual bool savesFailing() const { return false; }

    [[nodiscard]] const std::map<std::string, std::int32_t, std::less<>>& values() const noexcept {
        return values_;
    }

    // Where `key` was read from, for a message about its value: "FILE:LINE" when the file the
    // store opened held it, else that file alone ("settings" for a store that read none).
    [[nodiscard]] std::string Where(std::string_view key) const;
    using Lines = std::map<std::string, std::size_t, std::less<>>;
    // The file the values were read from and the line of each key in it.
    void ReadFrom(std::string file, Lines lines);

  protected:
    std::map<std::string, std::int32_t, std::less<>> values_;

  private:
    std::string origin_{"settings"};
    Lines lines_;
};

}  // namespace engine
