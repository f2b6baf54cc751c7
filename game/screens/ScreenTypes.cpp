#include "game/screens/ScreenTypes.h"

#include "engine/core/ComponentTypes.h"
#include "game/screens/ButtonPressEffect.h"
#include "game/screens/CommonOverlays.h"
#include "game/screens/CommonUiController.h"
#include "game/screens/CurrencyElement.h"
#include "game/screens/DebugOptionsPage.h"
#include "game/screens/GameOverPanel.h"
#include "game/screens/InGamePanel.h"
#include "game/screens/MovingCoinAnimator.h"
#include "game/screens/PausePopup.h"
#include "game/screens/PopInEffect.h"
#include "game/screens/ShopButton.h"
#include "game/screens/ShopPopup.h"
#include "game/screens/SuccessWordsElement.h"

namespace Game {

using namespace Scripts::Views::Panels;
using namespace Scripts::Views::Elements;
using namespace KorvexTemplates::UI::Common::Scripts;
using Engine::ComponentTypes;
using Engine::RegisterComponent;

void RegisterScreenTypes() {
    RegisterComponent<LoadingPanel>();
    RegisterComponent<InGamePanel>();
    RegisterComponent<GameOverPanel>();
    RegisterComponent<MovingCoinAnimator>("MovingCoinAnimator");
    RegisterComponent<CurrencyElement>("CurrencyElement");
    RegisterComponent<SuccessWordsElement>("SuccessWordsElement");
    RegisterComponent<ButtonPressEffect>("ButtonPressEffect");
    RegisterComponent<PopInEffect>("PopInEffect");
    RegisterComponent<LoadingOverlay>();
    RegisterComponent<NoInternetOverlay>();
    RegisterComponent<IDFAAuthorizationOverlay>();
    RegisterComponent<UpdateRequiredPopup>();
    RegisterComponent<Scripts::Views::Popups::PausePopup>();
    RegisterComponent<Scripts::Views::DebugOptionsPage>();
    RegisterComponent<Scripts::Views::ShopPopup>();
    RegisterComponent<Scripts::Views::ShopRow>("ShopRow");
    RegisterComponent<Scripts::Views::ShopButton>("ShopButton");
    ComponentTypes::Register<Scripts::Views::DebugOptionsKey>("DebugOptionsKey");
}

}  // namespace Game
