#pragma once

#include "platform/Dialogs.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace quorvik::test {

// Modal boxes answered by the test. Each scripted answer may run something while its box is
// "open" (advance the virtual clock, click elsewhere), as the nested event loop of a real box does.
// A box that comes up with no answer scripted fails the test through the recorded list.
class ScriptedDialogs : public platform::IDialogs {
public:
    struct Shown {
        std::string kind; // "question", "prompt", "information", "warning"
        std::string title;
        std::string text; // question/box text, or the prompt line
        platform::PromptRequest prompt;
    };

    void AnswerQuestion(platform::Answer answer, std::function<void()> whileOpen = {});
    // OK with this text.
    void AnswerPrompt(std::string text, std::function<void()> whileOpen = {});
    // Cancel: the pre-filled text comes back.
    void CancelPrompt(std::function<void()> whileOpen = {});

    platform::Answer Question(const std::string& text, const std::string& title) override;
    std::string Prompt(const platform::PromptRequest& request) override;
    void Information(const std::string& text, const std::string& title) override;
    void Warning(const std::string& text, const std::string& title) override;

    std::vector<Shown> shown;
    int unscripted = 0;
    bool Exhausted() const { return answers_.empty(); }

private:
    struct ScriptedAnswer {
        std::string kind;
        platform::Answer answer = platform::Answer::No;
        bool cancel = false;
        std::string text;
        std::function<void()> whileOpen;
    };
    ScriptedAnswer Next(const std::string& kind);
    std::deque<ScriptedAnswer> answers_;
};

} // namespace quorvik::test
