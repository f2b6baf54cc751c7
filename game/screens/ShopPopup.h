#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/ComponentTypes.h"
#include "engine/core/Connection.h"
#include "engine/math/Color.h"
#include "navigation/views/PopupView.h"

namespace Engine {
class Button;
class Image;
class Template;
class Text;
class Transform;
}  // namespace Engine
namespace Game::Scripts::Models {
struct ShopItem;
}

namespace Game::Scripts::Views {

// One line of the shop: the item's colour, its name and its button, whose caption says what
// a press does: buy at the price, wear it, or that it is worn; an item the coins do not pay
// for shows its price on a grey button that takes no press.
class ShopRow : public Engine::Component {
public:
    static constexpr Engine::Color Affordable{0.18f, 0.74f, 0.35f, 1};
    static constexpr Engine::Color TooDear{0.4f, 0.4f, 0.42f, 1};
    static constexpr Engine::Color Owned{0.29f, 0.35f, 0.54f, 1};

    void Show(const Models::ShopItem& item);
    Engine::Button* ActionButton() const { return _button; }
    Engine::Text* Caption() const { return _caption; }
    const std::string& ItemId() const { return _itemId; }

    static void RegisterSettings(Engine::ComponentTypeBuilder<ShopRow> type);

private:
    Engine::Image* _swatch = nullptr;
    Engine::Text* _name = nullptr;
    Engine::Button* _button = nullptr;
    Engine::Text* _caption = nullptr;
    std::string _itemId;
};

// The shop: a row per item of the catalogue, in its order, and the coin balance. A press on
// a row buys the item (and wears it) or wears an owned one; the rows and the balance follow
// every change.
class ShopPopup : public KorvexNavigation::PopupView {
public:
    // The name data files give the component and the content type its manager opens it by.
    static constexpr const char* TypeName = "ShopPopup";

    // Opens the shop over whatever shows; false when another popup is showing.
    static bool OpenShop();

    using PopupView::Open;
    void Open(std::shared_ptr<KorvexNavigation::Models::PopupParams> popupParams) override;
    // Shown at full size at once, with its close button.
    void OpeningAnimation() override;
    void ClosingAnimation() override;
    void Refresh();

    const std::vector<ShopRow*>& Rows() const { return _shownRows; }
    ShopRow* RowOf(const std::string& itemId) const;

    void Awake() override;
    void OnDestroy() override;
    static void RegisterSettings(Engine::ComponentTypeBuilder<ShopPopup> type);

private:
    void BuildRows();
    void Press(const std::string& itemId);

    const Engine::Template* _row = nullptr;
    Engine::Transform* _rows = nullptr;
    Engine::Text* _coinsText = nullptr;
    float _rowHeight = 76;
    std::vector<ShopRow*> _shownRows;
    std::vector<Engine::ScopedConnection> _pressed;
    Engine::ScopedConnection _lookChanged;
};

}  // namespace Game::Scripts::Views
