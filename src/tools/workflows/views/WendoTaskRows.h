#pragma once

// The Ask Wendo window's lists (files, plan steps, results) keep one row
// widget per entry and reuse them when the entries change, so a row keeps
// its focus and the list does not flicker.

#include <QBoxLayout>
#include <QList>

namespace pierlane::WendoTaskRows {

// Keeps `rows` at `count` widgets in `layout`: those past the count are
// deleted from the end, missing ones are made by `make` and appended.
template <typename Row, typename Make>
void resize(QList<Row*>& rows, QBoxLayout* layout, qsizetype count, Make make)
{
    while (rows.size() > count)
        delete rows.takeLast();
    while (rows.size() < count) {
        Row* row = make();
        layout->addWidget(row);
        rows.append(row);
    }
}

} // namespace pierlane::WendoTaskRows
