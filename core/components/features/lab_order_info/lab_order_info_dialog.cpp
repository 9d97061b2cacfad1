/*
 * Shows one test-guide entry in a dialog, from the route push to the finished content. The page
 * creates the cubit, provides it to its subtree, builds the view on it and only then starts the
 * read. The view listens to the cubit's state and swaps its single child between placeholder,
 * failure tile and entry dialog. A retry from the failure tile runs the cubit's init() again, and
 * the resulting states come back through the same rebuild. Close looks up the enclosing dialog
 * route and pops it.
 */
#include "core/components/features/lab_order_info/lab_order_info_dialog.h"

#include "core/components/routes/route_arguments.h"
#include "core/bloc/provider_scope.h"
#include "core/bloc/state_binding.h"
#include "core/components/features/lab_order_info/test_guide_entry_cubit.h"
#include "core/components/features/lab_order_info/test_guide_content.h"
#include "core/design/dialogs/dialog_texts.h"
#include "core/design/avatars/movra_avatar_bar.h"
#include "core/design/avatars/movra_circular_avatar.h"
#include "core/design/buttons/movra_button.h"
#include "core/design/dialogs/dialog_navigator.h"
#include "core/design/dialogs/movra_simple_dialog.h"
#include "core/design/text/movra_text.h"
#include "core/repositories/test_guide/domain/test_guide_repository.h"
#include "kivo_localization/l10n.h"
#include "core/failure_texts/error_box_texts.h"
#include "tulm_api/failures/unknown_failure.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace movra {

namespace {

constexpr IconGlyph kTestGuideGlyph = 0xE06D;

// Builds the head and the scrollable texts without a parent and passes both on through the
// options; only the dialog itself is given `parent`.
QWidget* entryDialog(const TestGuide& entry, QWidget* parent)
{
    MovraAvatarBarOptions head;
    head.avatar = MovraCircularAvatar::icon(kTestGuideGlyph);
    head.title = entry.name;
    if (!entry.regionalCode.isEmpty()) {
        // A code "AB" becomes " AB " followed by a zero-width space, so the string does not end in
        // a plain space. An empty code leaves the tag unset.
        head.tag = QLatin1Char(' ') + entry.regionalCode + QLatin1Char(' ') + QChar(0x200B);
    }
    head.subtitle = entry.preferredSpecimenRequirement;
    head.secondSubtitle = entry.turnAroundTime;
    auto* header = new QWidget;
    auto* headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(0, 12, 0, 12);
    auto* bar = new MovraAvatarBar(std::move(head), header);
    bar->setObjectName(QStringLiteral("labOrderInfoHead"));
    headerLayout->addWidget(bar);

    auto* area = new QScrollArea;
    // The content follows the viewport's width, which lets long texts wrap instead of widening the
    // scrolled area.
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidget(new TestGuideContent(entry, true));

    // The close action is stored in the dialog and may outlive this call, so it holds the parent
    // weakly. With the parent gone, or with no route around it, pressing Close does nothing.
    QPointer<QWidget> guard(parent);
    MovraSimpleDialogOptions options;
    options.title = L10n::current().lab_order_info_dialog_title();
    options.header = header;
    options.content = area;
    options.contentStyle = MovraDialogContentStyle::shrinked;
    options.primaryAction = MovraBottomButtonBarAction(dialog_texts::close(), [guard] {
        if (DialogRoute* route = guard ? DialogRoute::of(guard) : nullptr) {
            route->pop();
        }
    });
    return new MovraSimpleDialog(std::move(options), parent);
}

} // namespace

LabOrderInfoFailureTile::LabOrderInfoFailureTile(const FailurePtr& failure, std::function<void()> retry,
                                                 QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("labOrderInfoFailure"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    // The generic title and description stand in for keys without a text, never the key itself.
    const ErrorBoxTexts texts = failure ? errorBoxTexts(*failure)
                                        : errorBoxTexts(Failure::defaultTitleCode(), Failure::defaultErrorCode());
    // These references point into the local `texts`, so they may be used only within this
    // constructor and must not be captured by a callback.
    const QString& titleText = texts.title;
    const QString& bodyText = texts.description;
    auto* title = new MovraText(titleText, TextLevel::bodyMedium, this);
    title->setObjectName(QStringLiteral("labOrderInfoFailureTitle"));
    auto* text = new MovraText(bodyText, TextLevel::bodySmall, this);
    // The whole tile retries; the link makes that reachable from the keyboard.
    auto* button =
        new MovraButton(ButtonType::link, MovraButtonOptions{}.withLabel(titleText).withOnPressed(retry), this);
    // Moved only after the button has been given the callback; moving it earlier would hand the
    // button an empty function.
    m_retry = std::move(retry);
    button->setObjectName(QStringLiteral("labOrderInfoRetry"));
    layout->addWidget(title);
    layout->addWidget(text);
    layout->addWidget(button, 0, Qt::AlignLeft);
}

void LabOrderInfoFailureTile::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    // Calling an empty std::function throws, so a tile without a retry ignores the click.
    if (m_retry) {
        m_retry();
    }
}

