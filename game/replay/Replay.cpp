/*
 * Turns a recorded game into bytes, then into text that can travel in a link, and back again.
 * Writer and Reader are mirror images, so Encode and the pair Decode and ReadGame must keep the
 * same fields in the same order. Decode checks the size, the magic and the versions before it
 * reads the body, then the length and the checksum. Reader remembers its first fault and yields
 * zeros from then on, so a caller can run through many reads and test ok() at the end. On failure
 * the caller gets nullopt and a phrase in the error string; on success that string is left alone.
 */
#include "game/replay/Replay.hpp"

#include <array>
#include <limits>

#include "engine/Crc32.hpp"

namespace game::replay {
namespace {

// The bytes: "OVR", the format, the rules version, then the game, then the CRC-32 of all
// before it. Numbers are LEB128 varints (signed ones zigzagged), names a length byte and ASCII.
// An event is one varint: the frames since the last event, shifted past three bits of kind,
// so a turn a few frames after the last takes a single byte.
constexpr std::array<std::uint8_t, 3> kMagic{'O', 'V', 'R'};
constexpr int kKindBits = 3;

// Appends without ever reporting a fault. Apart from the cut in Name it checks no limits: a count
// or level out of range is written as it is, and only Reader refuses it.
class Writer {
  public:
    void Byte(std::uint8_t b) { out_.push_back(b); }
    // Seven bits a byte, lowest first, with the high bit set while more follow: 300 becomes 0xAC
    // 0x02.
    void Unsigned(std::uint64_t v) {
        while (v >= 0x80) {
            out_.push_back(static_cast<std::uint8_t>(v | 0x80));
            v >>= 7;
        }
        out_.push_back(static_cast<std::uint8_t>(v));
    }
    // Zigzag puts the sign in the lowest bit so that small negative numbers stay short: 0, -1, 1,
    // -2 become 0, 1, 2, 3.
    void Signed(std::int64_t v) {
        Unsigned((static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63));
    }
    // A name past kMostName is cut, not refused. An empty one is written as a bare zero length,
    // which Reader::Name rejects, so names must not be empty if the replay is to be read back.
    void Name(std::string_view s) {
        const std::size_t n = s.size() < kMostName ? s.size() : kMostName;
        Byte(static_cast<std::uint8_t>(n));
        out_.insert(out_.end(), s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n));
    }
    // Always four bytes, lowest first, so a reader knows where the closing checksum ends.
    void Word(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            Byte(static_cast<std::uint8_t>(v >> (8 * i)));
        }
    }
    [[nodiscard]] std::vector<std::uint8_t>& bytes() { return out_; }

  private:
    std::vector<std::uint8_t> out_;
};

// Reads until the first fault, then reads nothing more; the fault is named once.
class Reader {
  public:
    // Holds only a view: the bytes must outlive the reader.
    explicit Reader(std::span<const std::uint8_t> in) : in_(in) {}

    [[nodiscard]] bool ok() const { return error_.empty(); }
    [[nodiscard]] const std::string& error() const { return error_; }
    [[nodiscard]] std::size_t at() const { return at_; }
    // Later calls change nothing, because faults after the first usually come from the zeros that
    // stand in for unread data.
    void Fail(std::string why) {
        if (error_.empty()) {
            error_ = std::move(why);
        }
    }

