#pragma once

// The settings look for the push buttons of a pane built with plain Qt
// buttons and shown on a dark surface (the agents' connection pane in the
// notch's pop-up): a faint raised capsule with a hairline edge in the pages'
// ink, at least the least hit height tall, instead of the style's grey
// bevelled face. Flat buttons (rows drawn by their own content) keep their
// look.

class QPushButton;
class QWidget;

namespace pierlane::SettingsButtonLook {

// Gives `button` the look.
void apply(QPushButton* button);
// Gives `pane` the settings' dark palette and every push button inside it
// that is not flat the look. The look is set on each button, not on the
// pane: a style sheet on the pane would take the dark palette from the
// pane's labels again.
void applyWithin(QWidget* pane);

} // namespace pierlane::SettingsButtonLook
