#pragma once

// Whether the texts of a laid-out clipboard screen show whole: every shown
// label has the room its text needs where the layout put it.

#include "support/TestEnvironment.h"

#include <QLabel>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace pierlane::testsupport {

// The shown labels under `root` whose text does not fit the place they were
// given: a wrapping label lower than its text needs at its width, a
// one-line label narrower or lower than its text, or a label reaching past
// its parent's edge. Each is named by its text and its size.
inline QStringList labelsCutShort(const QWidget& root)
{
    QStringList cut;
    for (const QLabel* label : root.findChildren<QLabel*>()) {
        if (!label->isVisibleTo(&root) || label->text().isEmpty())
            continue;
        const QSize has = label->size();
        bool fits = true;
        if (label->wordWrap()) {
            fits = has.height() >= label->heightForWidth(has.width())
                && has.width() >= label->minimumSizeHint().width();
        } else {
            fits = has.width() >= label->sizeHint().width() && has.height() >= label->sizeHint().height();
        }
        if (const QWidget* parent = label->parentWidget())
            fits = fits && parent->rect().contains(label->geometry());
        if (!fits)
            cut.append(QStringLiteral("\"%1\" in %2x%3").arg(label->text()).arg(has.width()).arg(has.height()));
    }
    return cut;
}

// The labels still cut short once the layout has had a second to settle
// (it settles in a few turns of the event loop).
inline QStringList labelsCutShortOnceSettled(const QWidget& root)
{
    waitUntil([&] { return labelsCutShort(root).isEmpty(); }, 1000);
    return labelsCutShort(root);
}

} // namespace pierlane::testsupport
