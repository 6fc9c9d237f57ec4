#pragma once

namespace web {

// Mounts the lasting settings folder and reads it in, and asks for the one tab that may write
// it; play waits for both answers.
void HoldSettings();

// Hands the page's animation frames to the game: it starts once the settings are in, and
// stops when the game quits or fails. Returns at once; the browser calls back.
void Run();

}  // namespace web
