/*
 * Ties the controller class to the text name it is looked up by.
 */
#include "gm/core/GmTypes.h"

#include "engine/core/ComponentTypes.h"
#include "gm/core/KorGmController.h"

namespace KorvexGM {

void RegisterGmTypes() {
    Engine::RegisterComponent<KorvexGames::KorGmController>("KorGmController");
}

}  // namespace KorvexGM
