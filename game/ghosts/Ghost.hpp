#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "engine/Asset.hpp"
#include "engine/Component.hpp"
#include "engine/Scene.hpp"
#include "engine/Vec2.hpp"
#include "game/play/BoardPiece.hpp"

namespace engine {
class SceneObject;
class SoundSource;
}  // namespace engine

namespace game {

class GameBoard;
class HomeRoute;
class Node;

enum class Mode : std::int32_t { Chase = 0, Scatter = 1, Frightened = 2, Consumed = 3 };
enum class GhostType : std::int32_t { Red = 0, Pink = 1, Blue = 2, Orange = 3 };

// The colours by the names scene files and traces give them.
inline constexpr std::array<std::pair<GhostType, std::string_view>, 4> kGhostTypeNames{{
    {GhostType::Red, "Red"},
    {GhostType::Pink, "Pink"},
    {GhostType::Blue, "Blue"},
    {GhostType::Orange, "Orange"},
}};

[[nodiscard]] constexpr std::string_view NameOf(GhostType type) {
    for (const auto& [t, name] : kGhostTypeNames) {
        if (t == type) {
            return name;
        }
    }
    return "?";
}

[[nodiscard]] constexpr std::optional<GhostType> GhostTypeNamed(std::string_view name) {
    for (const auto& [t, n] : kGhostTypeNames) {
        if (n == name) {
            return t;
        }
    }
    return std::nullopt;
}

// One ghost: travels from junction to junction toward its mode's target, waits in the house,
// frightens, turns into eyes when eaten.
class Ghost final : public BoardPiece {
  public:
    float movespeed{5.9f};        // current speed, units a second
    float normalMoveSpeed{5.9f};  // in Chase and Scatter
    float frightenedModeMoveSpeed{2.9f};
    float consumeMoveSpeed{15.0f};
    bool canMove{true};                  // while false the frame tick does nothing at all
    Node* startingPosition{nullptr};     // where the ghost goes back after a death
    Node* homeNode{nullptr};             // scatter target
    Node* ghostHouse{nullptr};           // the house junction eyes head for
    std::int32_t pinkyReleaseTimer{5};   // seconds until a Pink ghost leaves the house
    std::int32_t inkyReleaseTimer{14};   // same for Blue
    std::int32_t clydereleaseTimer{21};  // same for Orange
    float ghostreleaseTimer{0.0f};       // seconds counted toward release
    bool isInGhostHouse{false};          // while true the ghost does not travel
    std::int32_t frightenedModeDuration{10};
    std::int32_t startBlinkingAt{7};
    std::int32_t scatterModeTimer1{7};
    std::int32_t chaseModeTimer1{20};
    std::int32_t scatterModeTimer2{7};
    std::int32_t chaseModeTimer2{20};
    std::int32_t scatterModeTimer3{5};
    std::int32_t chaseModeTimer3{20};
    std::int32_t scatterModeTimer4{5};
    std::int32_t chaseModeTimer4{20};  // not consulted: the fourth chase has no end
    engine::Sprite eyesUp;
    engine::Sprite eyesDown;
    engine::Sprite eyesRight;
    engine::Sprite eyesLeft;
    std::int32_t modeChangeIteration{1};  // which scatter/chase pair runs, 1 to 4
    float modeChangeTimer{0.0f};          // seconds in the current scatter or chase phase
    float frightenedModeTimer{0.0f};
    float blinkTimer{0.0f};
    bool frightenedMOdeIsWhite{false};
    engine::AnimatorController ghostUp;
    engine::AnimatorController ghostDown;
    engine::AnimatorController ghostLeft;
    engine::AnimatorController ghostRight;
    engine::AnimatorController GhostWhite;
    engine::AnimatorController GhostBlue;
    float previousMoveSpeed{0.0f};
    engine::SoundSource* backgroundAudio{nullptr};  // the game controller's sound source
    Mode currentMode{Mode::Scatter};
    Mode previousMode{Mode::Chase};
    GhostType ghostType{GhostType::Red};
    engine::SceneObject* nomlet{nullptr};
    Node* currentNode{nullptr};
    Node* targetNode{nullptr};
    Node* previousNode{nullptr};
    engine::Vec2 direction{};

    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::SceneObject& other) override;
    [[nodiscard]] std::string_view ContactTag() const override { return "Nomlet"; }
    [[nodiscard]] int StartOrder() const override { return 1; }

    void SetDifficultyForLevel(std::int32_t level);
    void MoveToStartingPosition();
    void Restart();
    void StartFrightenedMode();
    void ReleasePinkGhost();
    void ReleaseBlueGhost();
    void ReleaseOrangeGhost();
    void UpdateAnimatorController();
    // Seconds in the house before this ghost's colour leaves it; 0 for the red one, which
    // starts outside.
    [[nodiscard]] std::int32_t ReleaseAfter() const;

    [[nodiscard]] engine::Vec2 GetTagetTile() const;
    [[nodiscard]] engine::Vec2 GetRedGhostTargetTile() const;
    [[nodiscard]] engine::Vec2 GetPinkGhostTargetTile() const;
    [[nodiscard]] engine::Vec2 GetBlueGhostTargetTile() const;
    [[nodiscard]] engine::Vec2 GetOrangeGhostTargetTile() const;
    [[nodiscard]] engine::Vec2 GetRandomTile() const;
    [[nodiscard]] static float GetDistance(engine::Vec2 posA, engine::Vec2 posB);

  private:
    engine::Sprite bodySprite_;  // the scene's picture of it, shown again when eyes end
    bool showingEyes_{false};    // eaten: its sprite shows eyes, its animator nothing
    // The first ghost of the scene of type Red, or null when it has none.
    [[nodiscard]] const engine::SceneObject* RedGhost() const;
    void ModeUpdate(float dt);
    void FrightenedUpdate(float dt);
    void Blink(float dt);
    void ScatterChaseUpdate();
    [[nodiscard]] bool ModeChangeDue() const;
    [[nodiscard]] std::int32_t ScatterTime(std::int32_t k) const;
    [[nodiscard]] std::int32_t ChaseTime(std::int32_t k) const;
    void ChangeMode(Mode m);
    void Move(float dt);
    [[nodiscard]] Node* ChooseNextNode();
    [[nodiscard]] engine::Vec2 ModeTarget() const;
    [[nodiscard]] bool AtShutHouseEntrance() const;
    // The shortest ways to ghostHouse, shared with the level's other ghosts; none without a
    // game controller or a house.
    const HomeRoute* WayHome() const;
    [[nodiscard]] bool OverShotTarget() const;
    [[nodiscard]] float LengthFromNode(engine::Vec2 targetPosition) const;
    void ReleaseGhost(float dt);
    void SetOff(bool fromHouse);
    void CheckISInGhostHouse();
    void Consumed();
};

}  // namespace game
