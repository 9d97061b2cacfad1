/*
 * Opens message, error and data-loss boxes in test windows and checks their texts, size, result
 * and the callback that runs on closing. Most cases call a show function, get a DialogRoute back,
 * and either let events settle and press something or wait on the route's result. An answer preset
 * through setNextAnswer or setNextFileName goes to the next dialog, so it must be set before the
 * call it is meant for. Expected texts depend on the language loaded last, which is why cases that
 * compare labels load one first.
 */
#include "core/design/dialogs/movra_message_box.h"

#include "core/design/buttons/movra_button.h"
#include "core/design/dialogs/movra_error_box_presenter.h"
#include "core/design/layout/movra_bottom_button_bar.h"
#include "core/design/text/movra_text.h"
#include "kivo_localization/l10n.h"
#include "tests/core/design/dialogs/dialog_test_support.h"
#include "tulm_api/failures/failure.h"

namespace movra {
namespace {

using testing::makeWindow;
using testing::pressKey;
using testing::settle;

// The other base arguments are fixed, so a difference in an error box's content can come only from
// the two keys. nullopt makes a failure that carries no key at all.
class KeyedFailure : public Failure
{
public:
    KeyedFailure(std::optional<QString> errorCode, std::optional<QString> titleCode)
        : Failure(1, QStringLiteral("test"), nullptr, std::nullopt, std::move(errorCode), std::move(titleCode))
    {
    }
};

class ErrorBoxTexts : public ::testing::TestWithParam<const char*>
{
protected:
    // Runs before each test body, which takes its expected texts from L10n::current() and so needs
    // the language in place.
    void SetUp() override { L10n::load(QString::fromLatin1(GetParam())); }
};

TEST_P(ErrorBoxTexts, KeysUnknownKeysAndMissingKeysNeverShowARawKey)
{
    const L10nInternal& t = L10n::current();
    struct Case
    {
        std::optional<QString> errorCode;
        std::optional<QString> titleCode;
        QString title;
        QString description;
    };
    // The second row has no keys and the third has keys without a message. Both must end at the
    // same generic title and description, while the first finds its description by key.
    const Case cases[] = {
        // The default title key is not in the message map: always the generic title.
        {QStringLiteral("error_BoxOffline"), QStringLiteral("error_common_error"), t.common_error(),
         L10n::message(u"error_BoxOffline")},
        {std::nullopt, std::nullopt, t.common_error(), t.error_common_error_description()},
        {QStringLiteral("error_NoSuchKeyAnywhere"), QStringLiteral("error_AlsoUnknown"), t.common_error(),
         t.error_common_error_description()},
    };
    for (const Case& c : cases) {
        const KeyedFailure failure(c.errorCode, c.titleCode);
        const ErrorBoxContent content = errorBoxContent(failure);
        EXPECT_EQ(content.title, c.title);
        EXPECT_EQ(content.description, c.description);
        // The first row's expected text comes from a message lookup too, so comparing the two
        // would pass even if both were the raw key. This check would fail then.
        EXPECT_FALSE(content.description.startsWith(QStringLiteral("error_")));
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, ErrorBoxTexts, ::testing::Values("en", "de"));

TEST(ErrorBox, ShowsTheTextsInTheErrorStyleAndRunsOnClosedOnceHoweverItCloses)
{
    L10n::load(u"en");
    auto window = makeWindow(1400, 900);
    const KeyedFailure failure(QStringLiteral("error_BoxOffline"), std::nullopt);
    enum class How { button, escape, barrier };
    // Every way of closing gets its own box in the same window. The check at the end of a round,
    // that nothing is left to pop, is also the state the next round starts from.
    for (How how : {How::button, How::escape, How::barrier}) {
        int closed = 0;
        DialogRoute* route = showMovraErrorMessageBox(window.get(), failure, [&] { ++closed; });
        settle();
        auto* box = qobject_cast<MovraMessageBox*>(route->dialog());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->style(), MessageBoxStyle::error);
        EXPECT_EQ(box->title(), QStringLiteral("Error"));
        EXPECT_EQ(box->text(), L10n::message(u"error_BoxOffline"));
        EXPECT_EQ(box->buttonBar()->primaryButton()->options().label, QStringLiteral("Close"));
        EXPECT_EQ(box->buttonBar()->secondaryButton(), nullptr);
        // Starts as a valid value, so an invalid one at the end proves that finished was emitted
        // with an empty result. Had the signal not come, the 1 would still be there. The
        // connection has to be made before the switch closes the box.
        QVariant result(1);
        QObject::connect(route, &DialogRoute::finished, [&](const QVariant& r) { result = r; });
        switch (how) {
        case How::button: box->buttonBar()->primaryButton()->click(); break;
        case How::escape: pressKey(Qt::Key_Escape); break;
        // The point (2, 2) lies in the corner of the layer, away from the box, so the barrier gets
        // the click.
        case How::barrier: QTest::mouseClick(route->layer(), Qt::LeftButton, {}, QPoint(2, 2)); break;
        }
        settle();
        EXPECT_EQ(closed, 1) << int(how);
        EXPECT_FALSE(result.isValid()) << int(how);
        EXPECT_FALSE(DialogNavigator::of(window.get())->canPop());
    }
}

TEST(DataLossConfirmation, ResultsAndOnClosedPerAnswer)
{
    L10n::load(u"en");
    auto window = makeWindow(1400, 900);
    struct Case
    {
        MessageBoxAnswer answer;
        QVariant expected;
        // How often the callback passed to the show function must run: once when editing is given
        // up, not at all when it goes on.
        int onClosedRuns;
    };
    const Case cases[] = {
        {MessageBoxAnswer::primary, QVariant(true), 1},    // "Cancel editing"
        {MessageBoxAnswer::secondary, QVariant(false), 0}, // "Continue editing"
        {MessageBoxAnswer::dismiss, QVariant(), 0},        // Escape
    };
    for (const Case& c : cases) {
        int runs = 0;
        MovraMessageBox::setNextAnswer(c.answer);
        DialogRoute* route = showDataLossConfirmationMessageBox(window.get(), [&] { ++runs; });
        auto* box = qobject_cast<MovraMessageBox*>(route->dialog());
        // Both labels are read before waitFor runs the event loop, while the box is still there.
        EXPECT_EQ(box->buttonBar()->primaryButton()->options().label, QStringLiteral("Cancel editing"));
        EXPECT_EQ(box->buttonBar()->secondaryButton()->options().label, QStringLiteral("Continue editing"));
        const std::optional<bool> result = QCoro::waitFor(dialogResult<bool>(route));
        // Dismissing and answering "Continue editing" both leave the callback unrun, but they
        // differ in the result: an invalid QVariant becomes an empty optional, while the second
        // button gives an optional holding false.
        EXPECT_EQ(result.has_value(), c.expected.isValid());
        if (result) {
            EXPECT_EQ(*result, c.expected.toBool());
        }
        EXPECT_EQ(runs, c.onClosedRuns);
    }
    // Clicking beside the box closes it without a result and without onClosed.
    int runs = 0;
    // The answers preset in the loop are used up, so this box stays open until the click below.
    DialogRoute* route = showDataLossConfirmationMessageBox(window.get(), [&] { ++runs; });
    settle();
    QTest::mouseClick(route->layer(), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_FALSE(QCoro::waitFor(route->result()).isValid());
    EXPECT_EQ(runs, 0);
}

TEST(MessageBox, LongTextGrowsInHeightButNeverWiderThan640NorFullScreen)
{
    for (const QSize& window : {QSize(700, 500), QSize(1400, 700), QSize(1920, 1080)}) {
        auto host = makeWindow(window.width(), window.height());
        DialogRoute* route = showMessageBox(host.get(), popAction(QStringLiteral("OK")),
                                            QString(QStringLiteral("Word ")).repeated(120), QStringLiteral("Title"));
        settle();
        auto* box = qobject_cast<MovraMessageBox*>(route->dialog());
        const QRect surface = box->surface()->geometry();
        // Windows up to 767 pixels wide keep a margin of 16, wider ones 32. The surface may
        // therefore reach down to 484 in the window of 700 by 500, and to 668 in the one of 1400
        // by 700.
        const int inset = window.width() <= 767 ? 16 : 32;
        EXPECT_EQ(box->dialogSize(), MovraDialogSize::standard);
        EXPECT_LE(surface.width(), 640);
        EXPECT_GE(surface.left(), inset);
        // The text is 600 characters long, so within 640 pixels it has to wrap and push the height
        // above 56 + 72 + 60 = 188.
        EXPECT_GT(surface.height(), 56 + 72 + 60) << "the text wraps onto several lines";
        EXPECT_LE(surface.bottom(), window.height() - inset);
    }
    // A short text makes a narrow box.
    auto host = makeWindow(1400, 900);
    DialogRoute* route =
        showMessageBox(host.get(), popAction(QStringLiteral("OK")), QStringLiteral("Short."), QStringLiteral("T"));
    settle();
    EXPECT_LT(qobject_cast<MovraMessageBox*>(route->dialog())->surface()->width(), 640);
}

TEST(MessageBox, ActionsCloseTheBoxWithTheirResultAndTheSeamPressesThem)
{
    auto window = makeWindow(1400, 900);
    int sideEffects = 0;
    MovraMessageBox::setNextAnswer(MessageBoxAnswer::tertiary);
    DialogRoute* route =
        showMessageBox(window.get(), popAction(QStringLiteral("Delete"), QStringLiteral("delete")),
                       QStringLiteral("Remove?"), QStringLiteral("Remove"), popAction(QStringLiteral("Cancel"), false),
                       popAction(QStringLiteral("Later"), QStringLiteral("later"), [&] { ++sideEffects; }));
    // The preset answer names a button, not a result. The value "later" is the one given to the
    // third action, and that action's callback runs as well, so the answer goes through the action
    // as a click would.
    EXPECT_EQ(QCoro::waitFor(route->result()).toString(), QStringLiteral("later"));
    EXPECT_EQ(sideEffects, 1);
    EXPECT_FALSE(MovraMessageBox::takeNextAnswer().has_value()); // used once

    // An action that does not pop leaves the box open (it runs and stays).
    int runs = 0;
    DialogRoute* stays = showMessageBox(window.get(),
                                        MovraBottomButtonBarAction(QStringLiteral("Run"), [&] { ++runs; }),
                                        QStringLiteral("Text"), QStringLiteral("Title"));
    settle();
    qobject_cast<MovraMessageBox*>(stays->dialog())->buttonBar()->primaryButton()->click();
    settle();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(stays->isActive());
}

TEST(ErrorBoxPresenter, CompletesWhenTheBoxCloses)
{
    L10n::load(u"en");
    auto window = makeWindow(1000, 800);
    MovraErrorBoxPresenter presenter(window.get());
    auto failure = std::make_shared<const KeyedFailure>(std::nullopt, std::nullopt);
    // Without a preset answer nothing here would close the box, and waitFor would go on waiting.
    MovraMessageBox::setNextAnswer(MessageBoxAnswer::primary);
    QCoro::waitFor(presenter.showMovraErrorMessageBox(nullptr, failure)); // falls back to the host
    EXPECT_FALSE(DialogNavigator::of(window.get())->canPop());
}

} // namespace
} // namespace movra

#include "core/design/dialogs/movra_file_dialog.h"

namespace movra {
namespace {

TEST(FileDialog, TheSeamAnswersTheNextCallOnce)
{
    auto window = testing::makeWindow(800, 600);
    MovraFileDialog::setNextFileName(QStringLiteral("/tmp/scan.png"));
    EXPECT_EQ(QCoro::waitFor(MovraFileDialog::getOpenFileName(window.get(), QStringLiteral("Image"))),
              QStringLiteral("/tmp/scan.png"));
    // The call above used up the first name, so this call needs one of its own.
    MovraFileDialog::setNextFileName(QString()); // cancelled
    EXPECT_EQ(QCoro::waitFor(MovraFileDialog::getSaveFileName(window.get(), QStringLiteral("Save"))), QString());
}

TEST(DialogHelpers, WithoutAContextNothingIsShownAndNothingCrashes)
{
    EXPECT_EQ(showMessageBox(nullptr, popAction(QStringLiteral("OK")), QStringLiteral("t"), QStringLiteral("T")),
              nullptr);
    // Built without a host, unlike the presenter in the case above, so a null context leaves it no
    // window to fall back to. Its task must still finish, or waitFor would not return.
    MovraErrorBoxPresenter presenter;
    QCoro::waitFor(
        presenter.showMovraErrorMessageBox(nullptr, std::make_shared<const KeyedFailure>(std::nullopt, std::nullopt)));
}

} // namespace
} // namespace movra
