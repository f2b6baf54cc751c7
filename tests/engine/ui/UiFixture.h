#pragma once

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/EngineTest.h"

namespace UiTest {

// A world with helpers that build canvases and images on the headless 540x960 screen.
class UiFixture : public TestSupport::EngineTest {
protected:
    UiFixture() { Engine::Screen::Reset(); }
    void TearDown() override { Engine::Screen::Reset(); }

    Engine::Canvas& MakeCanvas(const std::string& name, int sortingOrder = 0) {
        auto& canvas = scene().CreateGameObject(name).AddComponent<Engine::Canvas>();
        canvas.SetSortingOrder(sortingOrder);
        return canvas;
    }

    // An image whose rectangle is (x, y, width, height) in screen pixels, for a parent
    // whose rectangle is the whole screen.
    Engine::Image& MakeImage(const std::string& name, Engine::Transform& parent, float x, float y,
                             float width, float height) {
        auto& o = scene().CreateGameObject(name, &parent);
        auto& image = o.AddComponent<Engine::Image>();
        auto& rt = Engine::RectTransform::Of(o);
        rt.SetAnchorMin({0, 0});
        rt.SetAnchorMax({0, 0});
        rt.SetPivot({0, 0});
        rt.SetSizeDelta({width, height});
        rt.SetAnchoredPosition({x, y});
        return image;
    }

    // An image stretched over its parent's whole rectangle.
    Engine::Image& MakeFullImage(const std::string& name, Engine::Transform& parent) {
        auto& o = scene().CreateGameObject(name, &parent);
        auto& image = o.AddComponent<Engine::Image>();
        auto& rt = Engine::RectTransform::Of(o);
        rt.SetAnchorMin({0, 0});
        rt.SetAnchorMax({1, 1});
        rt.SetSizeDelta({0, 0});
        rt.SetAnchoredPosition({0, 0});
        return image;
    }
};

}  // namespace UiTest
