#pragma once

#include "engine/Raster.hpp"

namespace game::look {

using namespace engine::paint;

// The pictures of the menus and pages: each fills the raster it is given, whatever its shape.
class InterfaceArt {
  public:
    // A rounded, glossy panel with a neon edge, for any button's shape.
    static void Button(Raster& r);
    // The same button held down: sunk, darker, its gloss gone; and lit under a mouse.
    static void ButtonDown(Raster& r);
    static void ButtonLit(Raster& r);
    // The ring round the button the keyboard or gamepad is on, rounded as the buttons are.
    static void FocusRing(Raster& r);
    // The mark of a won puzzle level: a green badge with a tick.
    static void LevelDone(Raster& r);
    // The marks of the moments of play: a thin bright ring, and a soft round flash.
    static void MomentRing(Raster& r);
    static void MomentFlash(Raster& r);
    // The round switches of the settings page: lit green with an ON tag, or dimmed with OFF.
    static void SoundSwitch(Raster& r, bool on);
    static void MusicSwitch(Raster& r, bool on);
    static void HapticsSwitch(Raster& r, bool on);
    static void Pause(Raster& r);
    static void Lock(Raster& r);
    // A night sky: a deep gradient, a soft violet glow and stars from a fixed seed.
    static void Background(Raster& r);
    // The share sheet's panel: dark and rounded, so its text reads over any scene.
    static void SharePanel(Raster& r);
    // The pages' panel (pause, settings, game over): rounded and nearly opaque like the buttons,
    // with a soft shadow that fits inside the raster's edge.
    static void Panel(Raster& r);

  private:
    // A round glossy badge; `lit` is the colour of its ring when on.
    static void Badge(Raster& r, bool on, Rgba lit);
    // The tag across the bottom of a switch: "ON" or "OFF".
    static void StateTag(Raster& r, bool on);
};

}  // namespace game::look