    // The zero given after a fault has its high bit clear, so it also ends a varint that is being
    // read.
    std::uint8_t Byte() {
        if (!ok()) {
            return 0;
        }
        if (at_ >= in_.size()) {
            Fail("it is cut short");
            return 0;
        }
        return in_[at_++];
    }
    std::uint64_t Unsigned() {
        std::uint64_t v = 0;
        // At most ten groups of seven bits, at shifts 0 to 63. If the input runs out midway, the
        // part read so far is returned, so the value means nothing until ok() has been checked.
        for (int shift = 0; shift < 64 && ok(); shift += 7) {
            const std::uint8_t b = Byte();
            v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
            if ((b & 0x80) == 0) {
                return v;
            }
        }
        Fail("it holds a number too long to be one");
        return 0;
    }
    std::int64_t Signed() {
        const std::uint64_t u = Unsigned();
        // Undoes the zigzag: 3 gives 1 ^ -1, which is -2.
        return static_cast<std::int64_t>(u >> 1) ^ -static_cast<std::int64_t>(u & 1);
    }
    std::int32_t Int32(const char* what) {
        // The range is tested at 64 bits, before the narrowing could wrap a large number into a
        // plausible one.
        const std::int64_t v = Signed();
        if (v < std::numeric_limits<std::int32_t>::min() ||
            v > std::numeric_limits<std::int32_t>::max()) {
            Fail(std::string("its ") + what + " is out of range");
            return 0;
        }
        return static_cast<std::int32_t>(v);
    }
    // The bound is tested before the caller reserves memory or loops on the count, so a few
    // damaged bytes cannot ask for a huge list.
    std::uint32_t Count(std::uint64_t most, const char* what) {
        const std::uint64_t v = Unsigned();
        if (v > most) {
            Fail(std::string("its ") + what + " (" + std::to_string(v) + ") is past the most, " +
                 std::to_string(most));
            return 0;
        }
        return static_cast<std::uint32_t>(v);
    }
    // A scene or object name: letters, digits and '_' only, so nothing odd reaches a log line.
    std::string Name(const char* what) {
        const std::size_t n = Byte();
        if (n == 0 || n > kMostName) {
            Fail(std::string("its ") + what + " name is empty or too long");
            return {};
        }
        std::string s;
        for (std::size_t i = 0; i < n && ok(); ++i) {
            const auto c = static_cast<char>(Byte());
            // The dot is accepted as well.
            const bool fits = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                              (c >= '0' && c <= '9') || c == '_' || c == '.';
            if (!fits) {
                Fail(std::string("its ") + what + " name holds a character no name has");
            }
            s.push_back(c);
        }
        return s;
    }
    std::uint32_t Word() {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            v |= static_cast<std::uint32_t>(Byte()) << (8 * i);
        }
        return v;
    }

  private:
    std::span<const std::uint8_t> in_;
    std::size_t at_{0};
    std::string error_;
};

// Rebuilds absolute frames by adding up the gaps. A varint of 41 is 5 << 3 | 1: five frames after
// the last event, kind 1. The button names must already be in the replay, since each press is
// checked against them.
void ReadEvents(Reader& in, Replay& r) {
    const std::uint32_t count = in.Count(kMostEvents, "event count");
    std::uint64_t frame = 0;
    r.events.reserve(count);
    for (std::uint32_t i = 0; i < count && in.ok(); ++i) {
        const std::uint64_t v = in.Unsigned();
        frame += v >> kKindBits;
        const auto kind = static_cast<std::uint8_t>(v & ((1u << kKindBits) - 1));
        // Three bits can hold eight values, so the unknown ones are refused here. The test relies
        // on FrozenPress being the highest kind.
        if (kind > static_cast<std::uint8_t>(Event::Kind::FrozenPress)) {
            in.Fail("event " + std::to_string(i + 1) + " is of no known kind");
        }
        // Tested at 64 bits on each pass, so the sum cannot overflow and the cast below loses
        // nothing in an event that is kept.
        if (frame > kMostFrames) {
            in.Fail("event " + std::to_string(i + 1) + " lies past an hour of play");
        }
        Event e;
        e.frame = static_cast<std::uint32_t>(frame);
        e.kind = static_cast<Event::Kind>(kind);
        if (e.press()) {
            e.button = in.Byte();
            if (e.button >= r.buttons.size()) {
                in.Fail("event " + std::to_string(i + 1) + " presses a button it does not name");
            }
        }
        r.events.push_back(e);
    }
}

