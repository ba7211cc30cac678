/*
 * Compares the model's failure and project message with the pair seen at the last change to tell
 * which came later. read() keeps the flag that message() and error() choose by, so at most one of
 * them returns text; opened() clears it for a new source.
 */
#include "recorder/editor/VideoEditOutcome.h"

#include "recorder/editing/VideoEditModel.h"

namespace pierlane {

VideoEditOutcome::VideoEditOutcome(VideoEditModel& model, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_seenError(model.error())
    , m_seenMessage(model.projectMessage())
    , m_messageNewer(model.projectMessage() && !model.error())
{
    connect(&m_model, &VideoEditModel::changed, this, &VideoEditOutcome::read);
    connect(&m_model, &VideoEditModel::sourceChanged, this, &VideoEditOutcome::opened);
}

std::optional<QString> VideoEditOutcome::message() const
{
    return m_messageNewer ? m_model.projectMessage() : std::nullopt;
}

std::optional<QString> VideoEditOutcome::error() const
{
    return m_messageNewer ? std::nullopt : m_model.error();
}

void VideoEditOutcome::read()
{
    const std::optional<QString>& error = m_model.error();
    const std::optional<QString>& message = m_model.projectMessage();
    const bool before = m_messageNewer;
    // A message that was withdrawn clears the flag too, which lets an older failure show again.
    if (message != m_seenMessage)
        m_messageNewer = message.has_value();
    // Published together: the failure is what the user must see.
    if (error != m_seenError && error)
        m_messageNewer = false;
    const bool shownChanged = before != m_messageNewer || error != m_seenError || message != m_seenMessage;
    m_seenError = error;
    m_seenMessage = message;
    if (shownChanged)
        emit changed();
}

void VideoEditOutcome::opened()
{
    if (!m_messageNewer)
        return;
    // m_seenMessage stays, so an unchanged message is not taken for a new one at the next read().
    m_messageNewer = false;
    emit changed();
}

} // namespace pierlane
