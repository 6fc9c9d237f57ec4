/*
 * Turns the tables of an object's declaration into engine components, along with the readers for
 * colours, numbers, pairs and positions they need. ApplyEngineParts looks up each known key and
 * hands its table, wrapped in a Part, to the matching Apply method, which gets or adds the
 * component and overwrites the settings the table names. A fault is added to the loader's result
 * and reading goes on, so one load can report several. Buttons are only queued here, since their
 * operation is bound later, and picture and controller names are noted in the result as they are
 * read.
 */
#include <algorithm>
#include <optional>

#include "engine/Audio.hpp"
#include "engine/Rendering.hpp"
#include "engine/Scene.hpp"
#include "engine/Trigger.hpp"
#include "engine/Ui.hpp"
#include "game/data/Loader.hpp"

namespace game::loader {

// Takes "#rrggbb" or "#rrggbbaa", in either letter case. `out` is written only after every digit
// has passed, so a refused text leaves the earlier colour as it was. "#ff8000" gives 255/255 = 1,
// 128/255 = about 0.502 and 0, with alpha staying at its preset 1.
bool ParseColour(std::string_view s, engine::Colour& out) {
    if ((s.size() != 7 && s.size() != 9) || s.front() != '#') {
        return false;
    }
    float parts[4] = {1, 1, 1, 1};
    // Each i takes two digits from index 1 + i * 2. Seven characters give i = 0 to 2 and nine give
    // 0 to 3, so the length check above also keeps `parts` within its four entries.
    for (std::size_t i = 0; i * 2 + 1 < s.size(); ++i) {
        const auto hex = [](char c) -> int {
            if (c >= '0' && c <= '9')
                return c - '0';
            if (c >= 'a' && c <= 'f')
                return c - 'a' + 10;
            if (c >= 'A' && c <= 'F')
                return c - 'A' + 10;
            return -1;
        };
        const int hi = hex(s[1 + i * 2]);
        const int lo = hex(s[2 + i * 2]);
        if (hi < 0 || lo < 0) {
            return false;
        }
        parts[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    out = {parts[0], parts[1], parts[2], parts[3]};
    return true;
}

// Accepts TOML floats and integers alike, so 3 and 3.0 both work, and refuses magnitudes of 1e7 or
// more. `out` may already hold the refused number when this returns false, so callers must check
// the result before using it.
bool ReadNumber(const toml::node* n, float& out) {
    if (n == nullptr) {
        return false;
    }
    if (const auto* f = n->as_floating_point()) {
        out = static_cast<float>(f->get());
        // TOML can spell inf and nan, and a large double can overflow to infinity as a float, so
        // the check is made after the conversion.
        return std::isfinite(out) && std::abs(out) < 1e7f;
    }
    if (const auto* i = n->as_integer()) {
        out = static_cast<float>(i->get());
        return std::abs(out) < 1e7f;
    }
    return false;
}

// Exactly two numbers are needed. The first is stored before the second is read, so a failure can
// leave `out` half changed.
bool ReadPair(const toml::node& n, engine::Vec2& out) {
    const auto* a = n.as_array();
    return a != nullptr && a->size() == 2 && ReadNumber(a->get(0), out.x) &&
           ReadNumber(a->get(1), out.y);
}

// The settings of one engine part of an object (its sprite, its label, ...), each read with the
// fault it has named at its line.
class Loader::Part {
  public:
    // Holds references and a view, not copies: the loader, table, key text and file name must all
    // outlive the Part. It is built for a single Apply call and should not be stored.
    Part(Loader& loader, const toml::table& table, std::string_view what, const std::string& file)
        : loader_(loader), table_(table), what_(what), file_(file) {}

    [[nodiscard]] const toml::table& table() const noexcept { return table_; }
    [[nodiscard]] const std::string& file() const noexcept { return file_; }
    [[nodiscard]] const toml::node* Get(std::string_view key) const { return table_.get(key); }
    void Fail(const toml::node& at, const std::string& what) const {
        loader_.Fail(file_, at, what);
    }
    // Notes the picture or controller `key` names, for the scene checker.
    void NoteName(NameUse::Kind kind, std::string_view key) const {
        const toml::node* n = table_.get(key);
        const auto* text = n != nullptr ? n->as_string() : nullptr;
        if (text == nullptr || text->get().empty()) {
            return;
        }
        const int line = n->source().begin.line != 0 ? static_cast<int>(n->source().begin.line)
                                                     : loader_.currentLine_;
        loader_.result_.info.names.push_back(NameUse{kind, text->get(), SourceLine{file_, line}});
    }

    // Reports each unknown key at its own line and does not stop at the first. A setting newly
    // read by an Apply method must also be added to that method's list, or it is refused here.
    void CheckKeys(std::initializer_list<std::string_view> allowed) const {
        for (const auto& [key, value] : table_) {
            if (std::find(allowed.begin(), allowed.end(), key.str()) == allowed.end()) {
                Fail(value,
                     std::string(what_) + " has no setting \"" + std::string(key.str()) + "\"");
            }
        }
    }
    // Empty for both a missing key and one of the wrong type, but only the wrong type is recorded
    // as a fault. Callers can therefore treat empty as "leave the setting alone".
    [[nodiscard]] std::optional<std::string> Text(std::string_view key) const {
        const toml::node* n = table_.get(key);
        if (n == nullptr) {
            return std::nullopt;
        }
        if (const auto* s = n->as_string()) {
            return s->get();
        }
        Fail(*n, std::string(key) + " must be text");
        return std::nullopt;
    }
    // Callers pass the component's current value as the fallback, so a declaration that omits the
    // key keeps what an earlier layer set.
    [[nodiscard]] bool Flag(std::string_view key, bool fallback) const {
        const toml::node* n = table_.get(key);
        if (n == nullptr) {
            return fallback;
        }
        if (const auto* b = n->as_boolean()) {
            return b->get();
        }
        Fail(*n, std::string(key) + " must be true or false");
        return fallback;
    }
    [[nodiscard]] float Number(std::string_view key, float fallback) const {
        const toml::node* n = table_.get(key);
        float v = fallback;
        if (n != nullptr && !ReadNumber(n, v)) {
            Fail(*n, std::string(key) + " must be a number");
            return fallback;  // not the refused number: converting 1e10 to an int is undefined
        }
        return v;
    }
    void ReadColour(engine::Colour& into) const {
        if (const auto c = Text("colour")) {
            if (!ParseColour(*c, into)) {
                // The lookup cannot be null here, because Text has just returned a value for the
                // same key.
                Fail(*table_.get("colour"), "colour takes \"#rrggbb\" or \"#rrggbbaa\"");
            }
        }
    }

  private:
    Loader& loader_;
    const toml::table& table_;
    std::string_view what_;
    const std::string& file_;
};

namespace {

// An object can be declared in several layers. Reusing the component lets a later layer change
// some settings and keep the others, where adding a second one would split them.
template <class C>
C& AddOrGet(engine::SceneObject& o) {
    auto* c = o.GetComponent<C>();
    if (c == nullptr) {
        c = &o.AddComponent<C>();
    }
    return *c;
}

}  // namespace

// Takes a maze marker or written coordinates. A marker must resolve to exactly one cell, so one
// that is missing or repeated is a fault, as is any marker in a scene without a maze.
void Loader::ApplyPosition(engine::SceneObject& o, const toml::node& v, const std::string& file) {
    if (const auto* marker = v.as_string()) {
        const std::string& m = marker->get();
        const MazeLayout* maze = result_.info.maze ? &*result_.info.maze : nullptr;
        // The length test comes before m[0], so an empty or longer text finds no cells and falls
        // into the fault below.
        const auto cells =
            maze != nullptr && m.size() == 1 ? maze->Find(m[0]) : std::vector<Cell>{};
        if (cells.size() != 1) {
            Fail(file, v, "position \"" + m + "\" must name a maze marker that appears once");
            return;
        }
        // Column becomes x and row becomes y, with row 0 at the bottom of the grid: a marker at
        // column 13, row 11 lands at (13, 11, 0).
        o.SetPosition(
            {static_cast<float>(cells[0].column), static_cast<float>(cells[0].row), 0.0f});
        return;
    }
    const auto* a = v.as_array();
    // Starts at zero, so [x, y] gives z = 0. The object is moved only once all the numbers have
    // been read.
    engine::Vec3 p{};
    if (a == nullptr || a->size() < 2 || a->size() > 3 || !ReadNumber(a->get(0), p.x) ||
        !ReadNumber(a->get(1), p.y) || (a->size() == 3 && !ReadNumber(a->get(2), p.z))) {
        Fail(file, v, "position takes [x, y], [x, y, z] or a maze marker such as \"N\"");
        return;
    }
    o.SetLocalPosition(p);
}

void Loader::ApplyUiRect(engine::UiRect& rect, const toml::table& t, const std::string& file) {
    if (const auto* anchor = t.get("anchor")) {
        engine::Vec2 p{};
        if (!ReadPair(*anchor, p)) {
            Fail(file, *anchor, "anchor takes [x, y] from 0 to 1 across and up the screen");
        }
        // Both anchors get the same point, so the rectangle is pinned there and its extent comes
        // from `size` alone.
        rect.anchorMin = p;
        rect.anchorMax = p;
    }
    if (const auto* size = t.get("size")) {
        if (!ReadPair(*size, rect.size)) {
            Fail(file, *size, "size takes [width, height] in screen points");
        }
    }
}

void Loader::ApplySprite(engine::SceneObject& o, const Part& s) {
    s.CheckKeys({"name", "size", "order", "visible"});
    auto* r = &AddOrGet<engine::SpriteRenderer>(o);
    if (const auto n = s.Text("name")) {
        r->sprite = engine::Sprite(*n);
        s.NoteName(NameUse::Kind::Picture, "name");
    }
    if (const auto* size = s.Get("size"); size != nullptr && !ReadPair(*size, r->size)) {
        s.Fail(*size, "sprite size takes [width, height] in board units");
    }
    // The order passes through a float and back. Number keeps written values under 1e7, where
    // whole numbers are exact in a float and fit an int; a fraction is cut, so 2.7 becomes 2.
    r->sortingOrder = static_cast<int>(s.Number("order", static_cast<float>(r->sortingOrder)));
    r->enabled = s.Flag("visible", r->enabled);
}

void Loader::ApplyAnimator(engine::SceneObject& o, const Part& a) {
    a.CheckKeys({"controller", "enabled"});
    auto* anim = &AddOrGet<engine::Animator>(o);
    if (const auto c = a.Text("controller")) {
        anim->controller = engine::AnimatorController(*c);
        a.NoteName(NameUse::Kind::Controller, "controller");
    }
    anim->enabled = a.Flag("enabled", anim->enabled);
}

void Loader::ApplySound(engine::SceneObject& o, const Part& s) {
    s.CheckKeys({"clip", "loop", "volume", "playOnAwake"});
    auto* src = &AddOrGet<engine::SoundSource>(o);
    if (const auto c = s.Text("clip")) {
        src->clip = engine::AudioClip(*c);
    }
    src->loop = s.Flag("loop", src->loop);
    src->playOnAwake = s.Flag("playOnAwake", src->playOnAwake);
    // SetVolume runs only when the key is present. Otherwise the 1.0 fallback would undo a volume
    // set by an earlier layer.
    if (s.Get("volume") != nullptr) {
        src->SetVolume(s.Number("volume", 1.0f));
    }
}

void Loader::ApplyLabel(engine::SceneObject& o, const Part& l) {
    l.CheckKeys({"text", "anchor", "size", "font", "colour", "align", "enabled"});
    auto* label = &AddOrGet<engine::TextLabel>(o);
    if (const auto s = l.Text("text")) {
        label->text = *s;
    }
    ApplyUiRect(label->rect, l.table(), l.file());
    label->fontSize = l.Number("font", label->fontSize);
    l.ReadColour(label->colour);
    // Stored as -1, 0 or 1 for left, centre and right. An unknown word is a fault and leaves the
    // alignment unchanged.
    if (const auto align = l.Text("align")) {
        if (*align == "left") {
            label->align = -1;
        } else if (*align == "centre" || *align == "center") {
            label->align = 0;
        } else if (*align == "right") {
            label->align = 1;
        } else {
            l.Fail(*l.Get("align"), "align takes \"left\", \"centre\" or \"right\"");
        }
    }
    label->enabled = l.Flag("enabled", label->enabled);
}

void Loader::ApplyImage(engine::SceneObject& o, const Part& i) {
    i.CheckKeys({"sprite", "anchor", "size", "colour", "enabled"});
    auto* image = &AddOrGet<engine::Image>(o);
    if (const auto s = i.Text("sprite")) {
        image->sprite = engine::Sprite(*s);
        i.NoteName(NameUse::Kind::Picture, "sprite");
    }
    ApplyUiRect(image->rect, i.table(), i.file());
    i.ReadColour(image->colour);
    image->enabled = i.Flag("enabled", image->enabled);
}

// A button's operation is bound once every object has its components (BindButtons).
void Loader::ApplyButton(engine::SceneObject& o, const Part& b) {
    b.CheckKeys({"action", "target", "text", "anchor", "size"});
    auto* button = &AddOrGet<engine::Button>(o);
    ApplyUiRect(button->rect, b.table(), b.file());
    const auto action = b.Text("action");
    const auto target = b.Text("target");
    // Both keys must be in the same table: an action given by one layer is not combined with a
    // target given by another.
    if (!action || !target) {
        b.Fail(b.table(),
               "a button needs action = \"Class.Operation\" and target = \"object name\"");
        return;
    }
    const auto& ops = Operations();
    const auto op =
        std::find_if(ops.begin(), ops.end(), [&](const Operation& x) { return x.name == *action; });
    // The target may be declared after the button, since the Objects stage comes before the
    // declarations are applied.
    engine::SceneObject* to = result_.scene->FindAny(*target);
    // "Game.Restart" gives "Game". Without a dot, find returns npos and the whole text is taken.
    const std::string cls = action->substr(0, action->find('.'));
    const auto& kinds = ComponentKinds();
    const auto kind = std::find_if(kinds.begin(), kinds.end(),
                                   [&](const ComponentKind& k) { return k.name == cls; });
    // Only the first failing check is reported: operation, then target, then component class.
    if (op == ops.end()) {
        b.Fail(*b.Get("action"), "\"" + *action + "\" is not an operation a button can run");
    } else if (to == nullptr) {
        b.Fail(*b.Get("target"), "no scene object is named \"" + *target + "\"");
    } else if (kind == kinds.end()) {
        b.Fail(*b.Get("action"), "\"" + cls + "\" is not a component");
    } else {
        // Keeps raw pointers to the button, the operation and the target, so all three must stay
        // where they are until BindButtons has run.
        pendingButtons_.push_back({button, &*op, to, b.Text("text").value_or(""), b.file(),
                                   static_cast<int>(b.table().source().begin.line), cls});
        button->operation = *action;
    }
}

void Loader::ApplyTrigger(engine::SceneObject& o, const Part& tr) {
    tr.CheckKeys({"radius", "box", "offset"});
    auto* area = &AddOrGet<engine::TriggerArea>(o);
    // Each trigger table decides the shape afresh: with `box` it is a box and `radius` is not
    // read, and without `box` it is a circle, whatever an earlier layer chose.
    if (tr.Get("box") != nullptr) {
        area->shape = engine::TriggerArea::Shape::Box;
        if (!ReadPair(*tr.Get("box"), area->size)) {
            tr.Fail(*tr.Get("box"), "box takes [width, height] in board units");
        }
    } else {
        area->shape = engine::TriggerArea::Shape::Circle;
        area->radius = tr.Number("radius", area->radius);
    }
    if (const auto* off = tr.Get("offset"); off != nullptr && !ReadPair(*off, area->offset)) {
        tr.Fail(*off, "offset takes [x, y] in board units");
    }
}

// The parts the engine knows, each from a table of its own, in this order.
void Loader::ApplyEngineParts(engine::SceneObject& o, const toml::table& t,
                              const std::string& file) {
    using Applier = void (Loader::*)(engine::SceneObject&, const Part&);
    // Pairs each key with the method that reads its table. A new engine part needs an entry here.
    // The keys are literals, so the view a Part keeps of its key stays valid.
    const std::pair<std::string_view, Applier> kParts[] = {
        {"sprite", &Loader::ApplySprite},  {"animator", &Loader::ApplyAnimator},
        {"sound", &Loader::ApplySound},    {"label", &Loader::ApplyLabel},
        {"image", &Loader::ApplyImage},    {"button", &Loader::ApplyButton},
        {"trigger", &Loader::ApplyTrigger}};
    // Most declarations hold none of these parts: their few keys are looked through once.
    if (std::none_of(t.begin(), t.end(), [&kParts](const auto& entry) {
            return std::any_of(std::begin(kParts), std::end(kParts), [&entry](const auto& part) {
                return part.first == entry.first.str();
            });
        })) {
        return;
    }
    for (const auto& [key, apply] : kParts) {
        const toml::node* n = t.get(key);
        if (n == nullptr) {
            continue;
        }
        // Something like sprite = "x" is a fault of that part alone; the remaining parts are still
        // applied.
        if (n->as_table() == nullptr) {
            Fail(file, *n, std::string(key) + " takes a table: " + std::string(key) + " = { ... }");
            continue;
        }
        (this->*apply)(o, Part(*this, *n->as_table(), key, file));
    }
}

}  // namespace game::loader