// Reads on after a fault instead of returning: the loops stop on ok(), the other reads give zeros,
// and Decode throws the half-filled replay away.
void ReadGame(Reader& in, std::uint8_t format, Replay& r) {
    r.seed = in.Unsigned();
    const std::uint8_t flags = in.Byte();
    // Only the lowest bit has a meaning; a byte with any other bit set is refused rather than
    // ignored.
    if (flags > 1) {
        in.Fail("its mode is of no known kind");
    }
    r.endless = (flags & 1) != 0;
    r.scene = in.Name("scene");
    r.level = in.Int32("level");
    r.lives = in.Int32("lives");
    if (in.ok() && (r.level < 1 || r.level > 255 || r.lives < 1 || r.lives > 9)) {
        in.Fail("its level or lives are past what a game starts with");
    }
    const std::uint32_t options = in.Count(kMostOptions, "option count");
    for (std::uint32_t i = 0; i < options && in.ok(); ++i) {
        std::string key = in.Name("option");
        const std::int32_t value = in.Int32("option value");
        r.options.emplace_back(std::move(key), value);
    }
    const std::uint32_t buttons = in.Count(kMostButtons, "button count");
    for (std::uint32_t i = 0; i < buttons && in.ok(); ++i) {
        r.buttons.push_back(in.Name("button"));
    }
    ReadEvents(in, r);
    r.result.score = in.Int32("score");
    // The first format has no such field. The score then stays unset, which makes Encode pick the
    // first format again.
    if (format != kFirstFormat) {
        r.result.scoreTwo = in.Int32("second player's score");
    }
    r.result.level = in.Int32("level reached");
    r.result.frames = in.Count(kMostFrames, "length in frames");
    r.result.checksum = in.Word();
    r.result.seconds = in.Count(kMostFrames, "time played");
    // Gaps are never negative, so the last event has the highest frame and testing it covers them
    // all.
    if (in.ok() && !r.events.empty() && r.events.back().frame > r.result.frames) {
        in.Fail("an event lies past the game's end");
    }
}

// The inverse of kAlphabet, and the two must change together: 'a' is 26, '0' is 52. Anything else,
// '=' included, gives -1.
int Sextet(char c) {
    if (c >= 'A' && c <= 'Z') {
        return c - 'A';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 26;
    }
    if (c >= '0' && c <= '9') {
        return c - '0' + 52;
    }
    if (c == '-') {
        return 62;
    }
    return c == '_' ? 63 : -1;
}

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

}  // namespace

std::vector<std::uint8_t> Encode(const Replay& r) {
    Writer out;
    for (std::uint8_t b : kMagic) {
        out.Byte(b);
    }
    // A game without a second score is written in the first format, so the format byte tells the
    // reader whether that field follows.
    out.Byte(r.result.scoreTwo ? kFormat : kFirstFormat);
    out.Unsigned(r.rules);
    out.Unsigned(r.seed);
    out.Byte(r.endless ? 1 : 0);
    out.Name(r.scene);
    out.Signed(r.level);
    out.Signed(r.lives);
    out.Unsigned(r.options.size());
    for (const auto& [key, value] : r.options) {
        out.Name(key);
        out.Signed(value);
    }
    out.Unsigned(r.buttons.size());
    for (const std::string& name : r.buttons) {
        out.Name(name);
    }
    out.Unsigned(r.events.size());
    std::uint32_t last = 0;
    for (const Event& e : r.events) {
        // An event dated before its predecessor gets a gap of zero, as the gap is unsigned: frames
        // 10, 7, 12 are written as 10, 0, 2 and read back as 10, 10, 12.
        const std::uint64_t delta = e.frame >= last ? e.frame - last : 0;
        out.Unsigned((delta << kKindBits) | static_cast<std::uint64_t>(e.kind));
        last = e.frame >= last ? e.frame : last;
        if (e.press()) {
            out.Byte(e.button);
        }
    }
    out.Signed(r.result.score);
    if (r.result.scoreTwo) {
        out.Signed(*r.result.scoreTwo);
    }
    out.Signed(r.result.level);
    out.Unsigned(r.result.frames);
    out.Word(r.result.checksum);
    out.Unsigned(r.result.seconds);
    std::vector<std::uint8_t>& bytes = out.bytes();
    // The sum is taken before Word appends it, so it covers everything from the magic to the
    // seconds.
    out.Word(engine::Crc32(bytes.data(), bytes.size()));
    // A plain return would copy, because bytes is a reference into the writer.
    return std::move(bytes);
}

