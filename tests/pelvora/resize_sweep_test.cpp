// Every page and dialog of the running application against the seeded backend, resized through
// the window sizes a practice uses: widths 480 (the smallest window) to 1920 in steps of 14 at a
// height of 720, heights 600 to 1080 in steps of 30 at a width of 1280, and the four corners of that
// range, with a long text in the fields that wrap. Nothing may crash, no Qt warning may appear, the
// window takes every size asked (no page holds it wider or taller), no button lies outside it, and
// after each step the event loop comes to rest and stays there: no layout that posts the next one,
// no timer or queued call that comes back while nobody touches anything. One test case per screen,
// so the test runner spreads them.
#include "tests/pelvora/screen_routes.h"
#include "tests/support/event_loop_idle.h"

#include "core/bloc/provider_scope.h"
#include "core/components/features/lab_results/visibility_watcher.h"
#include "core/components/features/treatment_timeline/medical_treatment_list_view.h"
#include "core/components/features/treatment_timeline/medical_treatments_cubit.h"
#include "core/design/page_layouts/movra_tab_page_view.h"
#include "pelvora/router/quarro_router.h"
#include "testing/tulm_fake_store/seed_ids.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMutex>
#include <QPointer>
#include <QPlainTextEdit>
#include <QStyleHints>
#include <QTest>
#include <QTextEdit>
#include <QWidget>

#include <gtest/gtest.h>

#include <iostream>

namespace {

using namespace movra::app_test;

// How long a step may take to come to rest. The rule is 200 ms; the sanitizer stage runs every
// test at once on a loaded machine, several times slower, so the bound that fails is wider and
// the slowest step is printed against the 200 ms.
constexpr int kSettleRuleMs = 200;
constexpr int kSettleBoundMs = 3000;

QList<QSize> sweepSizes()
{
    QList<QSize> sizes;
    for (int width = 480; width <= 1920; width += 14) {
        sizes.append({width, 720});
    }
    for (int height = 600; height <= 1080; height += 30) {
        sizes.append({1280, height});
    }
    sizes.append({480, 600});
    sizes.append({1920, 600});
    sizes.append({1920, 1080});
    sizes.append({480, 1080});
    return sizes;
}

// Qt's warnings while the sweep runs.
QMutex warningsLock;
QStringList warnings;
QtMessageHandler previousHandler = nullptr;

void collectWarnings(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg) {
        QMutexLocker lock(&warningsLock);
        warnings.append(text);
    }
    if (previousHandler != nullptr) {
        previousHandler(type, context, text);
    }
}

class ResizeSweep : public ScreenRoutes, public ::testing::WithParamInterface<const char*>
{
protected:
    // A long text in every multi-line field of the scope (the fields whose height follows the
    // width), so wrapping takes part in every layout of the sweep.
    void fillWrappingFields(QWidget& scope)
    {
        const QString wide =
            QStringLiteral("Ein sehr langer Befund ohne Zeilenumbruch, der über die ganze Breite läuft, ").repeated(12);
        for (auto* edit : scope.findChildren<QPlainTextEdit*>()) {
            if (edit->isVisible() && !edit->isReadOnly()) {
                edit->setPlainText(wide);
            }
        }
        for (auto* edit : scope.findChildren<QTextEdit*>()) {
            if (edit->isVisible() && !edit->isReadOnly()) {
                edit->setPlainText(wide);
            }
        }
    }

