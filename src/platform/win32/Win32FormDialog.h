#pragma once

#include "platform/ExceptionGuard.h"
#include "platform/FormDialog.h"

#include <windows.h>

#include <string>
#include <vector>

namespace quorvik::win32 {

// The dialog of labelled fields on the system's standard controls, modal to its owner, in the
// system's dialog font. Each field is a static label (its "&" letter a mnemonic) right before its
// control, which is how screen readers name a control and where Alt with the letter goes; a
// check box is its own caption. Tab goes through the fields in order, then the request's buttons,
// OK (the default button, so Enter) and Cancel (also Escape and the close box). The outcome line
// below the fields takes room only while it holds text; a hidden field's row takes none either,
// and the dialog's height follows.
class Win32FormDialog : public platform::IForm {
public:
    Win32FormDialog(const platform::FormRequest& request, const platform::FormHandlers& handlers,
                    const platform::ExceptionGuard& guard);
    Win32FormDialog(const Win32FormDialog&) = delete;
    Win32FormDialog& operator=(const Win32FormDialog&) = delete;
    ~Win32FormDialog() override = default;

    // Shows the dialog and runs its message loop, in which timers go on, until it closes.
    platform::FormResult Run(HWND owner);

    std::string Text(const std::string& id) const override;
    void SetText(const std::string& id, const std::string& text) override;
    void SetChoices(const std::string& id, const std::vector<std::string>& choices) override;
    void SetLabel(const std::string& id, const std::string& label) override;
    void SetHint(const std::string& id, const std::string& hint) override;
    void SetVisible(const std::string& id, bool visible) override;
    void SetEnabled(const std::string& id, bool enabled) override;
    void SetMasked(const std::string& id, bool masked) override;
    void SetOutcome(const std::string& text) override;
    void Focus(const std::string& id) override;

private:
    struct Row {
        platform::FormField field;
        int labelId = 0; // none for a check box, which is its own label
        int controlId = 0;
        bool visible = true;
        HWND label = nullptr;
        HWND control = nullptr;
    };
    struct Button {
        platform::FormButton button;
        int controlId = 0;
        HWND control = nullptr;
    };

    static INT_PTR CALLBACK Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    // True when the opening handler put the focus on a control of its choice.
    bool Initialise(HWND dialog);
    void Command(int controlId, WORD notification);
    void Accept();
    void ChangedByUser(int controlId, WORD notification);
    void FillChoices(Row& row, const std::string& chosen);
    void WriteText(Row& row, const std::string& text);
    void AddTool(HWND control, const std::string& hint);
    void Layout();
    void Centre();
    void MoveFocusFrom(HWND control);

    Row* FindRow(const std::string& id);
    const Row* FindRow(const std::string& id) const;
    HWND FindButton(const std::string& id) const;

    const platform::FormRequest& request_;
    const platform::FormHandlers& handlers_;
    const platform::ExceptionGuard& guard_;
    std::vector<Row> rows_;
    std::vector<Button> buttons_;
    HWND dialog_ = nullptr;
    HWND outcome_ = nullptr;
    HWND tip_ = nullptr;
    HWND owner_ = nullptr;
    std::string outcomeText_;
    int labelColumn_ = 0; // pixels; it grows to the widest label and never shrinks while open
    WPARAM maskCharacter_ = '*';
    // While above zero the controls' notifications come from the program's own changes, not the
    // user's, and are no change to tell the handlers of.
    int quiet_ = 0;
};

} // namespace quorvik::win32
