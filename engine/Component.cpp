/*
 * Hands timed sequences to the scene, with the behaviour as their owner.
 */
#include "engine/Component.hpp"

#include "engine/Engine.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneObject.hpp"

namespace engine {

void Behaviour::StartSequence(Sequence sequence) {
    Engine& e = engine();
    // Scaled time and frame count, as RunFrame passes to Resume.
    scene().sequences().Add(this, std::move(sequence), e.time().time, e.time().frameCount);
}

void Behaviour::StopAllSequences() {
    scene().sequences().StopOwner(this);
}

}  // namespace engine
