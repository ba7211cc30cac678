#pragma once

// The Ask Wendo window's root view: a header with the title and "Choose
// Files…", a scrolling body with the file list, the recipe cards, the review
// of the plan and the saved files, and a footer with the status and error
// lines and the run or cancel button. Every piece of state is the model's;
// the view reads it and calls the model's operations. Main thread only.

#include <QWidget>

class QAbstractButton;
class QLabel;
class QScrollArea;

namespace pierlane {

class ActivitySpinner;
class DeskToolBackdrop;
class FileReveal;
class SystemAppearance;
class WendoTaskFileList;
class WendoTaskModel;
class WendoTaskResults;
class WendoTaskReview;

class WendoTaskView : public QWidget {
    Q_OBJECT
public:
    // `model`, `appearance` and `reveal` outlive the view; without `reveal`
    // the saved files are not shown in the file manager.
    WendoTaskView(WendoTaskModel& model, SystemAppearance& appearance, FileReveal* reveal,
                  QWidget* parent = nullptr);
    ~WendoTaskView() override;

    QAbstractButton* chooseFilesButton() const { return m_chooseFiles; }
    WendoTaskFileList* fileList() const { return m_fileList; }
    // The recipe section and its cards, in the offered order; a card is
    // checked when the reviewed plan is its recipe.
    QWidget* recipeSection() const;
    QList<QAbstractButton*> recipeCards() const;
    WendoTaskReview* review() const { return m_review; }
    WendoTaskResults* results() const { return m_results; }
    ActivitySpinner* spinner() const { return m_spinner; }
    QLabel* statusLabel() const { return m_status; }
    QLabel* errorLabel() const { return m_error; }
    QAbstractButton* runButton() const { return m_run; }
    QAbstractButton* cancelButton() const { return m_cancel; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Recipes;

    QWidget* makeHeader(SystemAppearance& appearance);
    QWidget* makeFooter(SystemAppearance& appearance);
    void follow();

    WendoTaskModel& m_model;
    DeskToolBackdrop* m_backdrop = nullptr;
    QAbstractButton* m_chooseFiles = nullptr;
    QScrollArea* m_body = nullptr;
    WendoTaskFileList* m_fileList = nullptr;
    Recipes* m_recipes = nullptr;
    WendoTaskReview* m_review = nullptr;
    WendoTaskResults* m_results = nullptr;
    ActivitySpinner* m_spinner = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_error = nullptr;
    QAbstractButton* m_run = nullptr;
    QAbstractButton* m_cancel = nullptr;
};

} // namespace pierlane