std::optional<Replay> Decode(std::span<const std::uint8_t> bytes, std::string& error) {
    if (bytes.size() > kMostBytes) {
        error = "it is " + std::to_string(bytes.size()) + " bytes, more than any replay (" +
                std::to_string(kMostBytes) + ")";
        return std::nullopt;
    }
    Reader in(bytes);
    for (std::uint8_t b : kMagic) {
        // Input that ends early gives a zero here, which matches no magic byte, so short input is
        // turned away too.
        if (in.Byte() != b) {
            error = bytes.empty() ? "it is empty" : "it is no replay (it does not start as one)";
            return std::nullopt;
        }
    }
    const std::uint8_t format = in.Byte();
    const std::uint64_t rules = in.Unsigned();
    if (!in.ok()) {
        error = in.error();
        return std::nullopt;
    }
    // Comes before the body and the checksum, since another version may lay out its fields
    // differently.
    if ((format != kFormat && format != kFirstFormat) || rules != kRulesVersion) {
        error = "made by a build of rules version " + std::to_string(rules) + " (format " +
                std::to_string(format) + "); this build plays rules version " +
                std::to_string(kRulesVersion) + " (formats " + std::to_string(kFirstFormat) +
                " to " + std::to_string(kFormat) + ")";
        return std::nullopt;
    }
    Replay r;
    r.rules = static_cast<std::uint32_t>(rules);
    ReadGame(in, format, r);
    // Must be noted before the next read moves on: the checksum covers the bytes up to here and
    // not itself.
    const std::size_t summed = in.at();
    const std::uint32_t crc = in.Word();
    if (in.ok() && in.at() != bytes.size()) {
        in.Fail("it has bytes past its end");
    }
    if (in.ok() && crc != engine::Crc32(bytes.data(), summed)) {
        in.Fail("it is damaged (its checksum does not match)");
    }
    if (!in.ok()) {
        error = "rules version " + std::to_string(rules) + ": " + in.error();
        return std::nullopt;
    }
    return r;
}

std::string ToText(const Replay& r) {
    const std::vector<std::uint8_t> bytes = Encode(r);
    std::string out;
    // Four characters for three bytes, rounded up without padding: 1, 2 and 3 bytes take 2, 3 and
    // 4 characters.
    out.reserve((bytes.size() * 4 + 2) / 3);
    std::uint32_t acc = 0;
    int bits = 0;
    for (std::uint8_t b : bytes) {
        // Old bits fall off the top of acc harmlessly; at most twelve are waiting at any time.
        acc = (acc << 8) | b;
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            out.push_back(kAlphabet[(acc >> bits) & 0x3F]);
        }
    }
    if (bits > 0) {
        // The last two or four bits are filled with zeros on the right. A lone byte 0x4F gives 19
        // and then 48, "Tw".
        out.push_back(kAlphabet[(acc << (6 - bits)) & 0x3F]);
    }
    return out;
}

std::optional<Replay> FromText(std::string_view text, std::string& error) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    // Dropped only at the very start, so whatever stands before the fragment in a link must be
    // gone already.
    if (text.starts_with(kLinkFragment)) {
        text.remove_prefix(kLinkFragment.size());
    }
    // The length ToText gives for kMostBytes, tested before any memory is reserved.
    if (text.size() > (kMostBytes * 4 + 2) / 3) {
        error = "it is " + std::to_string(text.size()) + " characters, more than any replay";
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() * 3 / 4);
    std::uint32_t acc = 0;
    int bits = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int v = Sextet(text[i]);
        if (v < 0) {
            // The position counts from after the trimmed blanks and fragment. A blank inside the
            // text ends up here.
            error = "character " + std::to_string(i + 1) + " is no part of a replay's text";
            return std::nullopt;
        }
        acc = (acc << 6) | static_cast<std::uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            // The cast keeps the lowest eight bits. Bits left when the text ends are dropped: two
            // characters carry twelve, one byte and the four zeros ToText added.
            bytes.push_back(static_cast<std::uint8_t>(acc >> bits));
        }
    }
    return Decode(bytes, error);
}

std::string Link(std::string_view page, const Replay& r) {
    // The page is cut at its first '#', so an old fragment is replaced; without one, find gives
    // npos and the whole page is kept.
    return std::string(page.substr(0, page.find('#'))) + std::string(kLinkFragment) + ToText(r);
}

}  // namespace game::replay
