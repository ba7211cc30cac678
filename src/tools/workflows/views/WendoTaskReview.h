#pragma once

// The review section of the Ask Wendo window: the plan's numbered steps,
// where the new files go with the button that chooses the folder, and the
// promise that nothing existing is replaced. Mirrors the model; main thread
// only.

#include "tools/workflows/WendoTaskValues.h"

#include <QWidget>

class QAbstractButton;
class QLabel;
class QVBoxLayout;

namespace pierlane {

class SystemAppearance;
class WendoTaskModel;

class WendoTaskReview : public QWidget {
    Q_OBJECT
public:
    // `model` and `appearance` outlive the section.
    WendoTaskReview(WendoTaskModel& model, SystemAppearance& appearance, QWidget* parent = nullptr);

    // Shows `plan`'s steps.
    void setPlan(const WendoTaskPlan& plan);
    const WendoTaskPlan& plan() const { return m_plan; }

    int stepCount() const;
    // The step's number, title and detail as shown.
    QString stepNumber(int step) const;
    QString stepTitle(int step) const;
    QString stepDetail(int step) const;
    // The folder's path, or "Choose an output folder".
    QLabel* destination() const { return m_destination; }
    QAbstractButton* chooseFolderButton() const { return m_chooseFolder; }

private:
    class Step;

    void follow();

    WendoTaskModel& m_model;
    WendoTaskPlan m_plan;
    QVBoxLayout* m_steps = nullptr;
    QList<Step*> m_stepWidgets;
    QLabel* m_destination = nullptr;
    QAbstractButton* m_chooseFolder = nullptr;
};

} // namespace pierlane
