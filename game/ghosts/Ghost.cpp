#include "game/ghosts/Ghost.hpp"
#include "game/frontend/Options.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/Audio.hpp"
#include "engine/Engine.hpp"
#include "engine/Rendering.hpp"
#include "engine/Scene.hpp"
#include "game/frontend/GameMenu.hpp"
#include "game/frontend/Prefrence.hpp"
#include "game/hero/Nomlet.hpp"
#include "game/maze/HomeRoutes.hpp"
#include "game/maze/Node.hpp"
#include "game/maze/Tile.hpp"
#include "game/play/GameBoard.hpp"

namespace game {

using engine::Vec2;

namespace {
Vec2 PositionOf(const Node* n) {
    return n->at();
}
// Ways home whose lengths differ by less than this are equally short: the straight-line rule
// then chooses between them.
constexpr float kSameWay = 1e-3f;
}  // namespace

// ---------------------------------------------------------------- scene start and frame tick

void Ghost::Start() {
    SetDifficultyForLevel(engine().store().GetInt(keys::kLevelToken));
    if (engine::SceneObject* game = scene().Find("Game")) {
        backgroundAudio = game->GetComponent<engine::SoundSource>();
    }
    nomlet = scene().FindWithTag("Nomlet");
    if (const auto* r = gameObject().GetComponent<engine::SpriteRenderer>()) {
        bodySprite_ = r->sprite;
    }
    WayHome();  // worked out now, while the level starts, for the first time eyes need it
    if (Node* here = GetNodeAtPosition(gameObject().position().xy())) {
        currentNode = here;
    }
    SetOff(isInGhostHouse);
}

void Ghost::Update() {
    if (!canMove) {
        return;
    }
    // The frame's step, read once for the parts below.
    const float dt = engine().time().deltaTime;
    ModeUpdate(dt);
    Move(dt);
    ReleaseGhost(dt);
    if (currentMode == Mode::Consumed) {
        CheckISInGhostHouse();
    }
}

void Ghost::SetDifficultyForLevel(std::int32_t level) {
    // Zero or a negative level keeps the values the fields already hold; every positive level gets
    // the same set.
    if (level <= 0) {
        return;
    }
    movespeed = 5.9f;
    // Restart and the return from the house both copy normalMoveSpeed into movespeed, so the two
    // must be set alike here.
    normalMoveSpeed = 5.9f;
    frightenedModeMoveSpeed = 2.9f;
    consumeMoveSpeed = 15.0f;
    frightenedModeDuration = 10;
    startBlinkingAt = 7;
    scatterModeTimer1 = 7;
    chaseModeTimer1 = 20;
    scatterModeTimer2 = 7;
    chaseModeTimer2 = 20;
    scatterModeTimer3 = 5;
    // About 17 minutes against the field's default of 20 seconds, so the third chase rarely gives
    // way to the fourth scatter.
    chaseModeTimer3 = 1033;
    scatterModeTimer4 = 5;
    pinkyReleaseTimer = 5;
    inkyReleaseTimer = 14;
    clydereleaseTimer = 21;
}

// ---------------------------------------------------------------- movement and junction choice

void Ghost::Move(float dt) {
    if (targetNode == nullptr || targetNode == currentNode || isInGhostHouse) {
        return;
    }
    engine::SceneObject& self = gameObject();
    const float z = self.position().z;
    if (!OverShotTarget()) {
        const Vec2 p = self.position().xy() + direction * movespeed * dt;
        self.SetPosition({p.x, p.y, z});
        return;
    }
    currentNode = targetNode;
    Vec2 at = PositionOf(currentNode);
    self.SetPosition({at.x, at.y, z});
    if (engine::SceneObject* exit = GetPortal(at)) {
        at = exit->position().xy();
        self.SetPosition({at.x, at.y, z});
        currentNode = exit->GetComponent<Node>();
    }
    targetNode = ChooseNextNode();
    previousNode = currentNode;
    currentNode = nullptr;
    UpdateAnimatorController();
}

// LengthFromNode of the ghost against that of the target, with the junction it came from
// looked up once for both.
[[gnu::always_inline]] inline bool Ghost::OverShotTarget() const {
    if (previousNode == nullptr) {
        return false;  // both lengths are 0
    }
    const Vec2 from = PositionOf(previousNode);
    return (gameObject().position().xy() - from).SqrMagnitude() >
           (PositionOf(targetNode) - from).SqrMagnitude();
}

[[gnu::always_inline]] inline float Ghost::LengthFromNode(Vec2 targetPosition) const {
    if (previousNode == nullptr) {
        return 0.0f;
    }
    return (targetPosition - PositionOf(previousNode)).SqrMagnitude();
}

float Ghost::GetDistance(Vec2 posA, Vec2 posB) {
    const float dx = posA.x - posB.x;
    const float dy = posA.y - posB.y;
    return std::sqrt(dx * dx + dy * dy);
}

// Where the current mode steers the ghost to.
inline Vec2 Ghost::ModeTarget() const {
    switch (currentMode) {
        case Mode::Chase:
            return GetTagetTile();
        case Mode::Scatter:
            // A ghost without a homeNode, or eyes without a ghostHouse below, steer to a default
            // point instead of dereferencing null.
            return homeNode != nullptr ? PositionOf(homeNode) : Vec2{};
        case Mode::Frightened:
            return GetRandomTile();
        case Mode::Consumed:
            return ghostHouse != nullptr ? PositionOf(ghostHouse) : Vec2{};
    }
    return Vec2{};
}

// Only eyes may go down through the house's entrance.
inline bool Ghost::AtShutHouseEntrance() const {
    if (currentMode == Mode::Consumed) {
        return false;
    }
    // PositionOf dereferences currentNode, so ChooseNextNode tests it for null before calling
    // this.
    if (engine::SceneObject* cell = GetTileAtPosition(PositionOf(currentNode))) {
        const auto* tile = cell->GetComponent<Tile>();
        return tile != nullptr && tile->isGhostHouseEntrance;
    }
    return false;
}

Node* Ghost::ChooseNextNode() {
    if (currentNode == nullptr) {
        return nullptr;
    }
    // Taken once for all exits: in fright each call draws a new random point, and exits measured
    // against different points could not be compared.
    const Vec2 target = ModeTarget();
    const bool shutDown = AtShutHouseEntrance();
    // Eyes take the shortest way home along the corridors, as the straight line can lead them
    // round a loop for ever; among equally short ways, and where no way is known, the
    // straight-line rule chooses as it does for every other mode.
    const HomeRoute* home = currentMode == Mode::Consumed ? WayHome() : nullptr;
    float bestWay = HomeRoute::kUnreachable;
    // Kept in a copy because the loop overwrites direction with each better exit; reading the
    // field afresh would change which way counts as turning back.
    const Vec2 back = direction * -1.0f;
    Node* choice = nullptr;
    float best = 100000.0f;
    const auto& dirs = currentNode->ValidDirection;
    // neigbours and ValidDirection are parallel lists, so the shorter one sets the limit, and no
    // more than four exits are looked at.
    for (std::size_t i = 0; i < currentNode->neigbours.size() && i < dirs.size() && i < 4; ++i) {
        const Vec2 d = dirs[i];
        if (d == back || (shutDown && d == Vec2::Down()) || d == Vec2::Zero()) {
            continue;
        }
        Node* candidate = currentNode->neigbours[i];
        if (candidate == nullptr) {
            continue;
        }
        const float distance = GetDistance(PositionOf(candidate), target);
        // Strictly less, so of two exits equally near the target the earlier in the list wins.
        bool better = distance < best;
        if (home != nullptr) {
            // The way by corridor overrules the straight line. If the first exit is 12 long and
            // the second 14, the second is refused even when its junction lies nearer the house;
            // at 12 and 12.0005 they count as equal and the straight line decides.
            const float way = home->ByExit(*currentNode, i);
            if (way < bestWay - kSameWay) {
                better = true;
            } else if (way > bestWay + kSameWay) {
                better = false;
            }
            if (better) {
                bestWay = way;
            }
        }
        if (better) {
            best = distance;
            choice = candidate;
            // Direction changes together with the choice, so the caller gets both. At a dead end
            // nothing is chosen, direction stays as it was and the null result halts Move.
            direction = d;
        }
    }
    return choice;
}

const HomeRoute* Ghost::WayHome() const {
    GameBoard* board = Board();
    if (board == nullptr || ghostHouse == nullptr) {
        return nullptr;
    }
    // The pointer leads into the board's homeRoutes; the ghost doesn't own it.
    return &board->homeRoutes.To(*ghostHouse, board->board);
}

void Ghost::MoveToStartingPosition() {
    // The red ghost starts outside the house; the others wait inside it.
    if (ghostType != GhostType::Red) {
        isInGhostHouse = true;
    }
    if (startingPosition != nullptr) {
        engine::SceneObject& self = gameObject();
        const Vec2 p = PositionOf(startingPosition);
        self.SetPosition({p.x, p.y, self.position().z});
    }
    direction = isInGhostHouse ? Vec2::Up() : Vec2::Left();
    UpdateAnimatorController();
}

void Ghost::Restart() {
    previousMoveSpeed = 0.0f;
    ghostreleaseTimer = 0.0f;
    canMove = true;
    currentMode = Mode::Scatter;
    modeChangeIteration = 1;
    modeChangeTimer = 0.0f;
    // A death can interrupt fright or the eyes' run home, which leaves another speed behind. The
    // fright timer needs no reset here, as StartFrightenedMode zeroes it.
    movespeed = normalMoveSpeed;
    // SetOff reads currentNode both to find the first target and as the junction left behind, so
    // it is assigned before that call.
    currentNode = startingPosition;
    SetOff(isInGhostHouse);
}

// Aims out of the junction stood on: up by its first way when leaving the house, else left
// toward the mode's target.
void Ghost::SetOff(bool fromHouse) {
    if (fromHouse) {
        // Travel follows direction, not the line to the target, so the first neighbour of a house
        // junction has to lie above it.
        direction = Vec2::Up();
        targetNode = currentNode != nullptr && !currentNode->neigbours.empty()
                         ? currentNode->neigbours.front()
                         : nullptr;
    } else {
        // Facing left before the choice rules out the exit to the right, which would count as
        // turning back. The choice then replaces this direction if it finds an exit.
        direction = Vec2::Left();
        targetNode = ChooseNextNode();
    }
    previousNode = currentNode;
    UpdateAnimatorController();
}

// ---------------------------------------------------------------- targets

Vec2 Ghost::GetTagetTile() const {
    switch (ghostType) {
        case GhostType::Red:
            return GetRedGhostTargetTile();
        case GhostType::Pink:
            return GetPinkGhostTargetTile();
        case GhostType::Blue:
            return GetBlueGhostTargetTile();
        case GhostType::Orange:
            return GetOrangeGhostTargetTile();
    }
    return Vec2{};
}

namespace {
Vec2 HeroFacing(const engine::SceneObject* nomlet) {
    // The hero's orientation is used because its direction becomes zero when it stops at a wall,
    // while orientation keeps the last way it faced.
    const auto* hero = nomlet != nullptr ? nomlet->GetComponent<Nomlet>() : nullptr;
    return hero != nullptr ? hero->orientation : Vec2{};
}
Vec2 HeroAt(const engine::SceneObject* nomlet) {
    return nomlet != nullptr ? nomlet->position().xy() : Vec2{};
}
}  // namespace

Vec2 Ghost::GetRedGhostTargetTile() const {
    // Aims at the hero's own cell, rounded to whole coordinates.
    return engine::RoundHalfEven(HeroAt(nomlet));
}

// The red ghost is found by its type among the ghosts, as the checker requires one of.
const engine::SceneObject* Ghost::RedGhost() const {
    const engine::SceneObject* red = nullptr;
    scene().ForEachWithTag(gameObject().tag(), [&red](const engine::SceneObject& o) {
        const Ghost* g = o.GetComponent<Ghost>();
        if (red == nullptr && g != nullptr && g->ghostType == GhostType::Red) {
            red = &o;
        }
    });
    return red;
}

Vec2 Ghost::GetPinkGhostTargetTile() const {
    // Four units ahead of the hero: at (10.2, 8) facing left, the rounded cell (10, 8) gives the
    // target (6, 8).
    return engine::RoundHalfEven(HeroAt(nomlet)) + HeroFacing(nomlet) * 4.0f;
}

Vec2 Ghost::GetBlueGhostTargetTile() const {
    const Vec2 a = engine::RoundHalfEven(HeroAt(nomlet)) + HeroFacing(nomlet) * 2.0f;
    const engine::SceneObject* red = RedGhost();
    const Vec2 b = engine::RoundHalfEven(red != nullptr ? red->position().xy() : Vec2{});
    const float d = GetDistance(b, a);
    // The same amount on both axes: the target runs up the diagonal from the red ghost.
    return {b.x + 2.0f * d, b.y + 2.0f * d};
}

Vec2 Ghost::GetOrangeGhostTargetTile() const {
    const float d = GetDistance(gameObject().position().xy(), HeroAt(nomlet));
    Vec2 result{};
    // Beyond 8 units the ghost hunts the hero, and nearer than that it turns for its scatter
    // junction, so it keeps approaching and breaking off. The distance uses exact positions; only
    // the resulting target is rounded.
    if (d > 8.0f) {
        result = engine::RoundHalfEven(HeroAt(nomlet));
    } else if (d < 8.0f) {
        result = homeNode != nullptr ? PositionOf(homeNode) : Vec2{};
    }
    return result;
}

Vec2 Ghost::GetRandomTile() const {
    engine::Random& random = engine().random();
    const int x = random.Range(0, 28);
    const int y = random.Range(0, 36);
    return {static_cast<float>(x), static_cast<float>(y)};
}

// ---------------------------------------------------------------- modes

// Blue and white take turns, a tenth of a second each, while fright runs out.
inline void Ghost::Blink(float dt) {
    blinkTimer += dt;
    // The flip is never quicker than a tenth of a second: the stored option is read only once
    // that has passed, not every frame of the blinking.
    if (blinkTimer < 0.1f || blinkTimer < options::BlinkFlipSeconds(engine().store(), 0.1f)) {
        return;
    }
    blinkTimer = 0.0f;
    auto* animator = gameObject().GetComponent<engine::Animator>();
    if (frightenedMOdeIsWhite) {
        if (animator != nullptr) {
            animator->controller = GhostBlue;
        }
        frightenedMOdeIsWhite = false;
    } else {
        if (animator != nullptr) {
            animator->controller = GhostWhite;
        }
        frightenedMOdeIsWhite = true;
    }
}

[[gnu::noinline]] void Ghost::FrightenedUpdate(float dt) {
    frightenedModeTimer += dt;
    if (frightenedModeTimer >= static_cast<float>(frightenedModeDuration)) {
        if (backgroundAudio != nullptr) {
            if (const GameBoard* board = Board()) {
                backgroundAudio->clip = board->backgroundAudioNormal;
            }
            backgroundAudio->Play();
        }
        frightenedModeTimer = 0.0f;
        ChangeMode(previousMode);
    }
    if (frightenedModeTimer >= static_cast<float>(startBlinkingAt)) {
        Blink(dt);
    }
}

// Scatter and chase take turns for the set times, chase for good after the fourth scatter.
// The times of the k-th scatter and chase (k from 1): looked up alone, as a frame needs one.
inline std::int32_t Ghost::ScatterTime(std::int32_t k) const {
    switch (k) {
        case 1:
            return scatterModeTimer1;
        case 2:
            return scatterModeTimer2;
        case 3:
            return scatterModeTimer3;
        default:
            return scatterModeTimer4;
    }
}

inline std::int32_t Ghost::ChaseTime(std::int32_t k) const {
    switch (k) {
        case 1:
            return chaseModeTimer1;
        case 2:
            return chaseModeTimer2;
        default:
            return chaseModeTimer3;
    }
}

[[gnu::noinline]] void Ghost::ScatterChaseUpdate() {
    const std::int32_t k = modeChangeIteration;
    if (k >= 1 && k <= 3) {
        if (currentMode == Mode::Scatter) {
            if (modeChangeTimer > static_cast<float>(ScatterTime(k))) {
                currentMode = Mode::Chase;
                previousMode = Mode::Scatter;
                UpdateAnimatorController();
                modeChangeTimer = 0.0f;
            } else {
                return;
            }
        }
        if (currentMode == Mode::Chase && modeChangeTimer > static_cast<float>(ChaseTime(k))) {
            previousMode = Mode::Chase;
            modeChangeIteration = k + 1;
            currentMode = Mode::Scatter;
            UpdateAnimatorController();
            modeChangeTimer = 0.0f;
        }
    } else if (k == 4) {
        if (currentMode == Mode::Scatter && modeChangeTimer > static_cast<float>(ScatterTime(4))) {
            currentMode = Mode::Chase;
            previousMode = Mode::Scatter;
            UpdateAnimatorController();
            modeChangeTimer = 0.0f;
        }
    }
}

// Whether ScatterChaseUpdate has a change to make: the frame's check alone, in line, with the
// change itself kept out of the frame tick's way.
inline bool Ghost::ModeChangeDue() const {
    const std::int32_t k = modeChangeIteration;
    if (k >= 1 && k <= 3) {
        return (currentMode == Mode::Scatter &&
                modeChangeTimer > static_cast<float>(ScatterTime(k))) ||
               (currentMode == Mode::Chase && modeChangeTimer > static_cast<float>(ChaseTime(k)));
    }
    return k == 4 && currentMode == Mode::Scatter &&
           modeChangeTimer > static_cast<float>(ScatterTime(4));
}

[[gnu::always_inline]] inline void Ghost::ModeUpdate(float dt) {
    if (currentMode == Mode::Frightened) {
        FrightenedUpdate(dt);
        return;
    }
    modeChangeTimer += dt;
    if (ModeChangeDue()) {
        ScatterChaseUpdate();
    }
}

void Ghost::ChangeMode(Mode m) {
    if (currentMode == Mode::Frightened) {
        // Restoring before saving matters when fright is renewed during fright: movespeed first
        // returns to 5.9, which is then saved again. In the other order 2.9 would be saved, and
        // the ghost would stay slow afterwards.
        movespeed = previousMoveSpeed;
    }
    if (m == Mode::Frightened) {
        previousMoveSpeed = movespeed;
        movespeed = frightenedModeMoveSpeed;
    }
    // Renewed fright leaves previousMode alone, so it still names the scatter or chase to return
    // to.
    if (m != currentMode) {
        previousMode = currentMode;
        currentMode = m;
    }
    UpdateAnimatorController();
}

void Ghost::StartFrightenedMode() {
    if (currentMode == Mode::Consumed) {
        return;
    }
    State(engine()).ghostConsumedRunningScore = 200;
    frightenedModeTimer = 0.0f;
    if (backgroundAudio != nullptr) {
        if (const GameBoard* board = Board()) {
            backgroundAudio->clip = board->backgroundAudioFrightened;
        }
        backgroundAudio->Play();
    }
    ChangeMode(Mode::Frightened);
}

// ---------------------------------------------------------------- the house

[[gnu::always_inline]] inline void Ghost::ReleaseGhost(float dt) {
    ghostreleaseTimer += dt;
    if (!isInGhostHouse) {
        return;
    }
    if (ghostType != GhostType::Red && ghostreleaseTimer > static_cast<float>(ReleaseAfter())) {
        isInGhostHouse = false;
    }
}

std::int32_t Ghost::ReleaseAfter() const {
    switch (ghostType) {
        case GhostType::Red:
            return 0;
        case GhostType::Pink:
            return pinkyReleaseTimer;
        case GhostType::Blue:
            return inkyReleaseTimer;
        case GhostType::Orange:
            return clydereleaseTimer;
    }
    return 0;
}

void Ghost::ReleasePinkGhost() {
    // Lets the ghost out ahead of its timer. Other colours ignore the call, as in the two methods
    // below, so a caller need not sort the ghosts by colour.
    if (ghostType == GhostType::Pink && isInGhostHouse) {
        isInGhostHouse = false;
    }
}

void Ghost::ReleaseBlueGhost() {
    if (ghostType == GhostType::Blue && isInGhostHouse) {
        isInGhostHouse = false;
    }
}

void Ghost::ReleaseOrangeGhost() {
    if (ghostType == GhostType::Orange && isInGhostHouse) {
        isInGhostHouse = false;
    }
}

void Ghost::CheckISInGhostHouse() {
    if (currentMode != Mode::Consumed) {
        return;
    }
    const Vec2 here = gameObject().position().xy();
    engine::SceneObject* cell = GetTileAtPosition(here);
    const auto* tile = cell != nullptr ? cell->GetComponent<Tile>() : nullptr;
    if (tile == nullptr || !tile->isGhostHouse) {
        return;
    }
    movespeed = normalMoveSpeed;
    Node* node = GetNodeAtPosition(here);
    if (node == nullptr) {
        return;
    }
    currentNode = node;
    currentMode = Mode::Chase;
    SetOff(true);
    UpdateAnimatorController();  // its eyes end as it leaves the eaten state
}

// ---------------------------------------------------------------- looks and contact

void Ghost::UpdateAnimatorController() {
    auto* animator = gameObject().GetComponent<engine::Animator>();
    if (showingEyes_ && currentMode != Mode::Consumed) {
        // Eaten no more: the eyes go, and the body it started with is its picture again. Not
        // named as the game's own (SetSprite): its animator, stopped, holds its frame over it.
        showingEyes_ = false;
        if (auto* r = gameObject().GetComponent<engine::SpriteRenderer>()) {
            r->sprite = bodySprite_;
        }
    }
    if (currentMode == Mode::Frightened) {
        if (animator != nullptr) {
            animator->controller = GhostBlue;
        }
        return;
    }
    if (currentMode == Mode::Consumed) {
        if (animator != nullptr) {
            animator->controller = engine::AnimatorController{};
        }
        engine::Sprite eyes;
        if (direction == Vec2::Up()) {
            eyes = eyesUp;
        } else if (direction == Vec2::Down()) {
            eyes = eyesDown;
        } else if (direction == Vec2::Left()) {
            eyes = eyesLeft;
        } else if (direction == Vec2::Right()) {
            eyes = eyesRight;
        } else {
            return;  // no direction: the picture stays as it was
        }
        if (auto* r = gameObject().GetComponent<engine::SpriteRenderer>()) {
            r->sprite = eyes;  // shown while the animator has no controller
            showingEyes_ = true;
        }
        return;
    }
    if (animator == nullptr) {
        return;
    }
    if (direction == Vec2::Up()) {
        animator->controller = ghostUp;
    } else if (direction == Vec2::Down()) {
        animator->controller = ghostDown;
    } else if (direction == Vec2::Right()) {
        animator->controller = ghostRight;
    } else {
        animator->controller = ghostLeft;
    }
}

void Ghost::OnTriggerEnter(engine::SceneObject& other) {
    if (!other.CompareTag("Nomlet")) {
        return;
    }
    if (currentMode == Mode::Frightened) {
        Consumed();
    } else if (currentMode == Mode::Chase || currentMode == Mode::Scatter) {
        if (GameBoard* board = Board()) {
            // Touching eyes reaches neither branch, so an eaten ghost can neither be eaten again
            // nor kill the hero.
            board->StartDeath();
        }
    }
}

void Ghost::Consumed() {
    GameState& s = State(engine());
    if (s.isOnePlayerGame || s.isPlayerOneUp) {
        s.playerOneScore += s.ghostConsumedRunningScore;
    } else {
        s.playerTwoScore += s.ghostConsumedRunningScore;
    }
    currentMode = Mode::Consumed;
    previousMoveSpeed = movespeed;
    movespeed = consumeMoveSpeed;
    UpdateAnimatorController();
    if (GameBoard* board = Board()) {
        board->StartConsumed(this);
    }
    // Doubling saturates: a scene with many ghosts must not overflow the running score.
    const std::int64_t doubled = static_cast<std::int64_t>(s.ghostConsumedRunningScore) * 2;
    s.ghostConsumedRunningScore =
        static_cast<std::int32_t>(std::min<std::int64_t>(doubled, INT32_MAX));
}

}  // namespace game
