#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "navigation/models/ContentParams.h"

namespace KorvexNavigation {

// The component of a view: a UI object prepared ahead, inactive until a manager opens it.
// One open reports, in this order: Opening (as the object activates), Opened (when the view
// considers itself fully shown, then OpenCallback), and Closed (after the object deactivated,
// then CloseCallback). Closed is reported at most once per open.
class ContentBase : public Engine::Component {
public:
    // Copied from the parameters when the view is initialised.
    std::string ContentType;
    // Resource paths of the sounds a concrete view may play; the framework plays neither.
    std::string OpeningAudioClip;
    std::string ClosingAudioClip;
    std::function<void()> OpenCallback;
    std::function<void(bool isSuccess)> CloseCallback;

    Engine::Event<> Opening;
    Engine::Event<> Opened;
    Engine::Event<bool> Closed;

    // The parameters of the current open; written only by Initialize.
    const std::shared_ptr<Models::ContentParams>& Params() const { return _params; }

    // Initialize, then InternalActivateContent.
    virtual void Open(std::shared_ptr<Models::ContentParams> params);
    // Deactivates the view's object; reports nothing.
    virtual void Close();
    // Raises Opened, then calls OpenCallback.
    virtual void OnOpened();
    // Raises Closed(IsSuccess), then calls CloseCallback(IsSuccess); only the first report
    // after an open counts.
    virtual void OnClosed();

    // Takes the parameters, callbacks and content type of this open.
    void Initialize(std::shared_ptr<Models::ContentParams> params);
    // Activates the view's object, then raises Opening.
    void InternalActivateContent();
    void OnOpening();

    // The settings every view has; concrete views add them through AsBase.
    static void RegisterSettings(Engine::ComponentTypeBuilder<ContentBase> type);

protected:
    // Reported with Closed and CloseCallback.
    bool IsSuccess = false;

private:
    std::shared_ptr<Models::ContentParams> _params;
    // Set once the current open has been reported closed.
    bool _closeReported = true;
};

}  // namespace KorvexNavigation
