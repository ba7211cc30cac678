/*
 * Shows a plan's steps above the output folder and the button that chooses it. Two paths feed the
 * section: the owner pushes a plan in through setPlan, while follow pulls the folder and the busy
 * state from the model, once at construction and again on two of its signals. The button does not
 * touch the label; it calls the model, and follow redraws the text when the model reports a
 * change.
 */
#include "tools/workflows/views/WendoTaskReview.h"

#include "tools/workflows/WendoTaskModel.h"
#include "tools/workflows/views/WendoTaskLook.h"
#include "tools/workflows/views/WendoTaskRows.h"
#include "widgets/kit/DeskToolActionStyle.h"
#include "widgets/kit/DeskToolParts.h"
#include "widgets/kit/DeskToolStyle.h"
#include "widgets/kit/LineLimitedLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace pierlane {

namespace {

// The step's number on a faint circle, 24 points square.
class StepBadge : public QWidget {
public:
    explicit StepBadge(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(24, 24);
    }
    void setNumber(const QString& number)
    {
        m_number = number;
        // The number is painted rather than held in a label, so assistive tools can only learn it
        // from this name.
        setAccessibleName(number);
        update();
    }
    const QString& number() const { return m_number; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(WendoTaskLook::quaternary());
        painter.drawEllipse(QRectF(rect()));
        QFont digits = WendoTaskLook::callout();
        painter.setFont(digits);
        // The circle was drawn with no pen, and drawText uses the pen, so a colour has to be set
        // again or the number would not appear.
        painter.setPen(DeskToolStyle::primary());
        painter.drawText(rect(), Qt::AlignCenter, m_number);
    }

private:
    QString m_number;
};

} // namespace

// One step as a badge beside its title and detail. It starts empty and is filled by present, which
// may be called again with another step.
class WendoTaskReview::Step : public QWidget {
public:
    explicit Step(QWidget* parent)
        : QWidget(parent)
    {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(12);
        m_badge = new StepBadge(this);
        // Top alignment keeps the badge level with the title when the detail below it wraps over
        // several lines.
        row->addWidget(m_badge, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(4);
        QFont titleFont = DeskToolStyle::body();
        titleFont.setWeight(QFont::Medium);
        m_title = WendoTaskLook::label(QString(), titleFont, DeskToolStyle::primary(), this);
        m_detail = WendoTaskLook::label(QString(), WendoTaskLook::callout(), DeskToolStyle::secondary(), this);
        m_detail->setWordWrap(true);
        texts->addWidget(m_title);
        texts->addWidget(m_detail);
        row->addLayout(texts, 1);
    }
    void present(const WendoTaskStep& step)
    {
        // Ids count from zero and the shown numbers from one, so id 0 reads "1" and id 4 reads
        // "5". The number follows the id, not the row's place in the list.
        m_badge->setNumber(QString::number(step.id + 1));
        m_title->setText(step.title);
        m_detail->setText(step.detail);
    }

    StepBadge* m_badge = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_detail = nullptr;
};

WendoTaskReview::WendoTaskReview(WendoTaskModel& model, SystemAppearance& appearance, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(14);
    stack->addWidget(WendoTaskLook::sectionTitle(QStringLiteral("REVIEW"), this));
    m_steps = new QVBoxLayout;
    m_steps->setContentsMargins(0, 0, 0, 0);
    m_steps->setSpacing(14);
    stack->addLayout(m_steps);

    auto* destinationRow = new QHBoxLayout;
    destinationRow->setContentsMargins(0, 6, 0, 0);
    auto* destinationTexts = new QVBoxLayout;
    destinationTexts->setSpacing(4);
    destinationTexts->addWidget(WendoTaskLook::label(QStringLiteral("Save new copies to"), DeskToolStyle::caption(),
                                                     DeskToolStyle::secondary(), this));
    m_destination = new LineLimitedLabel(2, Qt::ElideMiddle, this);
    m_destination->setTextFormat(Qt::PlainText);
    m_destination->setFont(DeskToolStyle::body());
    DeskToolParts::setTextColour(m_destination, DeskToolStyle::primary());
    m_destination->setObjectName(QStringLiteral("wendo.review.destination"));
    // The width hint is ignored so that a long path cannot force the section wider; the label
    // takes the width the row gives it.
    m_destination->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Lets the user select the path with the mouse and copy it.
    m_destination->setTextInteractionFlags(Qt::TextSelectableByMouse);
    destinationTexts->addWidget(m_destination);
    destinationRow->addLayout(destinationTexts, 1);
    m_chooseFolder = new DeskToolActionButton(appearance, QString::fromUtf8("Choose Folder\u2026"), {}, this);
    m_chooseFolder->setObjectName(QStringLiteral("wendo.review.chooseFolder"));
    connect(m_chooseFolder, &QAbstractButton::clicked, this, [this] { m_model.chooseOutputFolder(); });
    destinationRow->addWidget(m_chooseFolder, 0, Qt::AlignVCenter);
    stack->addLayout(destinationRow);

    stack->addWidget(WendoTaskLook::label(
        QStringLiteral("Existing files stay intact. Completed copies are kept if you cancel."),
        DeskToolStyle::caption(), DeskToolStyle::secondary(), this));

    connect(&m_model, &WendoTaskModel::outputDirectoryChanged, this, &WendoTaskReview::follow);
    // The phase matters here because follow also enables or disables the folder button from
    // isBusy().
    connect(&m_model, &WendoTaskModel::phaseChanged, this, &WendoTaskReview::follow);
    // The signals only report later changes, so the first state has to be read by hand.
    follow();
}

void WendoTaskReview::setPlan(const WendoTaskPlan& plan)
{
    // The copy backs plan(), so the caller's object need not outlive this call.
    m_plan = plan;
    // The row count has to match before the loop indexes m_stepWidgets. With 2 rows and a plan of
    // 5 steps, three rows are added and all five are then filled; an empty plan removes every row.
    WendoTaskRows::resize(m_stepWidgets, m_steps, plan.steps.size(), [this] { return new Step(this); });
    for (qsizetype i = 0; i < plan.steps.size(); ++i)
        m_stepWidgets[i]->present(plan.steps[i]);
}

void WendoTaskReview::follow()
{
    const std::optional<QUrl>& folder = m_model.outputDirectory();
    const QString text = folder ? folder->toLocalFile() : QStringLiteral("Choose an output folder");
    // At most two lines, given up in the middle: a long path's start and end
    // say the most.
    m_destination->setText(text);
    // The label may have dropped the middle of the path, so the tooltip and the accessible name
    // carry it whole.
    m_destination->setToolTip(text);
    m_destination->setAccessibleName(text);
    m_chooseFolder->setEnabled(!m_model.isBusy());
}

int WendoTaskReview::stepCount() const
{
    return int(m_stepWidgets.size());
}

QString WendoTaskReview::stepNumber(int step) const
{
    // An index outside the list makes value() return null, which ends in an empty string;
    // stepTitle and stepDetail work the same way.
    return m_stepWidgets.value(step) ? m_stepWidgets[step]->m_badge->number() : QString();
}

QString WendoTaskReview::stepTitle(int step) const
{
    return m_stepWidgets.value(step) ? m_stepWidgets[step]->m_title->text() : QString();
}

QString WendoTaskReview::stepDetail(int step) const
{
    return m_stepWidgets.value(step) ? m_stepWidgets[step]->m_detail->text() : QString();
}

} // namespace pierlane
