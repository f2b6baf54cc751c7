#pragma once

namespace Engine {

// Registers the UI component types that data files may name, with their settings:
// RectTransform (anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition), Canvas
// (sortingOrder, overrideSorting), Image (color, raycastTarget, enabled), Text (the same
// and text, fontSize, alignment as a name such as "MiddleCenter", supportRichText) and
// Button (interactable, targetGraphic). Calling it again changes nothing.
void RegisterUiTypes();

}  // namespace Engine
