// orbivale in the browser: the desktop player's frame, driven by the page's animation frames.
#include "app/web/Browser.hpp"

int main() {
    // Mount the lasting folder and read it in before the game's first look at its settings.
    web::HoldSettings();
    web::Run();
    return 0;
}
