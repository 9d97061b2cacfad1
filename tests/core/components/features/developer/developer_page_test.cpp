/*
 * Sends synthetic mouse clicks to the developer page and checks how many buttons show, which
 * callbacks run and which images the page's cubit holds. The image dialog is replaced by a
 * coroutine that records its arguments and then suspends until the test answers, so a test can
 * look at the state while the dialog is still open. The order is press, inspect, answer: a press
 * that opens the dialog appends a call, and the answer goes to the newest one.
 */
#include "core/components/features/developer/developer_page.h"
#include "core/design/buttons/movra_button.h"

#include <QBuffer>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <coroutine>
#include <memory>
#include <vector>

namespace movra {
namespace {

QByteArray png(Qt::GlobalColor color)
{
    QImage image(8, 8, QImage::Format_ARGB32);
    // A new QImage has uninitialised pixels; filling them gives the same bytes for the same
    // colour.
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The image dialog, answered by the test.
struct ScriptedImageDialog
{
    struct Call
    {
        std::optional<QByteArray> image;
        bool isCircular = false;
        // The outer optional tells whether the test has answered, the inner one whether the answer
        // holds an image. A cancelled dialog is a set outer optional with nullopt inside.
        std::optional<std::optional<QByteArray>> answer;
        std::coroutine_handle<> waiter;
    };
    struct Awaiter
    {
        std::shared_ptr<Call> call;
        bool await_ready() const noexcept { return call->answer.has_value(); }
        void await_suspend(std::coroutine_handle<> handle) { call->waiter = handle; }
        void await_resume() const noexcept {}
    };

    EditImageDialogSeam seam()
    {
        return [this](QWidget*, std::optional<QByteArray> image,
                      bool isCircular) -> QCoro::Task<std::optional<QByteArray>> {
            auto call = std::make_shared<Call>();
            call->image = std::move(image);
            call->isCircular = isCircular;
            calls.push_back(call);
            Awaiter awaiter{call};
            co_await awaiter;
            co_return *call->answer;
        };
    }
    void answer(std::optional<QByteArray> result)
    {
        auto call = calls.back();
        call->answer = std::move(result);
        // The handle is cleared before the coroutine resumes, so a call that was answered is not
        // resumed again in TearDown.
        if (auto waiter = std::exchange(call->waiter, nullptr)) {
            waiter.resume();
        }
    }
    std::vector<std::shared_ptr<Call>> calls;
};

class DeveloperPageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DeveloperPageActions actions;
        actions.refreshCredentials = [this] { ++refreshes; };
        actions.editImage = dialog.seam();
        actions.crash = [this] { ++crashes; };
        page = std::make_unique<DeveloperPage>(std::move(actions));
        page->resize(800, 900);
        page->show();
    }
    void TearDown() override
    {
        // Ends a dialog left open.
        for (const auto& call : dialog.calls) {
            if (call->waiter) {
                dialog.answer(std::nullopt);
            }
        }
    }
    MovraButton* button(const char* name) const
    {
        return page->findChild<MovraButton*>(QString::fromLatin1(name), Qt::FindChildrenRecursively);
    }
    void press(const char* name)
    {
        QCoreApplication::processEvents(); // a rebuilt column replaces the old one
        MovraButton* b = button(name);
        ASSERT_NE(b, nullptr) << name;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Hidden buttons are found too but not counted; isVisible() also needs the page itself to be
    // shown, as SetUp does.
    int visibleButtons() const
    {
        int count = 0;
        for (MovraButton* b : page->findChildren<MovraButton*>()) {
            count += b->isVisible() ? 1 : 0;
        }
        return count;
    }

    // Declared before the page and so destroyed after it, because the seam held by the page points
    // to this object.
    ScriptedImageDialog dialog;
    std::unique_ptr<DeveloperPage> page;
    int refreshes = 0;
    int crashes = 0;
};

TEST_F(DeveloperPageTest, FourButtonsAndTheirActions)
{
    EXPECT_EQ(visibleButtons(), 4);
    EXPECT_EQ(page->focusWidget(), page.get()) << "the page takes the keyboard focus";
    press("refresh-credentials");
    press("crash");
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(crashes, 1);
}

TEST_F(DeveloperPageTest, EditingClearsFirstAndKeepsOnlyAResult)
{
    const QByteArray red = png(Qt::red);
    press("edit-logo");
    ASSERT_EQ(dialog.calls.size(), 1u);
    EXPECT_FALSE(dialog.calls[0]->image.has_value());
    EXPECT_FALSE(dialog.calls[0]->isCircular);
    dialog.answer(red);
    // The answer resumes the coroutine within the call, so the cubit has the image at once. The
    // reopen button needs a run of the event loop.
    EXPECT_EQ(page->cubit()->state().logo, red);
    QCoreApplication::processEvents();
    EXPECT_NE(button("reopen-logo"), nullptr);
    // The four buttons of the start plus the one that reopens the logo.
    EXPECT_EQ(visibleButtons(), 5);

    // Cancelling the edit leaves no logo: it was cleared before the dialog opened.
    press("edit-logo");
    EXPECT_FALSE(page->cubit()->state().logo.has_value());
    dialog.answer(std::nullopt);
    EXPECT_FALSE(page->cubit()->state().logo.has_value());

    // The avatar dialog crops round; reopening passes the held image and takes the result,
    // none included.
    press("edit-avatar");
    EXPECT_TRUE(dialog.calls.back()->isCircular);
    dialog.answer(red);
    press("reopen-avatar");
    EXPECT_EQ(dialog.calls.back()->image, red);
    EXPECT_TRUE(dialog.calls.back()->isCircular);
    dialog.answer(std::nullopt);
    EXPECT_FALSE(page->cubit()->state().avatar.has_value());
}

} // namespace
} // namespace movra
