// The pictures a scene needs, painted before they are shown: every picture of its interface
// (the pages hidden until asked for included), every frame its animators show now, its traced grid,
// and the labels of its pages.

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Engine.hpp"
#include "engine/Rendering.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneObject.hpp"
#include "engine/Ui.hpp"
#include "engine/sdl/SdlRenderer.hpp"
#include "engine/sdl/SdlRendererParts.hpp"

namespace engine::sdl {

using paint::Byte;
using paint::PoseOf;

// Sized as DrawImage and DrawSprite size them, at the scene's view as it stands.
void SdlRenderer::PrepareScene(const Scene& scene) {
    art_->ReleaseKept();
    labels_->ReleaseKept();
    needed_.clear();
    neededGrid_.clear();
    heldFrames_ = 0;
    shownPrepared_ = false;
    preparedLoads_ = scene.engine().scenes().loadCount();
    hidden_.clear();
    const auto want = [this](std::string_view name, int w, int h, float world, bool shown) {
        (shown ? needed_ : hidden_).push_back(Needed{std::string(name), w, h, world});
    };
    const auto list = [&](bool shown) {
        for (const Scene::InterfaceDrawing& d : scene.interfaceDrawings()) {
            const SceneObject& o = *d.object;
            if (o.activeInHierarchy() != shown || d.image == nullptr || !d.image->sprite) {
                continue;
            }
            const CanvasRect rect = PlaceOnCanvas(o, d.image->rect);
            const float w = rect.size.x * layout_.scale, h = rect.size.y * layout_.scale;
            if (w >= 0.5f && h >= 0.5f) {
                want(d.image->sprite.Name(), static_cast<int>(std::ceil(w - 0.01f)),
                     static_cast<int>(std::ceil(h - 0.01f)), 0.0f, shown);
            }
        }
        PrepareWorld(scene, shown, want);
    };
    // What shows at once goes first: the painting threads take the pictures in this order. Of
    // those, the largest first (a sky the size of the screen): the scene is ready about when
    // that one is, the other threads painting the small ones meanwhile.
    list(true);
    std::stable_sort(needed_.begin(), needed_.end(), [](const Needed& a, const Needed& b) {
        return static_cast<long>(a.width) * a.height > static_cast<long>(b.width) * b.height;
    });
    for (const Needed& n : needed_) {
        art_->Prepare(n.name, n.width, n.height, n.world, true);
    }
    if (GridText(scene) != nullptr) {
        const float orthographic = std::max(scene.camera().orthographicSize, 1e-3f);
        neededGrid_ = *GridText(scene);
        neededGridScale_ = kCanvasHeight / (2.0f * orthographic) * layout_.scale;
        art_->PrepareGrid(neededGrid_, neededGridScale_);
    }
    art_->StartPainting();
    // The hidden pages' pictures once the scene is shown (see Prepared): until then the threads
    // painting them would take the processor from what the scene shows at once.
    list(false);
    PrepareLabels(scene);
}

template <class Want>
void SdlRenderer::PrepareWorld(const Scene& scene, bool shown, const Want& want) {
    const float orthographic = std::max(scene.camera().orthographicSize, 1e-3f);
    const float unitPixels = kCanvasHeight / (2.0f * orthographic) * layout_.scale;
    for (const Scene::WorldDrawing& d : scene.worldDrawings()) {
        const SceneObject& o = *d.object;
        if (o.activeInHierarchy() != shown || !d.renderer->enabled) {
            continue;
        }
        const Pose pose = PoseOf(o.localScale(), o.localEulerAngles());
        const float w = d.renderer->size.x * unitPixels * pose.scaleX;
        const float h = d.renderer->size.y * unitPixels * pose.scaleY;
        if (w < 0.5f || h < 0.5f) {
            continue;
        }
        const int tw = static_cast<int>(std::ceil(w - 0.01f));
        const int th = static_cast<int>(std::ceil(h - 0.01f));
        const auto one = [&](std::string_view name) {
            // A picture that breathes is painted at each size it passes through, as it goes.
            if (!name.empty() && art_->art().GridOf(name) == Pictures::GridLook::kNone &&
                art_->art().Pulse(name, 0.0) == 1.0f) {
                want(name, tw, th, unitPixels, shown);
            }
        };
        const Pictures::Animation* clip =
            d.animator != nullptr && d.animator->enabled && d.animator->controller
                ? art_->art().Controller(d.animator->controller.Name())
                : nullptr;
        if (clip == nullptr) {
            one(d.renderer->sprite.Name());
            continue;
        }
        for (const std::string& frame : clip->frames) {
            one(frame);
        }
    }
}

// Labels are set on this thread (the font is not shared): a few each frame from the next one,
// taken from the back of the list. Those shown at once are last, so a frame held for the
// scene's pictures sets them while the threads paint, and its first frame has them all.
void SdlRenderer::PrepareLabels(const Scene& scene) {
    labelsToPrepare_.clear();
    for (const bool shown : {false, true}) {
        ListLabels(scene, shown);
    }
}

void SdlRenderer::ListLabels(const Scene& scene, bool shown) {
    for (const Scene::InterfaceDrawing& d : scene.interfaceDrawings()) {
        if (d.label == nullptr || d.label->text.empty() || d.object->activeInHierarchy() != shown) {
            continue;
        }
        const SceneObject& o = *d.object;
        const TextLabel& label = *d.label;
        const CanvasRect rect = PlaceOnCanvas(o, label.rect);
        const float scaleY = std::abs(o.localScale().y);
        const Colour& c = label.colour;
        labelsToPrepare_.push_back(LabelToPrepare{
            label.text, static_cast<int>(std::lround(label.fontSize * layout_.scale * scaleY)),
            SDL_Color{Byte(c.r), Byte(c.g), Byte(c.b), 255},
            static_cast<int>(std::lround(rect.size.x * layout_.scale)),
            static_cast<int>(std::lround(rect.size.y * layout_.scale)), label.align});
    }
}

void SdlRenderer::Prepared(double seconds) {
    if (!hidden_.empty() && shownPrepared_) {
        for (const Needed& n : hidden_) {
            art_->Prepare(n.name, n.width, n.height, n.world, false);
        }
        hidden_.clear();
        art_->StartPainting();
    }
    const std::uint64_t start = SDL_GetPerformanceCounter();
    art_->Collect(seconds);
    const auto left = [&] {
        return seconds - static_cast<double>(SDL_GetPerformanceCounter() - start) /
                             static_cast<double>(SDL_GetPerformanceFrequency());
    };
    while (!labelsToPrepare_.empty() && left() > 0.0) {
        const LabelToPrepare& l = labelsToPrepare_.back();
        labels_->Prepare(l.text, l.pixelSize, l.colour, l.boxWidth, l.boxHeight, l.align);
        labelsToPrepare_.pop_back();
    }
}

bool SdlRenderer::Holding(const Scene& scene) {
    // A scene is held back a third of a second at most, whatever is left to paint: the
    // threads paint it in less. On one thread it is held until painted (every held frame paints
    // a share of it, so that is soon), two seconds at most: a phone's screen at a new size
    // takes about one, and what is left when the hold ends is painted whole in one long frame.
    const double kMostHeldSeconds = art_->onOneThread() ? 2.0 : 0.33;
    TakeLayout();
    if (scene.engine().scenes().loadCount() != preparedLoads_) {
        // Prepared again at a new display scale. Where threads paint, a scene already on the
        // screen goes on being drawn, what it shows painted as it is drawn: held back, the window
        // would keep the old scale's frame over a canvas that no longer holds it. On one thread
        // that drawing would paint every picture whole in one long frame, so the scene is held
        // as a new one is, its pictures painted a band a frame (the page keeps the last frame
        // on show meanwhile).
        const bool shown = shownPrepared_ && shownLoads_ == scene.engine().scenes().loadCount();
        PrepareScene(scene);
        shownPrepared_ = shown && !art_->onOneThread();
    }
    const double now = static_cast<double>(SDL_GetPerformanceCounter()) /
                       static_cast<double>(SDL_GetPerformanceFrequency());
    if (heldFrames_ == 0) {
        holdingSince_ = now;
    }
    shownLoads_ = scene.engine().scenes().loadCount();
    if (shownPrepared_ || now - holdingSince_ > kMostHeldSeconds) {
        shownPrepared_ = true;
        return false;
    }
    const bool ready = std::all_of(needed_.begin(), needed_.end(),
                                   [this](const Needed& n) {
                                       return art_->Painted(n.name, n.width, n.height, n.world);
                                   }) &&
                       (neededGrid_.empty() || art_->GridReady(neededGrid_, neededGridScale_));
    if (ready) {
        shownPrepared_ = true;  // shown now: no later frame of the scene is held
        return false;
    }
    ++heldFrames_;
    return true;
}

bool SdlRenderer::preparing() const noexcept {
    return art_->preparing() || !hidden_.empty() || !labelsToPrepare_.empty();
}

}  // namespace engine::sdl
