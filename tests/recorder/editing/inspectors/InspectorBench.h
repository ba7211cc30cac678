#pragma once

// The inspectors' test bench: the editing model's bench with an appearance
// and ways to find the inspectors' controls by what the user reads on them,
// to type into a field and to drag a slider with the mouse.

#include "recorder/editing/VideoEditModelFixture.h"

#include "platform/SystemAppearance.h"
#include "platform/memory/MemoryMediaFileEncoder.h"
#include "recorder/editing/inspectors/RecorderInspectorControls.h"
#include "recorder/editor/kit/RecorderValueSlider.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include <gtest/gtest.h>

namespace pierlane::test {

// Sets the default locale for one scope.
struct ScopedLocale {
    explicit ScopedLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~ScopedLocale() { QLocale::setDefault(m_old); }
    QLocale m_old;
};

class InspectorBench : public VideoEditModelFixture {
public:
    MemorySystemAppearance appearance;
    MemoryMediaFileEncoder encoder;

    InspectorBench() { services().encoder = &encoder; }
    ~InspectorBench() override
    {
        // The model's work uses the encoder.
        releaseModel();
        pool().waitForDone();
    }

    // Starts an export whose encoder never becomes ready: the model stays
    // exporting until the test cancels it.
    void holdExport()
    {
        MemoryMediaFileEncoder::Behaviour stuck = encoder.behaviour();
        stuck.ready = false;
        encoder.setBehaviour(stuck);
        model().exportTo(urlOf(QStringLiteral("Export.mp4")));
        ASSERT_TRUE(model().exporting());
    }
    void endExport()
    {
        model().cancelCurrentWork();
        ASSERT_TRUE(waitFor([&] { return !model().exporting(); }));
        ASSERT_TRUE(waitUntilIdle());
    }

    // The first child of `root` of type T whose text (a button's, a
    // label's, a field's placeholder, a slider's or picker's title) is
    // `text`; none when there is none.
    template <class T>
    static T* find(QWidget& root, const QString& text)
    {
        for (T* child : root.findChildren<T*>()) {
            if (textOf(child) == text)
                return child;
        }
        return nullptr;
    }
    template <class T>
    static bool shows(QWidget& root, const QString& text)
    {
        T* child = find<T>(root, text);
        return child && child->isVisibleTo(&root);
    }

    // Types `text` into `field` as a user does, then presses Return.
    static void typeAndReturn(QLineEdit& field, const QString& text)
    {
        field.setFocus();
        field.selectAll();
        QTest::keyClicks(&field, text);
        QTest::keyClick(&field, Qt::Key_Return);
    }

    // Drags the slider's handle with the mouse from where it is by `dx`
    // pixels, in `steps` moves, then lets go.
    static void drag(QSlider& slider, int dx, int steps)
    {
        QStyleOptionSlider option;
        option.initFrom(&slider);
        option.orientation = slider.orientation();
        option.minimum = slider.minimum();
        option.maximum = slider.maximum();
        option.sliderPosition = slider.sliderPosition();
        option.sliderValue = slider.value();
        option.subControls = QStyle::SC_All;
        const QRect handle = slider.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &slider);
        QPoint at = handle.center();
        QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, at);
        for (int i = 1; i <= steps; ++i) {
            const QPoint to = at + QPoint(dx * i / steps, 0);
            QMouseEvent move(QEvent::MouseMove, to, slider.mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(&slider, &move);
        }
        QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, at + QPoint(dx, 0));
    }

private:
    static QString textOf(QWidget* widget)
    {
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            return button->text();
        if (auto* label = qobject_cast<QLabel*>(widget))
            return label->text();
        if (auto* field = qobject_cast<QLineEdit*>(widget))
            return field->placeholderText();
        if (auto* slider = qobject_cast<RecorderValueSlider*>(widget))
            return slider->title();
        if (auto* picker = qobject_cast<InspectorPicker*>(widget))
            return picker->label()->text();
        return widget->accessibleName();
    }
};

} // namespace pierlane::test
