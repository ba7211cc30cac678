#pragma once

// The saved files of the Ask Wendo window's current or last run, in the
// order reported, each with its format and a button that shows it in the
// file manager. Main thread only.

#include "tools/workflows/WendoTaskValues.h"

#include <QWidget>

class QAbstractButton;
class QVBoxLayout;

namespace pierlane {

class FileReveal;

class WendoTaskResults : public QWidget {
    Q_OBJECT
public:
    // `reveal` outlives the section; without it the buttons do nothing.
    explicit WendoTaskResults(FileReveal* reveal, QWidget* parent = nullptr);

    void setResults(const QList<WendoTaskResult>& results);

    int rowCount() const;
    // The row's file name and format as shown, and its "Show in Folder".
    QString name(int row) const;
    QString format(int row) const;
    QAbstractButton* revealButton(int row) const;

private:
    class Row;

    FileReveal* m_reveal = nullptr;
    QList<WendoTaskResult> m_results;
    QVBoxLayout* m_rows = nullptr;
    QList<Row*> m_rowWidgets;
};

} // namespace pierlane
