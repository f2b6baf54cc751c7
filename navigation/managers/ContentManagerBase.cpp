/*
 * Keeps the views registered by content type and tracks the single active one from open to close.
 * Initialize announces Opening, makes the view active and connects to its reports; ContentOpened
 * and ContentClosed turn those reports into manager events. Close itself just announces Closing,
 * and the active state lasts until the view reports that it has closed. CloseAndDo builds on that
 * report to run a follow-up. Start builds the index from class to content type that GetDefinition
 * uses.
 */
#include "navigation/managers/ContentManagerBase.h"

#include "engine/core/ComponentTypes.h"
#include "engine/core/RecordSettings.h"
#include "foundation/routines/CoroutineController.h"
#include "foundation/singleton/DictionarySettings.h"

namespace KorvexNavigation {

void ContentManagerBase::RegisterSettings(Engine::ComponentTypeBuilder<ContentManagerBase> type) {
    type.Field("Variations", &ContentManagerBase::Variations);
}

// The default variation exists from construction, so AddDefinition can fill it without any
// settings.
ContentManagerBase::ContentManagerBase() {
    Variations.Add(DefaultVariation, ContentDefinitionDictionary());
}

const ContentDefinitionDictionary& ContentManagerBase::Definitions() const {
    for (const auto& [name, definitions] : Variations) {
        if (name == DefaultVariation) return definitions;
    }
    Log.Error(std::string("Variation ") + DefaultVariation +
              " definitions does not exist. Fallback to Default.");
    // The result is a reference, so the empty fallback has to be a member that outlives the call.
    return _noDefinitions;
}

// Lookups read the default variation, so a view added to another one is stored but not found by
// them. The class index is built in Start and covers the definitions present at that time.
void ContentManagerBase::AddDefinition(const std::string& contentType, ContentBase* content,
                                       const std::string& variation) {
    if (!Variations.ContainsKey(variation)) {
        Log.Warning("Variation " + variation + " does not exist. Adding new.");
        Variations.Add(variation, ContentDefinitionDictionary());
    }
    ContentDefinitionDictionary& definitions = Variations[variation];
    if (!definitions.Add(contentType, content)) {
        Log.Error(contentType + " alreadys EXISTS in definitions!");
    }
}

ContentBase* ContentManagerBase::FindDefinition(const std::string& contentType) const {
    for (const auto& [type, view] : Definitions()) {
        if (type == contentType) return view.get();
    }
    return nullptr;
}

// The key is the exact class of the view: asking for a base class does not find a view of a
// derived class. Going through the content type also gives null when the view no longer exists.
ContentBase* ContentManagerBase::FindDefinitionByClass(const std::type_info& type) const {
    auto it = _typeDictionary.find(std::type_index(type));
    ContentBase* view = it == _typeDictionary.end() ? nullptr : FindDefinition(it->second);
    if (!view) Log.Error(std::string("No view of class ") + type.name() + " is defined!");
    return view;
}

void ContentManagerBase::Start() {
    _typeDictionary.clear();
    for (const auto& [contentType, view] : Definitions()) {
        ContentBase* content = view.get();
        if (!content) {
            Log.Error("Content type " + contentType + " has no view!");
            continue;
        }
        // emplace keeps the first entry, so of two views of one class the one that comes first in
        // the definitions stays reachable by class.
        auto [it, added] = _typeDictionary.emplace(std::type_index(typeid(*content)), contentType);
        if (!added) {
            Log.Warning("The view of " + contentType + " is of the same class as the view of " +
                        it->second + "; GetDefinition finds " + it->second + " only.");
        }
        // This check only logs; CanInitialize is what refuses such a view when it is opened.
        if (!AcceptsView(*content)) {
            Log.Error("The view of " + contentType + " is not a " + ViewKindName() + "!");
        }
    }
}

bool ContentManagerBase::AcceptsView(const ContentBase&) const {
    return true;
}

bool ContentManagerBase::CanInitialize(const Models::ContentParams* params) const {
    if (!params) {
        Log.Error("Content Params could NOT be found!");
        return false;
    }
    ContentBase* view = FindDefinition(params->ContentType);
    if (!view) {
        Log.Error("Content Definition could NOT be found!");
        return false;
    }
    if (!AcceptsView(*view)) {
        Log.Error("The view of " + params->ContentType + " is not a " + ViewKindName() + "!");
        return false;
    }
    return true;
}

ContentBase* ContentManagerBase::Initialize(std::shared_ptr<Models::ContentParams> params) {
    if (!CanInitialize(params.get())) return nullptr;
    ContentBase* view = FindDefinition(params->ContentType);
    // Copied because params is moved from below, while the name is still needed for
    // ActiveViewChanged.
    const std::string contentType = params->ContentType;
    // Raised while the previous state is still in place: a listener that asks for ActiveView here
    // does not get the new view yet, which is why the type is passed along.
    Opening.Raise(contentType);
    _activeParams = std::move(params);
    _activeView = view;
    ActiveViewChanged.Raise(contentType);
    // Replaced, not added: a view that never reports opened must not collect a listener per
    // open.
    _viewOpened = view->Opened.Connect(this, &ContentManagerBase::ContentOpened);
    _viewClosed = view->Closed.Connect(this, &ContentManagerBase::ContentClosed);
    return view;
}

void ContentManagerBase::Close() {
    if (Closing.HasListeners() && ActiveView()) Closing.Raise(ActiveView()->ContentType);
}

void ContentManagerBase::CloseAndDo(std::function<void()> onClosed) {
    if (!ActiveView()) {
        if (onClosed) onClosed();
        return;
    }
    if (onClosed) _doAfterCloseAction = std::move(onClosed);
    // The action and the connection are set before Close, because a view may close within that
    // call and its report would otherwise be missed.
    _previousClosed = Closed.Connect(this, &ContentManagerBase::OnPreviousContentClosed);
    Close();
}

void ContentManagerBase::OnPreviousContentClosed(const std::string& /*closedContentType*/) {
    // Disconnected at once so that later closes do not schedule the follow-up again.
    _previousClosed.Disconnect();
    // The callback runs later, when the manager may be gone, so it holds a reference it can check
    // instead of a bare this.
    Engine::Ref<ContentManagerBase> self(this);
    KorvexCoroutine::CoroutineController::DoAfterFixedUpdate([self] {
        ContentManagerBase* manager = self.get();
        if (!manager) return;
        // The action is moved out and the field cleared before the call, so an action that calls
        // CloseAndDo again does not have its new follow-up wiped.
        auto action = std::move(manager->_doAfterCloseAction);
        manager->_doAfterCloseAction = nullptr;
        if (action) action();
    });
}

void ContentManagerBase::ContentOpened() {
    ContentBase* view = ActiveView();
    if (!view) {
        Log.Error("ActiveView is NULL!");
        return;
    }
    // One Opened per open: a view that reports twice is not heard the second time.
    _viewOpened.Disconnect();
    // A copy, since a listener of Opened may close the view and reset _activeParams before the log
    // line uses the name.
    const std::string contentType = _activeParams->ContentType;
    Opened.Raise(contentType);
    Log.Info("Content Opened: " + contentType);
}

void ContentManagerBase::ContentClosed(bool /*isSuccess*/) {
    ContentBase* view = ActiveView();
    if (!view) {
        Log.Error("ActiveView is NULL!");
        return;
    }
    const std::string contentType = _activeParams->ContentType;
    _viewOpened.Disconnect();
    _viewClosed.Disconnect();
    // The state is cleared before Closed is raised, so a listener finds no active view and can
    // initialize the next one without this method wiping it afterwards.
    _activeParams.reset();
    _activeView = nullptr;
    Closed.Raise(contentType);
}

bool ContentManagerBase::CompareActiveContentType(const std::string& contentType) const {
    return ActiveView() && ActiveView()->ContentType == contentType;
}

}  // namespace KorvexNavigation
