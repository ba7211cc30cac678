#pragma once

// The chosen files of the Ask Wendo window in the order they will be
// processed, each with its position, kind, name and format and a button to
// move it up or down. It holds no state of its own: it mirrors the model's
// files and busy state and hands moves to the model. Main thread only.

#include <QWidget>

class QAbstractButton;
class QLabel;
class QVBoxLayout;

namespace pierlane {

class WendoTaskModel;

class WendoTaskFileList : public QWidget {
    Q_OBJECT
public:
    // `model` outlives the list.
    explicit WendoTaskFileList(WendoTaskModel& model, QWidget* parent = nullptr);

    // "FILES · 3/12".
    QLabel* header() const { return m_header; }
    // The hint shown while there are no files.
    QWidget* hint() const { return m_hint; }
    int rowCount() const;
    // The row's position, name, format and move buttons, as shown now.
    QString position(int row) const;
    QString name(int row) const;
    QString format(int row) const;
    QString symbol(int row) const;
    QAbstractButton* upButton(int row) const;
    QAbstractButton* downButton(int row) const;

private:
    class Row;

    void follow();

    WendoTaskModel& m_model;
    QLabel* m_header = nullptr;
    QWidget* m_hint = nullptr;
    QVBoxLayout* m_rows = nullptr;
    QList<Row*> m_rowWidgets;
};

} // namespace pierlane
