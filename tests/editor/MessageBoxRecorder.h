#pragma once

#include <MessageBoxes.h>

#include <functional>
#include <string>
#include <vector>

// Records the editor's message boxes instead of showing them, for as long as it lives; a test
// answers each OK/Cancel box itself, when it wants to.
class MessageBoxRecorder
{
public:
    MessageBoxRecorder();
    ~MessageBoxRecorder();
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    struct Shown
    {
        MessageBoxes::Request request;
        std::function<void(bool)> answer;
        bool answered = false;
    };

    std::vector<Shown> shown;

    // Answers the oldest OK/Cancel box not answered yet (OK or Cancel).
    void answer(bool ok);
    int unanswered() const;
    // "title: message" of the last box, or empty.
    std::string last() const;
};
