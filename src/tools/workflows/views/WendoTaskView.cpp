/*
 * Lays out the window's header, scrolling body and footer, and keeps them in step with the model.
 * Control runs in a circle: a button, card or shortcut calls an operation on the model, the model
 * signals a change, and follow reads the state again and updates the sections and buttons. The
 * widgets therefore do not change their own state on a click. The constructor has to build every
 * section before it first calls follow, which uses them without null checks.
 */
#include "tools/workflows/views/WendoTaskView.h"

#include "tools/workflows/WendoTaskModel.h"
#include "tools/workflows/views/WendoTaskFileList.h"
#include "tools/workflows/views/WendoTaskLook.h"
#include "tools/workflows/views/WendoTaskResults.h"
#include "tools/workflows/views/WendoTaskReview.h"
#include "widgets/kit/ActivitySpinner.h"
#include "widgets/kit/DeskToolActionStyle.h"
#include "widgets/kit/DeskToolBackdrop.h"
#include "widgets/kit/DeskToolParts.h"
#include "widgets/kit/DeskToolStyle.h"
#include "widgets/kit/PierLaneIcon.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>

namespace pierlane {

namespace {

// One recipe as a card: the mark, the title over the detail; the whole
// rectangle takes the click.
class RecipeCard : public QAbstractButton {
public:
    // A card keeps its recipe for life. The text, names and description are set although the card
    // paints itself, because accessibility reads them and paintEvent takes the title from text().
    RecipeCard(WendoTaskRecipe recipe, QWidget* parent)
        : QAbstractButton(parent)
        , m_recipe(recipe)
    {
        setCheckable(true);
        setObjectName(QStringLiteral("wendo.recipe.") + rawValue(recipe));
        setText(cardTitle(recipe));
        setAccessibleName(cardTitle(recipe));
        setAccessibleDescription(cardDetail(recipe));
        setCursor(Qt::PointingHandCursor);
        // Fixed height makes the sizeHint height binding, while the width grows with the section.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    WendoTaskRecipe recipe() const { return m_recipe; }

    QSize sizeHint() const override
    {
        // 10 points around a title line, 3 points and a detail line.
        const int height = QFontMetrics(titleFont()).height() + 3 + QFontMetrics(DeskToolStyle::caption()).height();
        return QSize(320, 10 + height + 10);
    }

protected:
    void checkStateSet() override { update(); }
    // A checkable button normally toggles itself when clicked. Doing nothing here leaves the mark
    // to Recipes::present, so it shows the reviewed plan's recipe and not merely the last card
    // clicked.
    void nextCheckState() override {}
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Nothing of the base button is drawn, so the disabled look has to be made here, by fading
        // the whole card.
        painter.setOpacity(isEnabled() ? 1.0 : 0.5);
        if (underMouse() && isEnabled()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(DeskToolStyle::hover());
            painter.drawRoundedRect(QRectF(rect()), 8, 8);
        }
        // The same 10 points that sizeHint adds. On a card 320 wide the inner area runs from 10 to
        // 310, the mark from 10 to 26, and the text starts at 38, leaving it 272 before it is
        // elided.
        const QRectF inner = QRectF(rect()).adjusted(10, 10, -10, -10);
        const QString mark = isChecked() ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle");
        // Subtracting 8, half the mark's height, centres it on the two lines of text together.
        const QRectF markRect(inner.left(), inner.center().y() - 8, 16, 16);
        PierLaneIcon::paint(painter, markRect, mark, 16, DeskToolStyle::accent());
        const double textLeft = markRect.right() + 12;
        const QFontMetrics titleMetrics(titleFont());
        painter.setFont(titleFont());
        painter.setPen(DeskToolStyle::primary());
        const QRectF titleRect(textLeft, inner.top(), inner.right() - textLeft, titleMetrics.height());
        painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                         titleMetrics.elidedText(text(), Qt::ElideRight, int(titleRect.width())));
        painter.setFont(DeskToolStyle::caption());
        painter.setPen(DeskToolStyle::secondary());
        const QFontMetrics detailMetrics(DeskToolStyle::caption());
        const QRectF detailRect(textLeft, titleRect.bottom() + 3, titleRect.width(), detailMetrics.height());
        painter.drawText(detailRect, Qt::AlignLeft | Qt::AlignVCenter,
                         detailMetrics.elidedText(cardDetail(m_recipe), Qt::ElideRight, int(detailRect.width())));
    }
    void enterEvent(QEnterEvent* event) override
    {
        QAbstractButton::enterEvent(event);
        // The hover fill depends on underMouse(), so the card is repainted when the pointer
        // enters, and again when it leaves.
        update();
    }
    void leaveEvent(QEvent* event) override
    {
        QAbstractButton::leaveEvent(event);
        update();
    }

private:
    // Shared by sizeHint and paintEvent, so the height reserved for the title matches the font it
    // is drawn in.
    static QFont titleFont()
    {
        QFont font = DeskToolStyle::body();
        font.setWeight(QFont::Medium);
        return font;
    }

