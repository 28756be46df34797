#pragma once

#include "platform/Dialogs.h"
#include "platform/ExceptionGuard.h"

#include <windows.h>

#include <string>

namespace quorvik::win32 {

// Control ids in the prompt, for whoever drives it as a user does.
inline constexpr int kPromptTextId = 100;
inline constexpr int kPromptFieldId = 101;

// The text prompt: a modal dialog with the title, one prompt line, a one-line field (masked for
// passwords, at most the request's length, opened with the pre-filled text all selected) and
// the buttons "OK" (the default, so Enter) and "Cancel" (also Escape and the close box).
// Returns the field's text on OK and the pre-filled text otherwise.
std::string RunPromptDialog(HWND owner, const platform::PromptRequest& request, const platform::ExceptionGuard& guard);

} // namespace quorvik::win32
