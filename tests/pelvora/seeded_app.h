// The running application against the seeded backend that takes commands: the tests sign in,
// open dialogs through the router and read the rows of the backend's store back.
#pragma once

#include "tests/pelvora/app_under_test.h"
#include "tests/support/event_loop_idle.h"

#include "core/bloc/provider_scope.h"
#include "pelvora/router/quarro_router.h"

#include <QApplication>
#include <QPointer>

#include <functional>
#include <optional>

namespace movra::app_test {

class SeededApp : public AppUnderTest
{
public:
    // The backend takes commands: the test reads rows of its store.
    static void SetUpTestSuite() { startPeers({QStringLiteral("--control")}); }

    QWidget& window() { return host.window; }
    QWidget* root() { return window().findChild<QWidget*>(QStringLiteral("pelvora")); }
    movra::QuarroRouter* router() { return root() ? movra::findProvided<movra::QuarroRouter>(root()) : nullptr; }

    // Signs in and waits for the signed-in area to come to rest: what the reads after the sign-in
    // bring (the first page's list, the bar's entries) is on screen before the test starts.
    void signIn()
    {
        signInToFirstPractice();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_NE(router(), nullptr);
        movra::testing::EventLoopActivity activity;
        (void)movra::testing::settleEventLoop(activity, 10000);
    }

    // The row the backend's store answers to a control command (`row <table> <id>`, say) as the
    // message it holds, once `holds` is true of it.
    template<class Message>
    static std::optional<Message> storedOnce(const QString& command, const std::function<bool(const Message&)>& holds)
    {
        std::optional<Message> now;
        const bool held = QTest::qWaitFor(
            [&] {
                const QString said = backend->ask(command);
                now.reset();
                if (said.startsWith(QStringLiteral("row "))) {
                    const QByteArray bytes = QByteArray::fromHex(said.mid(4).toLatin1());
                    Message message;
                    if (message.ParseFromArray(bytes.constData(), int(bytes.size()))) {
                        now = message;
                    }
                }
                return now && holds(*now);
            },
            20000);
        EXPECT_TRUE(held) << command.toStdString() << ": the values never reached the backend"
                          << (now ? "\n" + now->ShortDebugString() : std::string());
        return held ? now : std::nullopt;
    }

    template<class Message>
    static std::optional<Message> rowOnce(const char* table, const QString& id,
                                          const std::function<bool(const Message&)>& holds)
    {
        return storedOnce<Message>(QStringLiteral("row %1 %2").arg(QString::fromLatin1(table), id), holds);
    }

    template<class Message>
    static std::optional<Message> rowOnce(const char* table, const char* id,
                                          const std::function<bool(const Message&)>& holds)
    {
        return rowOnce<Message>(table, QString::fromLatin1(id), holds);
    }

    template<class Message>
    static std::optional<Message> row(const char* table, const char* id)
    {
        return rowOnce<Message>(table, id, [](const Message&) { return true; });
    }

    // Opens a dialog route and waits for its content to have loaded (and, `withFocus`, for the
    // focus to be in it).
    template<class View>
    View* open(const QString& route, const QList<QPair<QString, QString>>& query,
               const std::function<bool(View*)>& loaded, const char* what, bool withFocus = false)
    {
        (void)router()->push(route, query);
        View* view = nullptr;
        const bool shown = QTest::qWaitFor(
            [&] {
                view = nullptr;
                for (View* candidate : window().findChildren<View*>()) {
                    if (candidate->isVisible()) {
                        view = candidate;
                    }
                }
                return view != nullptr && loaded(view) &&
                       (!withFocus ||
                        (QApplication::focusWidget() != nullptr && view->isAncestorOf(QApplication::focusWidget())));
            },
            20000);
        EXPECT_TRUE(shown) << "waited in vain for " << what << (withFocus ? " with the focus in it" : "");
        settle();
        return shown ? view : nullptr;
    }

    static void settle()
    {
        for (int round = 0; round < 4; ++round) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
    }

    // Waits for a dialog to close after its save.
    static bool closes(QWidget* dialog)
    {
        const QPointer<QWidget> shown(dialog);
        return QTest::qWaitFor([&] { return !shown || !shown->isVisible(); }, 20000);
    }
};

} // namespace movra::app_test
