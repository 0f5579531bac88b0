/*
 * Takes the presenter's place for its lifetime and keeps each request with its callback, so a test
 * decides when and how the user replies.
 */
#include "MessageBoxRecorder.h"

MessageBoxRecorder::MessageBoxRecorder()
{
    MessageBoxes::setPresenter(
        [this](const MessageBoxes::Request& request, std::function<void(bool)> onAnswer) {
            // A box without Cancel counts as answered from the start, so answer() passes over it.
            shown.push_back({request, std::move(onAnswer), !request.withCancel});
        });
}

MessageBoxRecorder::~MessageBoxRecorder()
{
    MessageBoxes::setPresenter({});
}

void MessageBoxRecorder::answer(bool ok)
{
    for (auto& box : shown)
        if (!box.answered)
        {
            box.answered = true;
            // A box shown from the callback may reallocate the vector, which would destroy the
            // function while it runs.
            auto callback = box.answer; // the answer may show another box
            callback(ok);
            return;
        }
}

int MessageBoxRecorder::unanswered() const
{
    int count = 0;
    for (const auto& box : shown)
        count += box.answered ? 0 : 1;
    return count;
}

std::string MessageBoxRecorder::last() const
{
    return shown.empty() ? std::string()
                         : (shown.back().request.title + ": " + shown.back().request.message).toStdString();
}
