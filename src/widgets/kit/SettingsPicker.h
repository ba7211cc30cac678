#pragma once

// The settings pages' pop-up picker: a combo box drawn as a faint raised
// capsule in the pages' ink, with a dark list, instead of the style's grey
// bevelled face that stood out on the black pages.

class QComboBox;

namespace pierlane::SettingsPicker {

// Gives `picker` the look; its items and behaviour are left as they are.
void apply(QComboBox* picker);

} // namespace pierlane::SettingsPicker