    WendoTaskRecipe m_recipe;
};

QWidget* divider(QWidget* parent)
{
    QWidget* rule = DeskToolParts::rule(parent);
    rule->setFixedHeight(1);
    return rule;
}

} // namespace

// "WORKFLOW" and one card per offered recipe.
class WendoTaskView::Recipes : public QWidget {
public:
    // Starts with the title alone; the cards are added by present, below it in the same layout.
    Recipes(WendoTaskModel& model, QWidget* parent)
        : QWidget(parent)
        , m_model(model)
    {
        m_stack = new QVBoxLayout(this);
        m_stack->setContentsMargins(0, 0, 0, 0);
        m_stack->setSpacing(10);
        m_stack->addWidget(WendoTaskLook::sectionTitle(QStringLiteral("WORKFLOW"), this));
    }

    // Shows `offered`, marking the reviewed plan's recipe.
    void present(const QList<WendoTaskRecipe>& offered)
    {
        QList<WendoTaskRecipe> shown;
        for (RecipeCard* card : m_cards)
            shown.append(card->recipe());
        // Cards are rebuilt only when the offered recipes or their order differ. present runs on
        // every model signal, and replacing equal cards each time would lose keyboard focus.
        if (shown != offered) {
            // Deleting a card also takes it out of the layout. The list must be cleared straight
            // after, as its pointers are then dangling.
            qDeleteAll(m_cards);
            m_cards.clear();
            for (WendoTaskRecipe recipe : offered) {
                auto* card = new RecipeCard(recipe, this);
                // The recipe is captured by value because the loop variable is gone by the time of
                // a click.
                connect(card, &QAbstractButton::clicked, this, [this, recipe] { m_model.plan(recipe); });
                m_stack->addWidget(card);
                m_cards.append(card);
            }
        }
        const std::optional<WendoTaskPlan>& plan = m_model.reviewedPlan();
        for (RecipeCard* card : m_cards) {
            // Runs for kept and new cards alike. Without a reviewed plan no card is checked, so a
            // mark left from an earlier plan is removed.
            card->setChecked(plan && plan->recipe == card->recipe());
            card->setEnabled(!m_model.isBusy());
        }
    }
    QList<QAbstractButton*> cards() const { return {m_cards.begin(), m_cards.end()}; }

private:
    WendoTaskModel& m_model;
    QVBoxLayout* m_stack = nullptr;
    QList<RecipeCard*> m_cards;
};

WendoTaskView::WendoTaskView(WendoTaskModel& model, SystemAppearance& appearance, FileReveal* reveal,
                             QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    setMinimumSize(640, 520);
    setFont(DeskToolStyle::body());
    DeskToolParts::setDarkSurface(this);
    m_backdrop = new DeskToolBackdrop(appearance, this);
    // The backdrop is a sibling of the header, body and footer and must stay beneath them in the
    // stacking order. It is not in the column layout; resizeEvent gives it its size.
    m_backdrop->lower();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeHeader(appearance));
    column->addWidget(divider(this));

    m_body = new QScrollArea(this);
    m_body->setObjectName(QStringLiteral("wendo.body"));
    m_body->setFrameShape(QFrame::NoFrame);
    // Makes the content follow the width of the scroll area, which the layout inside relies on as
    // there is no horizontal scroll bar.
    m_body->setWidgetResizable(true);
    m_body->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_body->viewport()->setAutoFillBackground(false);
    DeskToolParts::setThinScrollBar(m_body->verticalScrollBar(), DeskToolStyle::secondary());
    auto* content = new QWidget(m_body);
    content->setAutoFillBackground(false);
    auto* items = new QVBoxLayout(content);
    items->setContentsMargins(24, 24, 24, 24);
    items->setSpacing(24);
    m_fileList = new WendoTaskFileList(model, content);
    items->addWidget(m_fileList);
    m_recipes = new Recipes(model, content);
    items->addWidget(m_recipes);
    m_review = new WendoTaskReview(model, appearance, content);
    items->addWidget(m_review);
    m_results = new WendoTaskResults(reveal, content);
    items->addWidget(m_results);
    // Takes up spare height, so the visible sections stay together at the top when they do not
    // fill the body.
    items->addStretch(1);
    m_body->setWidget(content);
    column->addWidget(m_body, 1);

    column->addWidget(divider(this));
    column->addWidget(makeFooter(appearance));

    // One slot serves all seven signals. Since follow reads the complete state, the order in which
    // they arrive does not matter. The braced list compiles only while these signals share one
    // signature.
    for (auto signal : {&WendoTaskModel::phaseChanged, &WendoTaskModel::filesChanged,
                        &WendoTaskModel::reviewedPlanChanged, &WendoTaskModel::outputDirectoryChanged,
                        &WendoTaskModel::resultsChanged, &WendoTaskModel::statusChanged,
                        &WendoTaskModel::errorChanged})
        connect(&m_model, signal, this, &WendoTaskView::follow);
    // Sets the first texts, visibility and enabled states, as no signal has arrived yet.
    follow();
}

WendoTaskView::~WendoTaskView() = default;

