#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "engine/Scene.hpp"
#include "engine/SceneObject.hpp"

namespace game {

// The pages a page opened over and hid, shown again when it closes: the options and scores
// pages each open from more than one place and give back whichever they covered.
class CoveredPages {
  public:
    // Hides the active objects of `scene` named in the space-separated `names`.
    void Cover(engine::Scene& scene, const std::string& names) {
        pages_.clear();
        std::istringstream list(names);
        for (std::string name; list >> name;) {
            if (engine::SceneObject* page = scene.Find(name)) {
                pages_.push_back(page);
                page->SetActive(false);
            }
        }
    }

    void Uncover() {
        for (engine::SceneObject* page : pages_) {
            page->SetActive(true);
        }
        pages_.clear();
    }

  private:
    std::vector<engine::SceneObject*> pages_;  // hidden by Cover, not owned
};

}  // namespace game
