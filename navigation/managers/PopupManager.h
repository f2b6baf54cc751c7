#pragma once

#include <any>
#include <memory>
#include <string>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/routines/Routine.h"
#include "foundation/singleton/SerializableDictionary.h"
#include "navigation/managers/ContentManagerBase.h"
#include "navigation/managers/StackQueue.h"
#include "navigation/managers/ViewInfo.h"
#include "navigation/views/PopupView.h"

namespace KorvexNavigation {

class PanelManager;
class PanelView;
class IPanelAnimationsHandler;

// Panel content type -> the only popups allowed over that panel.
using PanelBlackListDictionary = KorvexUtils::SerializableDictionary<std::string, ListContainer>;

// Shows popups one at a time. Requests wait in a list (Stack entries and restores at the
// front, Queue entries at the back); a routine opens the front entry once no popup is
// active, the active panel allows it and the panel's entry animations are over.
class PopupManager : public ContentManagerBase {
public:
    // Raised for every accepted registration and restore.
    Engine::Event<> IncomingPopupScreen;
    // Raised when the routine finds no popup active and nothing waiting.
    Engine::Event<> AllPopupsClosed;

    // While false no popup opens, not even a force-shown one.
    bool ShouldOpenPopup = true;

    PopupView* ActivePopupView() const { return dynamic_cast<PopupView*>(ActiveView()); }
    int32_t CurrentOrder() const { return _parentOrder + 5; }
    bool IsQueueStackEmpty() const { return _waitStackQueue.Count() == 0; }
    const StackQueue<ViewInfo>& WaitList() const { return _waitStackQueue; }

    void Register(const std::string& contentType,
                  Models::NavigationType navigationType = Models::NavigationType::Stack);
    void Register(std::shared_ptr<Models::PopupParams> popupToBeOpened);
    // Queues a popup that opened before to be shown again, ahead of everything waiting.
    bool Restore(const std::string& contentType, std::any restoreArgs = {});
    void EmptyQueue() { _waitStackQueue.Clear(); }
    bool ExistsInQueue(const std::string& contentType) const;

    bool IsBlacklisted(const Models::PopupParams* popupParams) const;
    bool ShouldOpen(bool shouldRegisterForPanelOpen = false);

    // Opens at once, bypassing the wait list; refused while a popup is active.
    ContentBase* Open(const std::string& contentType,
                      Models::NavigationType navigationType = Models::NavigationType::Stack);

    // Closes the active popup when it has this content type (a warning otherwise).
    void Close(const std::string& contentType);
    // The animated close of the active popup.
    void Close() override;
    void CloseNow(const std::string& contentType);
    void CloseNow();
    void CloseButtonClicked();
    void ContentClosed(bool isSuccess) override;

    // The registered view as a popup; null, with an error, when there is none.
    PopupView* GetPopupView(const std::string& contentType) const;
    // The same without the error.
    PopupView* FindPopupView(const std::string& contentType) const;

    void Start() override;

    static void RegisterSettings(Engine::ComponentTypeBuilder<PopupManager> type);

protected:
    bool AcceptsView(const ContentBase& view) const override;
    const char* ViewKindName() const override { return "PopupView"; }

    KorvexLog::KorLog Log{"PopupManager", KorvexLog::DebugLevels::Info};

private:
    static Engine::RoutineKind OpenFromQueueKind();
    Engine::Routine OpenFromQueue(bool skipAnimations);
    static Engine::Routine OpenFromQueueBody(Engine::Ref<PopupManager> self, bool skipAnimations);
    void StartOpenFromQueue(bool skipAnimations);
    void StopOpenFromQueue();
    void OpenFront(bool skipAnimations);
    ContentBase* OpenEntry(const std::shared_ptr<Models::PopupParams>& params);
    ContentBase* RestoreEntry(const ViewInfo& entry);
    // Closes a popup whose open or restore failed, so that it reports closed.
    void DropFailedPopup(PopupView& popup);
    void WaitForNextPanel();
    void PanelOnOpened(const std::string& contentType);
    void OnAllPanelAnimationsFinished(bool isSkipped);

    PanelBlackListDictionary _panelBlackListDictionary;
    ListContainer _noDuplicateList;
    StackQueue<ViewInfo> _waitStackQueue;
    int32_t _parentOrder = 0;
    // The popup asked to close and not yet reported closed.
    Engine::Ref<PopupView> _closingView;
    Engine::ScopedConnection _panelOpened, _panelAnimationsFinished;
};

}  // namespace KorvexNavigation
