/*
 * Turns values from a TOML scene file into fields of engine components, and operation names into
 * calls on them. ComponentKinds pairs a component's name with a function that finds or adds it and
 * with a setter per field. A setter hands the value to the ReadField overload picked by the
 * member's type, which checks it and stores the result. Faults are gathered in the FieldContext's
 * error list rather than stopping the read. Objects are looked up by name while a field is read,
 * so they must be in the scene by then. Operations pairs names with functions that test a target
 * and bind a call to its component.
 */
#include "game/data/Fields.hpp"

#include <cmath>
#include <cstdint>
#include <iomanip>
#include <limits>
#include <sstream>

#include "engine/Audio.hpp"
#include "engine/Rendering.hpp"
#include "engine/Scene.hpp"
#include "engine/Ui.hpp"
#include "game/data/MazeLayout.hpp"
#include "game/data/SceneLoader.hpp"
#include "game/frontend/ControlsPage.hpp"
#include "game/frontend/Decorations.hpp"
#include "game/frontend/GameMenu.hpp"
#include "game/frontend/LevelPage.hpp"
#include "game/frontend/MainMenu.hpp"
#include "game/frontend/OptionsPage.hpp"
#include "game/frontend/ScoresPage.hpp"
#include "game/ghosts/Ghost.hpp"
#include "game/hero/Nomlet.hpp"
#include "game/maze/Node.hpp"
#include "game/maze/Tile.hpp"
#include "game/play/BonusItem.hpp"
#include "game/play/GameBoard.hpp"
#include "game/services/Loadads.hpp"

