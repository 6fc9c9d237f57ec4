#pragma once

#include <cstdint>
#include <string_view>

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
class Node;
class Tile;

// The hero. It always stands on a junction or travels straight from one junction to the next.
class Nomlet final : public BoardPiece {
  public:
    engine::AudioClip chomp1;
    engine::AudioClip chomp2;
    engine::SceneObject* arrowUp{nullptr};  // marker shown while up is the last swipe
    engine::SceneObject* arrowDown{nullptr};
    engine::SceneObject* arrowLeft{nullptr};
    engine::SceneObject* arrowRight{nullptr};
    engine::AnimatorController chompAnimation;  // controller of the living hero
    engine::AnimatorController deathAnimation;  // controller of the death sequence
    engine::Vec2 orientation{};                 // the way the hero faces; read by the ghosts
    float speed{4.0f};                          // board units a second; replaced at scene start
    bool canMove{true};                         // gate of the whole frame tick
    bool playedChomp1{false};                   // which chomp comes next
    engine::SoundSource* audio{nullptr};
    engine::Vec2 direction{};         // travel direction, or (0, 0) when stopped
    engine::Vec2 nextDirection{};     // the buffered turn
    Node* currentNode{nullptr};       // the junction stood on; none while travelling
    Node* previousNode{nullptr};      // where the current run began
    Node* targetNode{nullptr};        // where the hero is heading
    Node* startingPosition{nullptr};  // the junction every life begins on
    engine::Sprite idealSprite;       // still picture while standing
    float dragDistance{0.0f};         // swipe threshold; nothing assigns it
    engine::Vec3 lp{};                // latest touch of the current swipe, pixels
    engine::Vec3 fp{};                // first touch of the current swipe, pixels
    float tempspeed{0.0f};            // a copy of speed; nothing reads it
    bool pausefirst{false};           // nothing reads or writes it

    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::SceneObject& other) override;
    [[nodiscard]] std::string_view ContactTag() const override { return "bonus"; }
    [[nodiscard]] int StartOrder() const override { return 1; }

    void ChangePosition(engine::Vec2 d);
    void MoveToStartingPosition();
    void Restart();
    void ConsumedBonusItem(std::int32_t playernum, Tile* bonusItem);
    void UpdateOrientation();
    void SetDifficultyForLevel(std::int32_t level);

    // The speed table by level, 1 to 22.
    static constexpr float kSpeedByLevel[23] = {0.0f, 6.0f, 6.5f, 7.0f, 7.5f, 8.0f,  8.0f, 8.0f,
                                                8.0f, 8.0f, 8.5f, 8.5f, 9.0f, 10.0f, 6.0f, 6.5f,
                                                7.0f, 7.0f, 7.5f, 7.5f, 7.5f, 8.0f,  8.5f};

  private:
    void Face();
    void TouchInp();
    void Move();
    [[nodiscard]] Node* CanMove(engine::Vec2 d) const;
    [[nodiscard]] bool OverShotTarget() const;
    [[nodiscard]] float LengthFromNode(engine::Vec2 targetPosition) const;
    void ConsumePellet();
    void EatPellet(engine::SceneObject& cell, Tile& pellet);
    void PlayChompSound();
    void UpdateAnimationState();
    void ShowMarker(engine::Vec2 d);
    // A turn the player asked for: recorded on the tape, then taken.
    void Turn(engine::Vec2 d);
    void QuickTurn();

    std::int32_t quickSwipe_{0};  // the options page's distance for this drag; 0 on release
    bool turnedEarly_{false};     // this drag has turned the hero before its release
};

}  // namespace game
