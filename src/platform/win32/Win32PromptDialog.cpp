#include "platform/win32/Win32PromptDialog.h"

#include "platform/win32/Win32DialogTemplate.h"

namespace quorvik::win32 {

namespace {

struct PromptState {
    const platform::PromptRequest& request;
    const platform::ExceptionGuard& guard;
    std::string answer;
    bool answered = false;
};

std::string FieldText(HWND field) {
    const int length = GetWindowTextLengthA(field);
    std::string text(static_cast<std::size_t>(length > 0 ? length : 0) + 1, '\0');
    const int copied = GetWindowTextA(field, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    return text;
}

void Initialise(HWND dialog, const PromptState& state) {
    SetWindowTextA(dialog, state.request.title.c_str());
    SetDlgItemTextA(dialog, kPromptTextId, state.request.prompt.c_str());
    HWND field = GetDlgItem(dialog, kPromptFieldId);
    if (state.request.maxLength > 0) {
        SendMessageA(field, EM_SETLIMITTEXT, static_cast<WPARAM>(state.request.maxLength), 0);
    }
    SetWindowTextA(field, state.request.prefilled.c_str());
    SetFocus(field);
    SendMessageA(field, EM_SETSEL, 0, -1);
}

INT_PTR CALLBACK PromptProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
    }
    auto* state = reinterpret_cast<PromptState*>(GetWindowLongPtrA(dialog, DWLP_USER));
    if (!state) {
        return FALSE;
    }
    INT_PTR handled = FALSE;
    state->guard.Run([&] {
        switch (message) {
        case WM_INITDIALOG:
            Initialise(dialog, *state);
            // The focus is set: the field with its text selected.
            handled = FALSE;
            break;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK) {
                state->answer = FieldText(GetDlgItem(dialog, kPromptFieldId));
                state->answered = true;
                EndDialog(dialog, IDOK);
                handled = TRUE;
            } else if (LOWORD(wParam) == IDCANCEL) {
                EndDialog(dialog, IDCANCEL);
                handled = TRUE;
            }
            break;
        default:
            break;
        }
    });
    return handled;
}

} // namespace

std::string RunPromptDialog(HWND owner, const platform::PromptRequest& request, const platform::ExceptionGuard& guard) {
    // Sizes in dialog units of the 8-point font.
    DialogTemplate layout;
    layout.Header(DS_MODALFRAME | DS_SETFONT | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU, 4, 186, 62,
                  L"MS Sans Serif", 8);
    layout.Item(kStaticClass, SS_LEFT | SS_NOPREFIX, 7, 7, 172, 9, kPromptTextId, L"");
    layout.Item(kEditClass,
                WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | (request.masked ? static_cast<DWORD>(ES_PASSWORD) : 0), 7, 19,
                172, 12, kPromptFieldId, L"");
    layout.Item(kButtonClass, WS_TABSTOP | BS_DEFPUSHBUTTON, 75, 41, 50, 14, IDOK, L"OK");
    layout.Item(kButtonClass, WS_TABSTOP | BS_PUSHBUTTON, 129, 41, 50, 14, IDCANCEL, L"Cancel");

    PromptState state{request, guard, {}, false};
    DialogBoxIndirectParamA(GetModuleHandleA(nullptr), layout.Get(), owner, PromptProcedure,
                            reinterpret_cast<LPARAM>(&state));
    // Cancel, Escape, the close box, or a dialog that could not come up: the pre-filled text.
    return state.answered ? state.answer : request.prefilled;
}

} // namespace quorvik::win32