namespace game {

// Appends one "file:line: what" entry, such as "a.toml:12: speed must be a number". It neither
// throws nor stops anything, so the caller has to return or skip the store itself, and one read
// can report several faults. The method can be const because errors is a reference to a list held
// elsewhere.
void FieldContext::Fail(const toml::node& at, const std::string& what) const {
    // Values a level's [hero] and [[ghost]] tables hand on keep no place of their own.
    errors.push_back(file + ':' + std::to_string(LineOf(at)) + ": " + what);
}

// Returns null both for a value that is not text and for a name the scene does not hold, and has
// logged the reason in either case. Callers such as ComponentOf and NodeOf therefore pass the null
// on without a second message.
engine::SceneObject* FieldContext::Object(const toml::node& value, std::string_view field) const {
    const auto* name = value.as_string();
    if (name == nullptr) {
        Fail(value, std::string(field) + " names a scene object: give its name as text");
        return nullptr;
    }
    engine::SceneObject* o = scene.FindAny(name->get());
    if (o == nullptr) {
        Fail(value, std::string(field) + ": no scene object is named \"" + name->get() + "\"");
    }
    return o;
}

// Picks the bound by the field's name alone, whatever component it sits on. Names are compared
// exactly, case included, and one that is not listed gets Pace::None, which means no bound.
Pace PaceOf(std::string_view field) {
    // The keys must match the spelling ORBIVALE_FIELD takes from the members, "clydereleaseTimer"
    // with its small r included. Renaming a member without changing its entry here drops the bound
    // without any message, and a new speed or duration field is bounded only once it is listed.
    static const std::pair<std::string_view, Pace> kFields[] = {
        {"speed", Pace::Speed},
        {"movespeed", Pace::Speed},
        {"normalMoveSpeed", Pace::Speed},
        {"frightenedModeMoveSpeed", Pace::Speed},
        {"consumeMoveSpeed", Pace::Speed},
        {"pinkyReleaseTimer", Pace::Seconds},
        {"inkyReleaseTimer", Pace::Seconds},
        {"clydereleaseTimer", Pace::Seconds},
        {"frightenedModeDuration", Pace::Seconds},
        {"startBlinkingAt", Pace::Seconds},
        {"scatterModeTimer1", Pace::Seconds},
        {"chaseModeTimer1", Pace::Seconds},
        {"scatterModeTimer2", Pace::Seconds},
        {"chaseModeTimer2", Pace::Seconds},
        {"scatterModeTimer3", Pace::Seconds},
        {"chaseModeTimer3", Pace::Seconds},
        {"scatterModeTimer4", Pace::Seconds},
        {"chaseModeTimer4", Pace::Seconds},
        {"blinkIntervalTime", Pace::Interval},
    };
    for (const auto& [name, pace] : kFields) {
        if (name == field) {
            return pace;
        }
    }
    return Pace::None;
}

// Starts the message before it knows whether there is a fault; the accepted cases drop the text
// and return "". For speed = 31 the whole result is "speed is 31; a speed is more than 0 and at
// most 30 units a second".
std::string PaceFault(std::string_view field, double v) {
    std::ostringstream out;
    out << field << " is ";
    // Whole values print without a fraction or exponent. The 1e15 limit keeps the cast within long
    // long, and it also sends infinity, which equals its own truncation, to the other branch.
    if (v == std::trunc(v) && std::abs(v) < 1e15) {
        out << static_cast<long long>(v);
    } else {
        // A float widened to double carries noise in its later digits: 30.1f becomes about
        // 30.1000004, which seven digits print as 30.1 again.
        out << std::setprecision(7) << v;  // as many digits as a float holds
    }
    switch (PaceOf(field)) {
        case Pace::None:
            return {};
        case Pace::Speed:
            // The tests ask whether the value is inside the range, not outside it, so a NaN fails
            // both comparisons and is reported as a fault.
            if (v > 0.0 && v <= kMaxSpeed) {
                return {};
            }
            out << "; a speed is more than 0 and at most " << kMaxSpeed << " units a second";
            break;
        case Pace::Seconds:
            // Zero is allowed here, unlike for a speed or an interval, so a phase or a release
            // timer may be set to last no time at all.
            if (v >= 0.0 && v <= kMaxSeconds) {
                return {};
            }
            out << "; a duration is 0 to " << kMaxSeconds << " seconds";
            break;
        case Pace::Interval:
            if (v > 0.0 && v <= kMaxSeconds) {
                return {};
            }
            out << "; an interval is more than 0 and at most " << kMaxSeconds << " seconds";
            break;
    }
    return out.str();
}

namespace {

// Gives null when the node holds another type, with no conversion: the integer 1 is not taken for
// a bool.
template <class T>
const toml::value<T>* As(const toml::node& n) {
    return n.as<T>();
}

// Takes a TOML integer as well as a float, so both 10 and 10.0 will do. On a false return `out`
// may already hold the unusable number, so callers should read into a local, as the float
// ReadField does.
bool ReadFloat(const toml::node& n, float& out) {
    if (const auto* f = n.as_floating_point()) {
        out = static_cast<float>(f->get());
        // TOML can spell inf and nan as ordinary floats; they are turned away here, before they
        // can reach a component.
        return std::isfinite(out);
    }
    if (const auto* i = n.as_integer()) {
        // Whole numbers beyond 2^24 may be rounded, since a float has 24 bits of precision:
        // 16777217 is stored as 16777216.
        out = static_cast<float>(i->get());
        return true;
    }
    return false;
}

// Reuses a component the object already has, so naming the same kind again sets fields on the
// existing one instead of adding a duplicate. It returns the base type so that an instance for any
// component class fits ComponentKind::addOrGet.
template <class C>
engine::Component& AddOrGet(engine::SceneObject& o) {
    if (auto* c = o.GetComponent<C>()) {
        return *c;
    }
    return o.AddComponent<C>();
}

// Finds the named object and then the component on it. A missing object was reported by Object, so
// only a missing component is logged here, with `kind` as the readable word for it, as in "has no
// image".
template <class UiT>
UiT* ComponentOf(const FieldContext& ctx, const toml::node& value, std::string_view field,
                 const char* kind) {
    engine::SceneObject* o = ctx.Object(value, field);
    if (o == nullptr) {
        return nullptr;
    }
    auto* c = o->GetComponent<UiT>();
    if (c == nullptr) {
        ctx.Fail(value, std::string(field) + ": \"" + o->name() + "\" has no " + kind);
    }
    return c;
}

// Accepts three spellings of a junction: a [column, row] pair, a one-character maze marker, or an
// object's name. All three end in a scene object that must carry a Node. The marker form applies
// only when ctx.maze is set; without a layout, a one-character text is looked up as an object
// name.
Node* NodeOf(const FieldContext& ctx, const toml::node& value, std::string_view field) {
    engine::SceneObject* o = nullptr;
    if (const auto* cell = value.as_array()) {
        // The size is tested before get() because an index past the end gives null, which must not
        // be dereferenced. A list of another length and a pair with a non-integer in it, such as
        // [3.0, 4], both leave a null and share the message below.
        const auto* c = cell->size() == 2 ? cell->get(0)->as_integer() : nullptr;
        const auto* r = cell->size() == 2 ? cell->get(1)->as_integer() : nullptr;
        if (c == nullptr || r == nullptr) {
            ctx.Fail(value, std::string(field) + " takes [column, row] or an object's name");
            return nullptr;
        }
        // Cells are found by their object names, column first: [13, 4] becomes "Cell_13_4". This
        // has to agree with the names the maze's cell objects are given, and the marker branch
        // below builds the same form.
        const std::string name =
            "Cell_" + std::to_string(c->get()) + "_" + std::to_string(r->get());
        o = ctx.scene.FindAny(name);
        if (o == nullptr) {
            ctx.Fail(value, std::string(field) + ": [" + std::to_string(c->get()) + ", " +
                                std::to_string(r->get()) + "] is not a corridor cell of the maze");
            return nullptr;
        }
    } else if (const auto* marker = value.as_string();
               marker != nullptr && marker->get().size() == 1 && ctx.maze != nullptr) {
        // With a layout present, one character is taken as a marker and never tried as an object
        // name, so an object with a one-character name cannot be reached this way.
        const auto cells = ctx.maze->Find(marker->get()[0]);
        // Both no match and several matches are refused, since the field holds a single node and
        // nothing here could choose between two cells.
        if (cells.size() != 1) {
            ctx.Fail(value, std::string(field) + ": the maze marker \"" + marker->get() +
                                "\" must appear exactly once");
            return nullptr;
        }
        o = ctx.scene.FindAny("Cell_" + std::to_string(cells[0].column) + "_" +
                              std::to_string(cells[0].row));
    } else {
        o = ctx.Object(value, field);
        if (o == nullptr) {
            return nullptr;
        }
    }
    if (o == nullptr) {
        return nullptr;
    }
    // A corridor cell can exist as an object without being a junction, so finding the object is
    // not enough.
    auto* node = o->GetComponent<Node>();
    if (node == nullptr) {
        ctx.Fail(value, std::string(field) + ": \"" + o->name() + "\" is not a junction");
    }
    return node;
}

// One reader per field type; the type of the member picks it.
void ReadField(bool& f, std::string_view field, const toml::node& v, FieldContext& ctx) {
    // On a wrong type the member keeps the value it had; the number, asset name and ghost type
    // readers do the same. The readers that look up objects store null instead.
    if (const auto* b = As<bool>(v)) {
        f = b->get();
    } else {
        ctx.Fail(v, std::string(field) + " must be true or false");
    }
}

// TOML integers have 64 bits, so the range is tested before the value is narrowed: 3000000000 is
// refused rather than wrapped, being above 2147483647. PaceFault then applies the field's bound; a
// 32-bit integer converts to double exactly, so that test loses nothing.
void ReadField(std::int32_t& f, std::string_view field, const toml::node& v, FieldContext& ctx) {
    const auto* i = As<std::int64_t>(v);
    if (i == nullptr || i->get() < std::numeric_limits<std::int32_t>::min() ||
        i->get() > std::numeric_limits<std::int32_t>::max()) {
        ctx.Fail(v, std::string(field) + " must be a whole number in the 32-bit range");
    } else if (const std::string fault = PaceFault(field, static_cast<double>(i->get()));
               !fault.empty()) {
        ctx.Fail(v, fault);
    } else {
        f = static_cast<std::int32_t>(i->get());
    }
}

// Reads into a local and assigns only after both checks, so a refused number never reaches the
// component. The pace check sees the value after rounding to float, which is the value that would
// be stored.
void ReadField(float& f, std::string_view field, const toml::node& v, FieldContext& ctx) {
    float read = 0.0f;
    if (!ReadFloat(v, read)) {
        ctx.Fail(v, std::string(field) + " must be a number");
    } else if (const std::string fault = PaceFault(field, read); !fault.empty()) {
        ctx.Fail(v, fault);
    } else {
        f = read;
    }
}

// A picture, a clip or a controller, by name.
template <class T>
void ReadAssetName(T& f, std::string_view field, const toml::node& v, FieldContext& ctx) {
    // Only the type of the value is checked here. Whether an asset of that name exists is not
    // asked, so a misspelt name is accepted at this point.
    if (const auto* s = v.as_string()) {
        f = T(s->get());
    } else {
        ctx.Fail(v, std::string(field) + " names a picture, clip or controller: give it as text");
    }
}

// Records a name together with the file and line it was written on, so a later check can point
// back to it. Nothing is recorded when ctx.names is null or the name is empty, which lets a caller
// that does not want the list leave it unset.
void NoteName(NameUse::Kind kind, std::string_view name, const toml::node& v,
              const FieldContext& ctx) {
    if (ctx.names != nullptr && !name.empty()) {
        ctx.names->push_back(NameUse{kind, std::string(name), SourceLine{ctx.file, ctx.LineOf(v)}});
    }
}

void ReadField(engine::Sprite& f, std::string_view field, const toml::node& v, FieldContext& ctx) {
    ReadAssetName(f, field, v, ctx);
    NoteName(NameUse::Kind::Picture, f.Name(), v, ctx);
}

// Unlike pictures and controllers, a clip's name is not added to ctx.names.
void ReadField(engine::AudioClip& f, std::string_view field, const toml::node& v,
               FieldContext& ctx) {
    ReadAssetName(f, field, v, ctx);
}

void ReadField(engine::AnimatorController& f, std::string_view field, const toml::node& v,
               FieldContext& ctx) {
    ReadAssetName(f, field, v, ctx);
    NoteName(NameUse::Kind::Controller, f.Name(), v, ctx);
}

// A failed lookup stores null over whatever the member held, and Object has logged why.
void ReadField(engine::SceneObject*& f, std::string_view field, const toml::node& v,
               FieldContext& ctx) {
    f = ctx.Object(v, field);
}

void ReadField(engine::TextLabel*& f, std::string_view field, const toml::node& v,
               FieldContext& ctx) {
    f = ComponentOf<engine::TextLabel>(ctx, v, field, "text label");
}

void ReadField(engine::Image*& f, std::string_view field, const toml::node& v, FieldContext& ctx) {
    f = ComponentOf<engine::Image>(ctx, v, field, "image");
}

void ReadField(engine::SoundSource*& f, std::string_view field, const toml::node& v,
               FieldContext& ctx) {
    f = ComponentOf<engine::SoundSource>(ctx, v, field, "sound source");
}

void ReadField(Node*& f, std::string_view field, const toml::node& v, FieldContext& ctx) {
    f = NodeOf(ctx, v, field);
}

// A list of objects, or of their images, each read as a field of its own.
template <class P>
void ReadField(std::vector<P*>& f, std::string_view field, const toml::node& v, FieldContext& ctx) {
    // A single name is not accepted in place of a list, so even one object has to be written in
    // brackets. Elements go through the ReadField overload for P*, which must be declared above
    // this template: argument-dependent lookup does not search the unnamed namespace, so one
    // declared below would not be found.
    const auto* list = v.as_array();
    if (list == nullptr) {
        ctx.Fail(v, std::string(field) + " takes a list of scene object names");
        return;
    }
    // The list in the file replaces the member's contents; without this, setting the field twice
    // would append.
    f.clear();
    for (const auto& item : *list) {
        P* one = nullptr;
        ReadField(one, field, item, ctx);
        // An element that failed is pushed as null to keep the positions of the rest: if the
        // second of three names is unknown, the third still lands at index 2.
        f.push_back(one);
    }
}

// A value that is not text is looked up as an empty name, so it needs no message of its own.
void ReadField(GhostType& f, std::string_view field, const toml::node& v, FieldContext& ctx) {
    const auto* s = v.as_string();
    const std::string name = s != nullptr ? s->get() : std::string();
    if (const auto type = GhostTypeNamed(name)) {
        f = *type;
        return;
    }
    std::string names;
    // Builds the choices from the same table that defines them, so the message follows when a type
    // is added. The first name gets no separator, the last gets " or " and those between get ", ",
    // as in "a", "b" or "c".
    for (std::size_t i = 0; i < kGhostTypeNames.size(); ++i) {
        names += i == 0 ? "" : i + 1 == kGhostTypeNames.size() ? " or " : ", ";
        names += '"' + std::string(kGhostTypeNames[i].second) + '"';
    }
    ctx.Fail(v, std::string(field) + " must be " + names);
}

// Wraps a pointer to member in a function of one common type, so that fields of different classes
// and types fit in one table. The cast to C is unchecked: the component passed in must be the one
// made by addOrGet of the same ComponentKind. The closure keeps `field` as a view, so its text
// must outlive the setter, as a string literal does. ReadField overloads have to be declared above
// this point to be found.
template <class C, class T>
FieldSetter Setter(std::string_view field, T C::*member) {
    return [field, member](engine::Component& comp, const toml::node& v, FieldContext& ctx) {
        ReadField(static_cast<C&>(comp).*member, field, v, ctx);
    };
}

// Uses the member's own spelling as the key in the scene files, so renaming a member also changes
// the files' format and must be matched in them and in PaceOf. The first argument may be a local
// alias, since it serves only to name the member.
#define ORBIVALE_FIELD(Class, name)            \
    std::pair<std::string_view, FieldSetter> { \
#name, Setter(#name, &Class::name)     \
    }

// The field types come from the GameBoard members themselves; a member whose type has no ReadField
// overload fails to compile here. Of these fields, blinkIntervalTime is held to a pace and must be
// more than 0.
ComponentKind GameBoardKind() {
    using G = GameBoard;
    return {"GameBoard",
            AddOrGet<G>,
            {ORBIVALE_FIELD(G, blinkIntervalTime),
             ORBIVALE_FIELD(G, backgroundAudioNormal),
             ORBIVALE_FIELD(G, backgroundAudioFrightened),
             ORBIVALE_FIELD(G, backgroundAudioDeath),
             ORBIVALE_FIELD(G, consumedGhostAudioClip),
             ORBIVALE_FIELD(G, CLICKSOUND),
             ORBIVALE_FIELD(G, clickaudiosource),
             ORBIVALE_FIELD(G, PlayerText),
             ORBIVALE_FIELD(G, ReadyText),
             ORBIVALE_FIELD(G, guide),
             ORBIVALE_FIELD(G, highScoreText),
             ORBIVALE_FIELD(G, failhighsc),
             ORBIVALE_FIELD(G, fascore),
             ORBIVALE_FIELD(G, topTenText),
             ORBIVALE_FIELD(G, playerOneScoreText),
             ORBIVALE_FIELD(G, playerTwoScoreText),
             ORBIVALE_FIELD(G, levelno),
             ORBIVALE_FIELD(G, playerLives2),
             ORBIVALE_FIELD(G, playerLives3),
             ORBIVALE_FIELD(G, playerLives4),
             ORBIVALE_FIELD(G, playerLives5),
             ORBIVALE_FIELD(G, consumedGhostScoreText),
             ORBIVALE_FIELD(G, mazeBlue),
             ORBIVALE_FIELD(G, mazeWhite),
             ORBIVALE_FIELD(G, musicOn),
             ORBIVALE_FIELD(G, musicOff),
             ORBIVALE_FIELD(G, soundOn),
             ORBIVALE_FIELD(G, soundOff),
             ORBIVALE_FIELD(G, PausePage),
             ORBIVALE_FIELD(G, settingpanel),
             ORBIVALE_FIELD(G, settingPage),
             ORBIVALE_FIELD(G, failedPage),
             ORBIVALE_FIELD(G, SoundButton),
             ORBIVALE_FIELD(G, HapticsButton),
             ORBIVALE_FIELD(G, hapticsOn),
             ORBIVALE_FIELD(G, hapticsOff),
             ORBIVALE_FIELD(G, MusicButton),
             ORBIVALE_FIELD(G, Ball),
             ORBIVALE_FIELD(G, levelImages),
             ORBIVALE_FIELD(G, BonusItemfood),
             ORBIVALE_FIELD(G, PlayerTwoText),
             ORBIVALE_FIELD(G, playerGameOverText),
             ORBIVALE_FIELD(G, onePlayerHud),
             ORBIVALE_FIELD(G, twoPlayerHud),
             ORBIVALE_FIELD(G, oneUpText),
             ORBIVALE_FIELD(G, twoUpText),
             ORBIVALE_FIELD(G, oneUpScoreText),
             ORBIVALE_FIELD(G, failOneUpScore),
             ORBIVALE_FIELD(G, failTwoUpScore),
             ORBIVALE_FIELD(G, pausePlayerText)}};
}

// Members left out of this list cannot be set from a scene file. Here speed falls under the Speed
// bound, so 0 is refused as well as anything above 30.
ComponentKind NomletKind() {
    using N = Nomlet;
    return {
        "Nomlet",
        AddOrGet<N>,
        {ORBIVALE_FIELD(N, chomp1), ORBIVALE_FIELD(N, chomp2), ORBIVALE_FIELD(N, arrowUp),
         ORBIVALE_FIELD(N, arrowDown), ORBIVALE_FIELD(N, arrowLeft), ORBIVALE_FIELD(N, arrowRight),
         ORBIVALE_FIELD(N, chompAnimation), ORBIVALE_FIELD(N, deathAnimation),
         ORBIVALE_FIELD(N, speed), ORBIVALE_FIELD(N, canMove), ORBIVALE_FIELD(N, idealSprite),
         ORBIVALE_FIELD(N, tempspeed), ORBIVALE_FIELD(N, pausefirst)}};
}

// Most of the names in PaceOf's table belong to this kind: its four move speeds, the release
// timers listed there, and the scatter, chase and fright durations. A bad value is reported at its
// own line and the ghost keeps what it had for that field.
ComponentKind GhostKind() {
    using H = Ghost;
    return {"Ghost",
            AddOrGet<H>,
            {ORBIVALE_FIELD(H, movespeed),
             ORBIVALE_FIELD(H, normalMoveSpeed),
             ORBIVALE_FIELD(H, frightenedModeMoveSpeed),
             ORBIVALE_FIELD(H, consumeMoveSpeed),
             ORBIVALE_FIELD(H, canMove),
             ORBIVALE_FIELD(H, startingPosition),
             ORBIVALE_FIELD(H, homeNode),
             ORBIVALE_FIELD(H, ghostHouse),
             ORBIVALE_FIELD(H, pinkyReleaseTimer),
             ORBIVALE_FIELD(H, inkyReleaseTimer),
             ORBIVALE_FIELD(H, clydereleaseTimer),
             ORBIVALE_FIELD(H, ghostreleaseTimer),
             ORBIVALE_FIELD(H, isInGhostHouse),
             ORBIVALE_FIELD(H, frightenedModeDuration),
             ORBIVALE_FIELD(H, startBlinkingAt),
             ORBIVALE_FIELD(H, scatterModeTimer1),
             ORBIVALE_FIELD(H, chaseModeTimer1),
             ORBIVALE_FIELD(H, scatterModeTimer2),
             ORBIVALE_FIELD(H, chaseModeTimer2),
             ORBIVALE_FIELD(H, scatterModeTimer3),
             ORBIVALE_FIELD(H, chaseModeTimer3),
             ORBIVALE_FIELD(H, scatterModeTimer4),
             ORBIVALE_FIELD(H, chaseModeTimer4),
             ORBIVALE_FIELD(H, eyesUp),
             ORBIVALE_FIELD(H, eyesDown),
             ORBIVALE_FIELD(H, eyesRight),
             ORBIVALE_FIELD(H, eyesLeft),
             ORBIVALE_FIELD(H, ghostUp),
             ORBIVALE_FIELD(H, ghostDown),
             ORBIVALE_FIELD(H, ghostLeft),
             ORBIVALE_FIELD(H, ghostRight),
             ORBIVALE_FIELD(H, GhostWhite),
             ORBIVALE_FIELD(H, GhostBlue),
             ORBIVALE_FIELD(H, ghostType)}};
}

// The keys follow the members letter for letter, so a file has to write poatalReciever as it
// stands here.
ComponentKind TileKind() {
    using T = Tile;
    return {"Tile",
            AddOrGet<T>,
            {ORBIVALE_FIELD(T, isPortal), ORBIVALE_FIELD(T, isPellet),
             ORBIVALE_FIELD(T, isSuperPellet), ORBIVALE_FIELD(T, isGhostHouseEntrance),
             ORBIVALE_FIELD(T, isGhostHouse), ORBIVALE_FIELD(T, isBonusItem),
             ORBIVALE_FIELD(T, pointValue), ORBIVALE_FIELD(T, poatalReciever)}};
}

ComponentKind GameMenuKind() {
    using M = GameMenu;
    return {"GameMenu",
            AddOrGet<M>,
            {ORBIVALE_FIELD(M, playerText1), ORBIVALE_FIELD(M, playerText2),
             ORBIVALE_FIELD(M, playerSelector), ORBIVALE_FIELD(M, HomePage),
             ORBIVALE_FIELD(M, levelPage), ORBIVALE_FIELD(M, SelectionMode),
             ORBIVALE_FIELD(M, clicksound), ORBIVALE_FIELD(M, bestText),
             ORBIVALE_FIELD(M, puzzleBestText), ORBIVALE_FIELD(M, SoundButton),
             ORBIVALE_FIELD(M, soundOn), ORBIVALE_FIELD(M, soundOff)}};
}

ComponentKind LevelPageKind() {
    using L = LevelPage;
    return {"LevelPage",
            AddOrGet<L>,
            {ORBIVALE_FIELD(L, lvlfont), ORBIVALE_FIELD(L, locker), ORBIVALE_FIELD(L, finished),
             ORBIVALE_FIELD(L, LevelSelectMenu), ORBIVALE_FIELD(L, Loading)}};
}

ComponentKind OptionsPageKind() {
    using O = OptionsPage;
    return {
        "OptionsPage",
        AddOrGet<O>,
        {ORBIVALE_FIELD(O, speedText), ORBIVALE_FIELD(O, livesText), ORBIVALE_FIELD(O, flashText),
         ORBIVALE_FIELD(O, soundText), ORBIVALE_FIELD(O, musicText), ORBIVALE_FIELD(O, swipeText),
         ORBIVALE_FIELD(O, inPlay)}};
}

// Makes an operation that hands the button's text to a member function taking a const
// std::string&. The component is looked up once, when binding, and its pointer is kept, so the
// call must not outlive the component. Check accepts first: bind does not test for null. The text
// is copied into the call, so the caller's string may go away.
template <class C>
Operation TextOp(std::string_view name, void (C::*op)(const std::string&)) {
    return {name, true,
            [](const engine::SceneObject& target) { return target.GetComponent<C>() != nullptr; },
            [op](engine::SceneObject& target, const std::string& text) {
                C* c = target.GetComponent<C>();
                return std::function<void()>([c, op, text] { (c->*op)(text); });
            }};
}

// For components with nothing to set: a scene file can add one, but there are no fields to look
// up.
template <class C>
ComponentKind Plain(std::string_view name) {
    return {name, AddOrGet<C>, {}};
}

// The counterpart of TextOp for member functions without arguments: takesText is false and bind
// ignores the text it is given. The same conditions hold, accepts before bind and a component that
// outlives the call.
template <class C>
Operation Op(std::string_view name, void (C::*op)()) {
    return {name, false,
            [](const engine::SceneObject& target) { return target.GetComponent<C>() != nullptr; },
            [op](engine::SceneObject& target, const std::string&) {
                C* c = target.GetComponent<C>();
                return std::function<void()>([c, op] { (c->*op)(); });
            }};
}

}  // namespace

// Built on the first call and kept for the rest of the program, so references and pointers into it
// stay valid as long as nobody changes it; the const return sees to that for callers.
const std::vector<ComponentKind>& ComponentKinds() {
    static const std::vector<ComponentKind> kinds = [] {
        std::vector<ComponentKind> k;
        k.push_back(GameBoardKind());
        k.push_back(NomletKind());
        k.push_back(GhostKind());
        k.push_back(TileKind());
        k.push_back(GameMenuKind());
        k.push_back(LevelPageKind());
        k.push_back(OptionsPageKind());
        // Kinds with two fields or fewer are written in place; the larger ones have a function of
        // their own above, where a short alias keeps the list readable.
        k.push_back(
            {"ControlsPage", AddOrGet<ControlsPage>, {ORBIVALE_FIELD(ControlsPage, statusText)}});
        k.push_back({"ScoresPage", AddOrGet<ScoresPage>, {ORBIVALE_FIELD(ScoresPage, shareText)}});
        k.push_back({"MainMenu", AddOrGet<MainMenu>, {ORBIVALE_FIELD(MainMenu, Loading)}});
        k.push_back({"BonusItem", AddOrGet<BonusItem>, {}});
        k.push_back({"Running",
                     AddOrGet<Running>,
                     {ORBIVALE_FIELD(Running, pointA), ORBIVALE_FIELD(Running, pointB)}});
        k.push_back({"ReadyAnimation",
                     AddOrGet<ReadyAnimation>,
                     {ORBIVALE_FIELD(ReadyAnimation, clockwiserot)}});
        k.push_back(Plain<Loadads>("Loadads"));
        k.push_back(Plain<mapset>("mapset"));
        k.push_back(Plain<music>("music"));
        k.push_back(Plain<soundMusic>("soundMusic"));
        return k;
    }();
    return kinds;
}

// A name here is the text a button's binding uses, so changing one breaks the scenes that refer to
// it, while the member function behind it can be renamed freely. The part before the dot tells
// which component the target must have, but accepts is what tests it, so the two have to be kept
// in step by hand.
const std::vector<Operation>& Operations() {
    static const std::vector<Operation> ops = {
        Op("GameBoard.TransferGamePlayToPausePage", &GameBoard::TransferGamePlayToPausePage),
        Op("GameBoard.WatchLast", &GameBoard::WatchLast),
        Op("GameBoard.ShareLast", &GameBoard::ShareLast),
        Op("GameBoard.TransferPausePageToGamePlay", &GameBoard::TransferPausePageToGamePlay),
        Op("GameBoard.TransferPausePageToHomePage", &GameBoard::TransferPausePageToHomePage),
        Op("GameBoard.TransferPAusePageToSetting", &GameBoard::TransferPAusePageToSetting),
        Op("GameBoard.Sound", &GameBoard::Sound),
        Op("GameBoard.music", &GameBoard::music),
        Op("GameBoard.Haptics", &GameBoard::Haptics),
        Op("GameBoard.settingCnacle", &GameBoard::settingCnacle),
        Op("GameBoard.TransferSettingToOptions", &GameBoard::TransferSettingToOptions),
        Op("GameBoard.DismissGuide", &GameBoard::DismissGuide),
        Op("GameBoard.ResetScene", &GameBoard::ResetScene),
        Op("GameMenu.Transfer", &GameMenu::Transfer),
        Op("GameMenu.SelectToEndless", &GameMenu::SelectToEndless),
        Op("GameMenu.TransferToPuzzleLevelPage", &GameMenu::TransferToPuzzleLevelPage),
        Op("GameMenu.TransferPuzzleLevelPageToMainLevel",
           &GameMenu::TransferPuzzleLevelPageToMainLevel),
        Op("GameMenu.TransferMainLevelToHomePage", &GameMenu::TransferMainLevelToHomePage),
        Op("GameMenu.MoreApp", &GameMenu::MoreApp),
        Op("GameMenu.RateIt", &GameMenu::RateIt),
        Op("GameMenu.SheareIt", &GameMenu::SheareIt),
        Op("GameMenu.Sound", &GameMenu::Sound),
        Op("GameMenu.TransferToOptions", &GameMenu::TransferToOptions),
        TextOp("GameMenu.ChoosePlayers", &GameMenu::ChoosePlayers),
        Op("MainMenu.Exit", &MainMenu::Exit),
        Operation{"MainMenu.LoadLevel", true,
                  [](const engine::SceneObject& target) {
                      return target.GetComponent<MainMenu>() != nullptr;
                  },
                  [](engine::SceneObject& target, const std::string& text) {
                      // Does by hand what TextOp does, with the same need to call accepts first.
                      // Because LoadLevel is called from a lambda and not through a pointer to
                      // member, its signature need not match the exact one TextOp asks for.
                      MainMenu* m = target.GetComponent<MainMenu>();
                      return std::function<void()>([m, text] { m->LoadLevel(text); });
                  }},
        Op("LevelPage.OnTouch1", &LevelPage::OnTouch1),
        Op("LevelPage.OnTouch2", &LevelPage::OnTouch2),
        Op("LevelPage.OnTouch3", &LevelPage::OnTouch3),
        Op("LevelPage.OnTouch4", &LevelPage::OnTouch4),
        Op("LevelPage.OnTouch5", &LevelPage::OnTouch5),
        Op("LevelPage.OnTouch6", &LevelPage::OnTouch6),
        Op("LevelPage.OnTouch7", &LevelPage::OnTouch7),
        Op("LevelPage.OnTouch8", &LevelPage::OnTouch8),
        Op("LevelPage.OnTouch9", &LevelPage::OnTouch9),
        TextOp("OptionsPage.Change", &OptionsPage::Change),
        Op("OptionsPage.Close", &OptionsPage::Close),
        TextOp("ControlsPage.Open", &ControlsPage::Open),
        TextOp("ControlsPage.Capture", &ControlsPage::Capture),
        Op("ControlsPage.Reset", &ControlsPage::Reset),
        Op("ControlsPage.Close", &ControlsPage::Close),
        TextOp("ScoresPage.Open", &ScoresPage::Open),
        TextOp("ScoresPage.Watch", &ScoresPage::Watch),
        TextOp("ScoresPage.Share", &ScoresPage::Share),
        Op("ScoresPage.Close", &ScoresPage::Close),
    };
    return ops;
}

}  // namespace game
