/*
 * Fills the shop popup with one row per catalogue item and turns row presses into purchases or
 * changes of look. The rows are made on the first Open and kept; each later Open, and each
 * Shop::LookChanged, only repaints them through Refresh. A press changes the shop alone and leaves
 * the repaint to that event.
 */
#include "game/screens/ShopPopup.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/model/PlayerData.h"
#include "game/model/Shop.h"
#include "game/screens/KiloFormatter.h"
#include "navigation/Nav.h"

namespace Game::Scripts::Views {

using Models::Shop;
using Models::ShopItem;

void ShopRow::RegisterSettings(Engine::ComponentTypeBuilder<ShopRow> type) {
    type.Field("_swatch", &ShopRow::_swatch)
        .Field("_name", &ShopRow::_name)
        .Field("_button", &ShopRow::_button)
        .Field("_caption", &ShopRow::_caption);
}

void ShopRow::Show(const ShopItem& item) {
    const Shop shop = Shop::Shipped();
    _itemId = item.id;
    if (_swatch) _swatch->SetColor(item.color);
    if (_name) _name->SetText(item.name);
    std::string caption;
    Engine::Color look = Owned;
    bool pressable = true;
    // Tested before ownership, or a worn item that is also owned would read WEAR and take presses.
    if (shop.IsEquipped(item)) {
        caption = "WORN";
        pressable = false;
    } else if (shop.Owns(item)) {
        caption = "WEAR";
    } else {
        caption = Helpers::Extensions::KiloFormatter::KiloFormat(item.price);
        pressable = shop.CanAfford(item);
        look = pressable ? Affordable : TooDear;
    }
    if (_caption) _caption->SetText(caption);
    if (_button) {
        _button->SetInteractable(pressable);
        if (Engine::Graphic* g = _button->targetGraphic()) g->SetColor(look);
    }
}

bool ShopPopup::OpenShop() {
    KorvexNavigation::PopupManager* popups = KorvexNavigation::Nav::Popup();
    // A missing popup manager gives false too, as does a manager that fails to open the popup.
    return popups && !popups->ActiveView() && popups->Open(TypeName);
}

void ShopPopup::RegisterSettings(Engine::ComponentTypeBuilder<ShopPopup> type) {
    PopupView::RegisterSettings(type.AsBase<PopupView>());
    type.Field("_row", &ShopPopup::_row)
        .Field("_rows", &ShopPopup::_rows)
        .Field("_coinsText", &ShopPopup::_coinsText)
        .Field("_rowHeight", &ShopPopup::_rowHeight);
}

void ShopPopup::Awake() {
    _lookChanged = Shop::LookChanged.Connect(this, &ShopPopup::Refresh);
}

void ShopPopup::OnDestroy() {
    _lookChanged.Disconnect();
    _pressed.clear();
}

void ShopPopup::Open(std::shared_ptr<KorvexNavigation::Models::PopupParams> popupParams) {
    PopupView::Open(std::move(popupParams));
    // If no row could be made the list stays empty, and the next Open tries again.
    if (_shownRows.empty()) BuildRows();
    Refresh();
}

void ShopPopup::OpeningAnimation() {
    transform().SetLocalScale(Engine::Vector3::one());
    SetCloseButtonVisibility(true);
    OnOpened();
}

void ShopPopup::ClosingAnimation() {
    // There is no animation to wait for, so closing and reporting it happen in the same call.
    ContentBase::Close();
    OnClosed();
}

void ShopPopup::BuildRows() {
    if (!_row || !_rows) return;
    const auto& items = Shop::Shipped().Catalogue().Items();
    for (size_t i = 0; i < items.size(); ++i) {
        Engine::GameObject* made = Engine::Instantiate(*_row, _rows);
        ShopRow* row = made ? made->GetComponent<ShopRow>() : nullptr;
        if (!row) continue;
        // The offset follows the item's index: with a row height of 76 the third row (i = 2) sits
        // at y = -152. An item whose row could not be made therefore leaves a gap.
        Engine::RectTransform::Of(*made).SetAnchoredPosition(
            {0, -_rowHeight * static_cast<float>(i)});
        row->Show(items[i]);
        if (Engine::Button* button = row->ActionButton()) {
            // The handler keeps its own copy of the id and looks the item up again at the press.
            const std::string id = items[i].id;
            _pressed.emplace_back(button->onClick.Connect([this, id] { Press(id); }));
        }
        _shownRows.push_back(row);
    }
}

void ShopPopup::Refresh() {
    const Shop shop = Shop::Shipped();
    for (ShopRow* row : _shownRows) {
        // A row whose item is no longer found keeps its last look.
        if (const ShopItem* item = shop.Catalogue().Find(row->ItemId())) row->Show(*item);
    }
    if (_coinsText) {
        _coinsText->SetText(Helpers::Extensions::KiloFormatter::KiloFormat(
            Models::PlayerData::Instance().CurrencyAmount()));
    }
}

ShopRow* ShopPopup::RowOf(const std::string& itemId) const {
    for (ShopRow* row : _shownRows)
        if (row->ItemId() == itemId) return row;
    return nullptr;
}

void ShopPopup::Press(const std::string& itemId) {
    Shop shop = Shop::Shipped();
    const ShopItem* item = shop.Catalogue().Find(itemId);
    if (!item) return;
    // Ownership is read at the press, not taken from the caption, so an item bought since the last
    // repaint is worn rather than bought again.
    if (shop.Owns(*item)) {
        shop.Equip(*item);
    } else {
        shop.Buy(*item);
    }
}

}  // namespace Game::Scripts::Views