LabOrderInfoLoadingTile::LabOrderInfoLoadingTile(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("labOrderInfoLoading"));
    // Leaves room for the 40 pixel avatar circle: at height 72 the middle is 36 and the circle
    // spans 16 to 56.
    setMinimumHeight(72);
}

void LabOrderInfoLoadingTile::paintEvent(QPaintEvent*)
{
    // Placeholder shapes for the avatar, two text lines and two actions.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor shade = palette().color(QPalette::Mid);
    shade.setAlpha(90);
    painter.setPen(Qt::NoPen);
    painter.setBrush(shade);
    const int mid = height() / 2;
    painter.drawEllipse(QRect(16, mid - 20, 40, 40));
    // The text lines end at half and at a third of the width. At width 400 they are 128 and 61
    // pixels long; at width 100 the first would be -22, which the max turns into 0.
    painter.drawRoundedRect(QRect(72, mid - 14, std::max(0, width() / 2 - 72), 10), 4, 4);
    painter.drawRoundedRect(QRect(72, mid + 4, std::max(0, width() / 3 - 72), 10), 4, 4);
    painter.drawEllipse(QRect(width() - 96, mid - 16, 32, 32));
    painter.drawEllipse(QRect(width() - 56, mid - 16, 32, 32));
}

LabOrderInfoView::LabOrderInfoView(TestGuideEntryCubit& cubit, QWidget* parent) : QWidget(parent), m_cubit(cubit)
{
    setObjectName(QStringLiteral("labOrderInfoView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout has to be installed before this binding, because rebuild() takes the old child
    // out of layout() and adds the new one to it.
    buildFrom<TestGuideEntryState>(m_cubit, this, [this](const TestGuideEntryState&) { rebuild(); });
}

// Loading is tested first, so a state that is loading and still carries a failure shows the
// placeholder. A failure in turn hides an entry that is also present.
void LabOrderInfoView::rebuild()
{
    if (m_current) {
        layout()->removeWidget(m_current);
        // A rebuild can be set off by the old tile's own click through retry, so the tile must
        // survive until its event handler has returned. It is taken out of the layout first
        // because it lives on until the event loop deletes it.
        m_current->deleteLater();
        m_current = nullptr;
    }
    const TestGuideEntryState& state = m_cubit.state();
    // The tile keeps the retry callback, so the cubit is held weakly and a late click after its
    // destruction is ignored.
    QPointer<TestGuideEntryCubit> holder(&m_cubit);
    auto retry = [holder] {
        if (holder) {
            holder->start(holder->init());
        }
    };
    if (state.isLoading) {
        m_current = new LabOrderInfoLoadingTile(this);
    } else if (state.failure) {
        m_current = new LabOrderInfoFailureTile(state.failure, retry, this);
    } else if (!state.testGuideEntry) {
        // Neither loading nor failed, yet without an entry: an unknown failure is made up here so
        // that the user still gets a tile to retry from.
        m_current = new LabOrderInfoFailureTile(
            makeFailure<UnknownFailure>(UnknownFailure::kCode, QStringLiteral("Unknown failure: null")), retry, this);
    } else {
        m_current = entryDialog(*state.testGuideEntry, this);
    }
    layout()->addWidget(m_current);
}

LabOrderInfoPage::LabOrderInfoPage(TestGuideId id, std::shared_ptr<TestGuideRepository> repository, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("labOrderInfoPage"));
    if (!repository) {
        repository = borrowProvided<TestGuideRepository>(parent);
    }
    m_cubit = new TestGuideEntryCubit(std::move(id), std::move(repository), this);
    // Provided before the view is created, so widgets built below the page can already look the
    // cubit up.
    ProviderScope::of(this)->provide<TestGuideEntryCubit>(m_cubit);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new LabOrderInfoView(*m_cubit, this);
    layout->addWidget(m_view);
    // Started last, when the view is already bound and can follow the state changes of the read.
    m_cubit->start(m_cubit->init());
}

LabOrderInfoPage::~LabOrderInfoPage()
{
    // Runs while the cubit and the view still exist; as child objects they are deleted later, by
    // the base class destructor.
    m_cubit->close();
}

// The parameters are taken by value, so they live in the coroutine frame and stay valid while it
// is suspended. An empty presenter or a null route completes the task at once.
QCoro::Task<> LabOrderInfoDialog::push(Presenter presenter, TestGuideId id)
{
    if (!presenter) {
        co_return;
    }
    const routes::Query query = routes::LabOrderInfoArguments{id}.query();
    QPointer<DialogRoute> route = presenter(QString::fromLatin1(kRouteName), query);
    if (!route) {
        co_return;
    }
    co_await route->result();
}

QWidget* LabOrderInfoDialog::build(QWidget* parent, TestGuideId id)
{
    // The null repository makes the page borrow the one provided above `parent`.
    return new LabOrderInfoPage(std::move(id), nullptr, parent);
}

} // namespace movra