// Also creates m_chooseFiles, which follow uses, so the header has to exist before the first
// follow.
QWidget* WendoTaskView::makeHeader(SystemAppearance& appearance)
{
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(24, 24, 24, 24);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(5);
    titles->addWidget(WendoTaskLook::label(QStringLiteral("A few files. One clear workflow."),
                                           WendoTaskLook::secondTitle(), DeskToolStyle::primary(), header));
    titles->addWidget(WendoTaskLook::label(QStringLiteral("Choose, review, then run."), DeskToolStyle::body(),
                                           DeskToolStyle::secondary(), header));
    row->addLayout(titles);
    row->addStretch(1);
    m_chooseFiles = new DeskToolActionButton(appearance, QString::fromUtf8("Choose Files\u2026"), {}, header);
    m_chooseFiles->setObjectName(QStringLiteral("wendo.chooseFiles"));
    connect(m_chooseFiles, &QAbstractButton::clicked, this, [this] { m_model.chooseFiles(); });
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_O), this);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, [this] {
        // The shortcut calls the model directly and not through the button, so it has to check for
        // itself that choosing is allowed; follow disables the button while the model is busy.
        if (m_chooseFiles->isEnabled())
            m_model.chooseFiles();
    });
    row->addWidget(m_chooseFiles, 0, Qt::AlignTop);
    return header;
}

// Creates the spinner, both text lines and both buttons, all of which follow needs. Cancel and Run
// sit side by side in the row, but follow shows only one of them at a time.
QWidget* WendoTaskView::makeFooter(SystemAppearance& appearance)
{
    auto* footer = new QWidget(this);
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(24, 16, 24, 16);
    row->setSpacing(12);
    m_spinner = new ActivitySpinner(appearance, footer);
    m_spinner->setFixedSize(16, 16);
    row->addWidget(m_spinner, 0, Qt::AlignVCenter);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(3);
    m_status = WendoTaskLook::label(QString(), WendoTaskLook::callout(), DeskToolStyle::secondary(), footer);
    m_status->setObjectName(QStringLiteral("wendo.status"));
    m_status->setWordWrap(true);
    m_error = WendoTaskLook::label(QString(), WendoTaskLook::callout(), DeskToolStyle::error(), footer);
    m_error->setObjectName(QStringLiteral("wendo.error"));
    m_error->setWordWrap(true);
    lines->addWidget(m_status);
    lines->addWidget(m_error);
    row->addLayout(lines, 1);
    m_cancel = new DeskToolActionButton(appearance, QStringLiteral("Cancel"), {}, footer);
    m_cancel->setObjectName(QStringLiteral("wendo.cancel"));
    connect(m_cancel, &QAbstractButton::clicked, this, [this] { m_model.cancel(); });
    row->addWidget(m_cancel, 0, Qt::AlignVCenter);
    m_run = new DeskToolActionButton(appearance, QStringLiteral("Run Workflow"), DeskToolActionStyle{true}, footer);
    m_run->setObjectName(QStringLiteral("wendo.run"));
    connect(m_run, &QAbstractButton::clicked, this, [this] { m_model.run(); });
    row->addWidget(m_run, 0, Qt::AlignVCenter);
    return footer;
}

// Brings the whole view in line with the model and may run any number of times. It only reads from
// the model, so it starts no work of its own.
void WendoTaskView::follow()
{
    const bool busy = m_model.isBusy();
    m_chooseFiles->setEnabled(!busy);

    const QList<WendoTaskRecipe> offered = m_model.recipes();
    m_recipes->present(offered);
    m_recipes->setVisible(!offered.isEmpty());

    const std::optional<WendoTaskPlan>& plan = m_model.reviewedPlan();
    // Without a plan the review keeps its last steps but is hidden, so they are not seen; the next
    // plan replaces them.
    if (plan)
        m_review->setPlan(*plan);
    m_review->setVisible(plan.has_value());

    m_results->setResults(m_model.results());
    m_results->setVisible(!m_model.results().isEmpty());

    m_spinner->setVisible(busy);
    m_status->setText(m_model.status());
    // With no error the text is emptied and the label hidden, so it takes no room under the status
    // line.
    m_error->setText(m_model.error().value_or(QString()));
    m_error->setVisible(m_model.error().has_value());
    m_cancel->setVisible(busy);
    // Once cancelling has begun the button cannot send a second request.
    m_cancel->setEnabled(m_model.phase() != WendoTaskPhase::cancelling);
    m_run->setVisible(!busy);
    // Not being busy is enough to show the button, but whether it can be pressed is the model's
    // decision through canRun().
    m_run->setEnabled(m_model.canRun());
}

QWidget* WendoTaskView::recipeSection() const
{
    // Defined here because the header only declares Recipes, and turning its pointer into a
    // QWidget pointer needs the full class.
    return m_recipes;
}

QList<QAbstractButton*> WendoTaskView::recipeCards() const
{
    return m_recipes->cards();
}

void WendoTaskView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // No layout manages the backdrop, so without this it would keep its old size when the window
    // grows.
    m_backdrop->setGeometry(rect());
}

} // namespace pierlane
