#include "game/hero/Nomlet.hpp"
#include "game/frontend/Options.hpp"

#include <cmath>
#include <iterator>
#include <string>

#include "engine/Audio.hpp"
#include "engine/Engine.hpp"
#include "engine/Rendering.hpp"
#include "engine/Scene.hpp"
#include "game/frontend/GameMenu.hpp"
#include "game/frontend/Prefrence.hpp"
#include "game/ghosts/Ghost.hpp"
#include "game/maze/Node.hpp"
#include "game/maze/Tile.hpp"
#include "game/play/Feel.hpp"
#include "game/play/GameBoard.hpp"
#include "game/play/Show.hpp"

namespace game {

using engine::Vec2;

// ---------------------------------------------------------------- scene start and frame tick

void Nomlet::Start() {
    audio = gameObject().GetComponent<engine::SoundSource>();
    startingPosition = GetNodeAtPosition(gameObject().position().xy());
    if (startingPosition != nullptr) {
        currentNode = startingPosition;
    }
    direction = Vec2::Left();
    orientation = Vec2::Left();
    ChangePosition(direction);
    // Shown facing the way it sets off, as after a death, not flipped on its first step.
    UpdateOrientation();
    SetDifficultyForLevel(engine().store().GetInt(keys::kLevelToken));
    engine().log().Log("NomletGameBoard.playerOneLevel======" +
                       std::to_string(State(engine()).playerOneLevel));
    tempspeed = speed;
}

void Nomlet::Update() {
    if (!canMove) {
        return;
    }
    TouchInp();
    Move();
    Face();
    UpdateAnimationState();
    ConsumePellet();
}

void Nomlet::SetDifficultyForLevel(std::int32_t level) {
    if (level >= 1 && level < static_cast<std::int32_t>(std::size(kSpeedByLevel))) {
        speed = kSpeedByLevel[level];
    }
}

// ---------------------------------------------------------------- movement

void Nomlet::ChangePosition(Vec2 d) {
    if (!(d == direction)) {
        // Remembered even if the turn isn't possible now. A swipe up halfway along a corridor to
        // the right is kept here, and Move tries it on reaching the next junction.
        nextDirection = d;
    }
    if (currentNode == nullptr) {
        return;
    }
    Node* n = CanMove(d);
    if (n == nullptr) {
        return;
    }
    direction = d;
    previousNode = currentNode;
    // Null marks the hero as under way, so further swipes are only remembered until a junction is
    // reached.
    currentNode = nullptr;
    targetNode = n;
}

Node* Nomlet::CanMove(Vec2 d) const {
    if (currentNode == nullptr) {
        return nullptr;
    }
    // The hero never walks into the ghost house: at its entrance the way down is shut.
    if (d == Vec2::Down()) {
        if (engine::SceneObject* cell =
                GetTileAtPosition(currentNode->gameObject().position().xy())) {
            if (const auto* tile = cell->GetComponent<Tile>();
                tile != nullptr && tile->isGhostHouseEntrance) {
                return nullptr;
            }
        }
    }
    // The exits and their directions are parallel lists, and the shorter one bounds the search.
    const auto& dirs = currentNode->ValidDirection;
    for (std::size_t i = 0; i < currentNode->neigbours.size() && i < dirs.size(); ++i) {
        if (dirs[i] == d) {
            return currentNode->neigbours[i];
        }
    }
    return nullptr;
}

void Nomlet::Move() {
    if (targetNode == nullptr || targetNode == currentNode) {
        return;
    }
    // Turning back needs no junction. Between x = 1 and x = 5, a hero going right who turns at x =
    // 4 gets 5 as previousNode and 1 as targetNode, so the overshoot test measures from the right
    // end. Afterwards the wish equals the direction, so it doesn't flip again.
    if (nextDirection == direction * -1.0f) {
        direction = direction * -1.0f;
        std::swap(previousNode, targetNode);
    }
    engine::SceneObject& self = gameObject();
    if (!OverShotTarget()) {
        const Vec2 step = direction * speed * engine().time().deltaTime;
        const engine::Vec3 p = self.position();
        self.SetPosition({p.x + step.x, p.y + step.y, p.z});
        return;
    }
    currentNode = targetNode;
    const float z = self.position().z;
    // Snapping to the junction drops the surplus of the step and keeps the hero in line with the
    // corridors.
    self.SetPosition({currentNode->gameObject().position().xy().x,
                      currentNode->gameObject().position().xy().y, z});
    if (engine::SceneObject* exit = GetPortal(currentNode->gameObject().position().xy())) {
        const Vec2 to = exit->position().xy();
        self.SetPosition({to.x, to.y, z});
        // The far portal becomes the junction from which the next way is sought.
        currentNode = exit->GetComponent<Node>();
    }
    // The remembered turn has priority; if it is closed, the hero goes straight on.
    Node* n = CanMove(nextDirection);
    if (n != nullptr) {
        direction = nextDirection;
    } else {
        n = CanMove(direction);
    }
    if (n != nullptr) {
        previousNode = currentNode;
        currentNode = nullptr;
        targetNode = n;
    } else {
        // The hero stops with currentNode still set, which lets the next swipe start it from
        // ChangePosition.
        direction = Vec2::Zero();
    }
}

// LengthFromNode of the hero against that of the target, with the junction it came from
// looked up once for both.
[[gnu::always_inline]] inline bool Nomlet::OverShotTarget() const {
    if (previousNode == nullptr) {
        return false;  // both lengths are 0
    }
    const Vec2 from = previousNode->at();
    return (gameObject().position().xy() - from).SqrMagnitude() >
           (targetNode->at() - from).SqrMagnitude();
}

[[gnu::always_inline]] inline float Nomlet::LengthFromNode(Vec2 targetPosition) const {
    if (previousNode == nullptr) {
        return 0.0f;
    }
    return (targetPosition - previousNode->at()).SqrMagnitude();
}

void Nomlet::MoveToStartingPosition() {
    engine::SceneObject& self = gameObject();
    SetSprite(self, idealSprite);
    if (startingPosition != nullptr) {
        const Vec2 p = startingPosition->gameObject().position().xy();
        self.SetPosition({p.x, p.y, self.position().z});
    }
    direction = Vec2::Left();
    orientation = Vec2::Left();
    // Applies the scale and rotation for facing left now, without waiting for the next frame.
    UpdateOrientation();
}

void Nomlet::Restart() {
    canMove = true;
    SetActive(arrowUp, false);
    SetActive(arrowLeft, false);
    SetActive(arrowRight, false);
    SetActive(arrowDown, false);
    currentNode = startingPosition;
    // The corridor run cut short by the death is over: where the start has no way in the
    // current direction, the hero stands on it, as at scene start, rather than running on
    // toward the junction it was heading for before it died.
    previousNode = nullptr;
    targetNode = nullptr;
    nextDirection = Vec2::Left();
    if (auto* a = gameObject().GetComponent<engine::Animator>()) {
        a->controller = chompAnimation;
        a->enabled = true;
    }
    ChangePosition(direction);
}

// ---------------------------------------------------------------- swipes

[[gnu::always_inline]] inline void Nomlet::TouchInp() {
    // A replay steers alone: the watcher's own swipes and keys move nothing.
    if (replay::Tape& tape = State(engine()).tape; tape.playing()) {
        Vec2 way{};
        while (tape.NextWay(engine(), way)) {
            Turn(way);
        }
        return;
    }
    const engine::Input& input = engine().input();
    // A key, d-pad or stick press is a whole swipe at once: it turns on the frame it arrives.
    if (const Vec2 way = input.steer(); !(way == Vec2::Zero())) {
        Turn(way);
    }
    if (input.touchCount() != 1) {
        return;
    }
    const engine::Touch t = input.GetTouch(0);
    const engine::Vec3 at{t.position.x, t.position.y, 0.0f};
    switch (t.phase) {
        case engine::TouchPhase::Began:
            fp = at;
            lp = at;
            quickSwipe_ = options::QuickSwipe(engine().store());
            turnedEarly_ = false;
            return;
        case engine::TouchPhase::Moved:
            lp = at;
            QuickTurn();
            return;
        case engine::TouchPhase::Ended:
            lp = at;
            // After a quick turn only a further full distance is another swipe: the last few
            // pixels of a lifting finger say nothing.
            if (turnedEarly_ && std::max(std::abs(lp.x - fp.x), std::abs(lp.y - fp.y)) <
                                    static_cast<float>(quickSwipe_)) {
                return;
            }
            break;
        case engine::TouchPhase::Stationary:
        case engine::TouchPhase::Canceled:
            return;
    }
    const float dx = lp.x - fp.x;
    const float dy = lp.y - fp.y;
    if (!(std::abs(dx) > dragDistance || std::abs(dy) > dragDistance)) {
        return;
    }
    Vec2 d{};
    if (std::abs(dx) > std::abs(dy)) {
        d = lp.x > fp.x ? Vec2::Right() : Vec2::Left();
    } else {
        d = lp.y > fp.y ? Vec2::Up() : Vec2::Down();
    }
    Turn(d);
}

void Nomlet::Turn(Vec2 d) {
    State(engine()).tape.Way(engine(), d);
    ChangePosition(d);
    ShowMarker(d);
}

// Quick swipes, for players who find lifting the finger slow: the hero turns as soon as the
// finger has come the chosen distance, and the next stretch of the same drag may turn it again.
void Nomlet::QuickTurn() {
    if (quickSwipe_ <= 0) {
        return;
    }
    const float dx = lp.x - fp.x;
    const float dy = lp.y - fp.y;
    if (std::max(std::abs(dx), std::abs(dy)) < static_cast<float>(quickSwipe_)) {
        return;
    }
    Vec2 d{};
    if (std::abs(dx) > std::abs(dy)) {
        d = dx > 0.0f ? Vec2::Right() : Vec2::Left();
    } else {
        d = dy > 0.0f ? Vec2::Up() : Vec2::Down();
    }
    Turn(d);
    fp = lp;
    turnedEarly_ = true;
}

void Nomlet::ShowMarker(Vec2 d) {
    // Comparing all four with one direction switches the previous arrow off as the new one comes
    // on.
    SetActive(arrowRight, d == Vec2::Right());
    SetActive(arrowUp, d == Vec2::Up());
    SetActive(arrowLeft, d == Vec2::Left());
    SetActive(arrowDown, d == Vec2::Down());
}

// ---------------------------------------------------------------- eating, facing, sound

// The look at the cell stood on, every frame, in line; the eating, now and then, out of it.
[[gnu::always_inline]] inline void Nomlet::ConsumePellet() {
    engine::SceneObject* cell = GetTileAtPosition(gameObject().position().xy());
    if (cell == nullptr) {
        return;
    }
    auto* tile = cell->GetComponent<Tile>();
    if (tile == nullptr || tile->didConsume || !(tile->isPellet || tile->isSuperPellet)) {
        return;
    }
    EatPellet(*cell, *tile);
}

[[gnu::noinline]] void Nomlet::EatPellet(engine::SceneObject& cell, Tile& pellet) {
    Tile* tile = &pellet;
    ShowSprite(cell, false);
    tile->didConsume = true;
    GameBoard* board = Board();
    GameState& s = State(engine());
    const bool playerOne = s.isOnePlayerGame || s.isPlayerOneUp;
    if (playerOne) {
        s.playerOneScore += 10;
        if (board != nullptr) {
            ++board->playerOnePelletsConsume;
        }
    } else {
        s.playerTwoScore += 10;
        if (board != nullptr) {
            ++board->playerTwoPelletsConsume;
        }
    }
    PlayChompSound();
    if (tile->isSuperPellet) {
        engine().log().Log("foodddddddd");
        feel::SuperPellet(engine(), cell.position().xy());
        ForEachTagged<Ghost>(scene(), "Ghost", [](Ghost& g) { g.StartFrightenedMode(); });
    }
}

void Nomlet::PlayChompSound() {
    const bool soundOn = engine().store().GetInt(keys::kMusic) == 0;
    if (playedChomp1) {
        if (soundOn && audio != nullptr) {
            audio->PlayOneShot(chomp2);
        }
        // The two sounds take turns even while sound is off, so the order carries on when it is
        // switched on.
        playedChomp1 = false;
    } else {
        if (soundOn && audio != nullptr) {
            audio->PlayOneShot(chomp1);
        }
        playedChomp1 = true;
    }
}

void Nomlet::UpdateOrientation() {
    Face();
}

// UpdateOrientation's work, in line in the frame tick.
[[gnu::always_inline]] inline void Nomlet::Face() {
    engine::SceneObject& self = gameObject();
    if (direction == Vec2::Left()) {
        orientation = Vec2::Left();
        self.SetLocalScale({-1.0f, 1.0f, 1.0f});
        self.SetLocalEulerAngles({0.0f, 0.0f, 0.0f});
    } else if (direction == Vec2::Right()) {
        orientation = Vec2::Right();
        self.SetLocalScale({1.0f, 1.0f, 1.0f});
        self.SetLocalEulerAngles({0.0f, 0.0f, 0.0f});
    } else if (direction == Vec2::Up()) {
        orientation = Vec2::Up();
        self.SetLocalScale({1.0f, 1.0f, 1.0f});
        self.SetLocalEulerAngles({0.0f, 0.0f, 90.0f});
    } else if (direction == Vec2::Down()) {
        orientation = Vec2::Down();
        self.SetLocalScale({1.0f, 1.0f, 1.0f});
        self.SetLocalEulerAngles({0.0f, 0.0f, 270.0f});
    }
}

[[gnu::always_inline]] inline void Nomlet::UpdateAnimationState() {
    auto* a = gameObject().GetComponent<engine::Animator>();
    if (direction == Vec2::Zero()) {
        if (a != nullptr) {
            a->enabled = false;
        }
        SetSprite(gameObject(), idealSprite);
    } else if (a != nullptr) {
        a->enabled = true;
    }
}

void Nomlet::OnTriggerEnter(engine::SceneObject& other) {
    if (!other.CompareTag("bonus")) {
        return;
    }
    if (auto* tile = other.GetComponent<Tile>(); tile != nullptr && tile->isBonusItem) {
        // Player two's bonus items are player two's points.
        const GameState& s = State(engine());
        ConsumedBonusItem(s.twoPlayerTurns() && !s.isPlayerOneUp ? 2 : 1, tile);
    }
}

void Nomlet::ConsumedBonusItem(std::int32_t playernum, Tile* bonusItem) {
    engine().log().Log("bonussss");
    GameState& s = State(engine());
    if (playernum == 1) {
        s.playerOneScore += bonusItem->pointValue;
    } else {
        s.playerTwoScore += bonusItem->pointValue;
    }
    if (GameBoard* board = Board()) {
        board->StartConsumedBonusItem(&bonusItem->gameObject(), bonusItem->pointValue);
    }
}

}  // namespace game