    // Every shown button that is not inside a scrolling area must lie within the window: one laid
    // out beyond its edge (a dialog's close or save button, the title bar's) cannot be reached.
    QStringList buttonsOutsideTheWindow()
    {
        QStringList outside;
        const QRect bounds = window().rect();
        for (QAbstractButton* button : window().findChildren<QAbstractButton*>()) {
            if (!button->isVisible() || button->visibleRegion().isEmpty()) {
                continue;
            }
            bool scrolls = false;
            for (QWidget* up = button->parentWidget(); up != nullptr && up != &window(); up = up->parentWidget()) {
                if (up->parentWidget() != nullptr &&
                    qobject_cast<QAbstractScrollArea*>(up->parentWidget()) != nullptr) {
                    scrolls = true;
                    break;
                }
            }
            const QRect at(button->mapTo(&window(), QPoint(0, 0)), button->size());
            if (!scrolls && !bounds.contains(at)) {
                outside.append(QStringLiteral("%1 \"%2\" at %3,%4 %5 x %6")
                                   .arg(button->objectName(), button->text())
                                   .arg(at.x())
                                   .arg(at.y())
                                   .arg(at.width())
                                   .arg(at.height()));
            }
        }
        return outside;
    }

    // The sweep over every size: each step must come to rest within the bound and stay there,
    // without a warning.
    void sweep(const QString& what)
    {
        if (QWidget* top = openLayers().isEmpty() ? nullptr : openLayers().constLast()) {
            fillWrappingFields(*top);
        } else {
            fillWrappingFields(window());
        }
        movra::testing::EventLoopActivity activity;
        {
            // What opening the screen left behind settles first.
            const auto first = movra::testing::settleEventLoop(activity, 10000);
            ASSERT_TRUE(first.settled) << what.toStdString() << " never came to rest after it opened: "
                                       << activity.busiest().join(QStringLiteral("; ")).toStdString();
        }
        {
            QMutexLocker lock(&warningsLock);
            warnings.clear();
        }
        previousHandler = qInstallMessageHandler(collectWarnings);
        qint64 slowest = 0;
        QSize slowestSize;
        int overRule = 0;
        for (const QSize& size : sweepSizes()) {
            window().resize(size);
            const auto settling = movra::testing::settleEventLoop(activity, kSettleBoundMs);
            const std::string at = what.toStdString() + " at " + std::to_string(size.width()) + " x " +
                                   std::to_string(size.height());
            EXPECT_TRUE(settling.settled) << at << " still busy after " << settling.milliseconds
                                          << " ms: " << activity.busiest().join(QStringLiteral("; ")).toStdString();
            EXPECT_EQ(settling.activeTurnsAfter, 0)
                << at << " did not stay at rest: " << activity.busiest().join(QStringLiteral("; ")).toStdString();
            EXPECT_EQ(window().size(), size)
                << at << ": the window was held at " << window().width() << " x " << window().height();
            for (const QString& outside : buttonsOutsideTheWindow()) {
                ADD_FAILURE() << at << ": " << outside.toStdString();
            }
            if (settling.milliseconds > slowest) {
                slowest = settling.milliseconds;
                slowestSize = size;
            }
            overRule += settling.milliseconds > kSettleRuleMs ? 1 : 0;
            if (HasFailure()) {
                break;
            }
        }
        qInstallMessageHandler(previousHandler);
        previousHandler = nullptr;
        QMutexLocker lock(&warningsLock);
        for (const QString& warning : warnings) {
            ADD_FAILURE() << what.toStdString() << ": Qt warning: " << warning.toStdString();
        }
        std::cout << what.toStdString() << ": " << sweepSizes().size() << " sizes, slowest step " << slowest
                  << " ms at " << slowestSize.width() << " x " << slowestSize.height() << ", " << overRule
                  << " steps over " << kSettleRuleMs << " ms\n";
    }

    void SetUp() override
    {
        // A blinking cursor is the one timer that may come back on a screen at rest.
        QGuiApplication::styleHints()->setCursorFlashTime(0);
        ScreenRoutes::SetUp();
    }
};

TEST_P(ResizeSweep, SettlesAtEveryWindowSize)
{
    ASSERT_NO_FATAL_FAILURE(open(QString::fromLatin1(GetParam()), [this](const QString& what) { sweep(what); }));
}

// The screens are the sweeps' list; resize_sweep.cmake registers one test case each.
INSTANTIATE_TEST_SUITE_P(Screens, ResizeSweep, ::testing::ValuesIn(kSweptScreens),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

} // namespace
