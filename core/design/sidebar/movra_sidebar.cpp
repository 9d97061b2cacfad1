/*
 * Assembles the parts of sidebars and master columns from shared controls, and the branded
 * background. Optional parts are passed as null or empty and simply left out, so the matching
 * accessors can return nullptr. Widgets handed in are placed in a layout and thereby become
 * children of the new element, which then owns them.
 */
#include "core/design/sidebar/movra_sidebar.h"

#include "core/design/brand/brand_assets.h"
#include "core/design/buttons/animated_rotation_icon.h"
#include "core/design/buttons/movra_button.h"
#include "core/design/dialogs/dialog_texts.h"
#include "core/design/dropdown/movra_dropdown_button.h"
#include "core/design/avatars/movra_circular_avatar.h"
#include "core/design/focus/screen_order.h"
#include "core/design/surfaces/movra_surfaces.h"
#include "core/design/text/movra_text.h"
#include "core/design/theme/toolkit_theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace movra {

namespace {
constexpr IconGlyph kBackIcon = 0xE01E;
constexpr IconGlyph kMoreIcon = 0xE055;
constexpr IconGlyph kChevronIcon = 0xE01B;
} // namespace

MovraSidebarHeadlineBar::MovraSidebarHeadlineBar(const QString& title, std::function<void()> onBack, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("movra-sidebar-headline-bar"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* row = new QWidget(this);
    row->setFixedHeight(47);
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(16, 0, 16, 0);
    l->setSpacing(4);
    // Without a callback there is no back button and backButton() stays null. The callback is
    // moved away inside this branch and must not be used after it.
    if (onBack) {
        m_back = MovraButton::link(
            MovraButtonOptions().withIcon(kBackIcon).withTooltip(dialog_texts::back()).withOnPressed(std::move(onBack)),
            row);
        m_back->setObjectName(QStringLiteral("sidebar-headline-back"));
        markAsBackControl(m_back);
        l->addWidget(m_back, 0, Qt::AlignVCenter);
    }
    m_title = new MovraText(MovraTextDef::headlineSmall(title), row);
    // With its width hint ignored, a long title cannot force the sidebar wider; the stretch factor
    // gives it whatever room the row has left.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    l->addWidget(m_title, 1, Qt::AlignVCenter);
    column->addWidget(row);
    column->addWidget(new MovraDivider(MovraDividerOptions{}, this));
}

MovraSidebarSubtitleLayout::MovraSidebarSubtitleLayout(const QString& title, QWidget* countAvatar, QWidget* button,
                                                       QWidget* chevron, QWidget* parent)
    : QWidget(parent)
{
    setMinimumHeight(32);
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);
    m_title = new MovraText(MovraTextDef::headlineMedium(title, MovraTextOptions().withMaxLines(1).withSoftWrap(false)),
                            this);
    l->addWidget(m_title, 0, Qt::AlignVCenter);
    // The order of this list is the order on screen: the count first, then the chevron.
    for (QWidget* w : {countAvatar, chevron}) {
        if (w) {
            w->setParent(this);
            l->addWidget(w, 0, Qt::AlignVCenter);
        }
    }
    // Takes up the spare width, which keeps title, count and chevron together at the left and
    // pushes the button to the right end.
    l->addStretch(1);
    if (button) {
        button->setParent(this);
        l->addWidget(button, 0, Qt::AlignVCenter);
    }
}

// Without items the subtitle is a plain row whose title can be changed later; with items a
// dropdown builds the row through the face function below.
MovraSidebarSubtitle::MovraSidebarSubtitle(const QString& title, MovraButton* button,
                                           QList<MovraButtonActionBuilder> items, int selectedIndex, QWidget* parent)
    : QWidget(parent)
    , m_button(button)
{
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    if (items.isEmpty()) {
        m_plain = new MovraSidebarSubtitleLayout(title, nullptr, button, nullptr, this);
        l->addWidget(m_plain);
        return;
    }
    // Read before the next statement moves the items away, after which the list can no longer be
    // relied on for its size.
    const int count = int(items.size());
    MovraDropdownAction action(kMoreIcon, std::move(items), MoreButtonType::tertiary);
    // The face function is handed to the dropdown, so it holds a guarded pointer and skips storing
    // the parts once the subtitle is gone.
    QPointer<MovraSidebarSubtitle> self(this);
    // The face: title, count and a chevron that turns with the menu and toggles it.
    auto face = [self, title, count, button](QWidget* parent, bool isExpanded,
                                             std::function<void()> onToggle) -> QWidget* {
        auto* badge = MovraCircularAvatar::text(QString::number(count), AvatarSize::small);
        auto* chevron = AnimatedRotationIcon::forChevron(kChevronIcon, isExpanded, onToggle);
        auto* layout = new MovraSidebarSubtitleLayout(title, badge, button, chevron, parent);
        if (self) {
            // Each run of the face function makes a new badge and chevron, and these members refer
            // to the latest ones. Callers should fetch them afresh instead of keeping the
            // pointers.
            self->m_count = badge;
            self->m_chevron = chevron;
        }
        return layout;
    };
    m_dropdown = new MovraDropdownButton(action, nullptr, selectedIndex, face, this);
    // The list is as wide as the subtitle it belongs to.
    m_dropdown->setOverlaySize([] { return OverlaySize::parent; });
    l->addWidget(m_dropdown);
}

// With items the title was copied into the face function, where it cannot be reached any more;
// that case is refused.
bool MovraSidebarSubtitle::setTitle(const QString& title)
{
    if (!m_plain) {
        return false;
    }
    m_plain->titleText()->setText(title);
    return true;
}

MovraSidebarSection::MovraSidebarSection(MovraSidebarSubtitle* subtitle, const QList<QWidget*>& items, QWidget* parent)
    : QWidget(parent)
    , m_subtitle(subtitle)
{
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);
    if (subtitle) {
        l->addWidget(subtitle);
    }
    for (QWidget* item : items) {
        l->addWidget(item);
    }
}

MovraMasterDetailSidebar::MovraMasterDetailSidebar(QWidget* header, const QList<QWidget*>& items, QWidget* parent)
    : QWidget(parent)
{
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(16);
    if (header) {
        l->addWidget(header);
    }
    for (QWidget* item : items) {
        l->addWidget(item);
    }
    // Collects the spare height below the last item, so the content stays at the top of a tall
    // column.
    l->addStretch(1);
}

namespace {
// Follows the size of the background it covers.
class CoverImage : public BackgroundAssetImage
{
public:
    // Needs a parent that is not null, since it watches that widget for size changes. Mouse events
    // pass through the picture.
    CoverImage(AppName edition, QWidget* parent) : BackgroundAssetImage(edition, parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        parent->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parentWidget() && event->type() == QEvent::Resize) {
            setGeometry(parentWidget()->rect());
        }
        // The event is only observed; returning true would keep the resize from the parent itself.
        return false;
    }
};
} // namespace

MovraBackground::MovraBackground(QWidget* child, QWidget* parent) : QWidget(parent), m_child(child)
{
    setObjectName(QStringLiteral("movra-background"));
    // The picture stays outside the layout, which would otherwise position it, and is lowered so
    // that the child appears above it. Its edition is read once, here.
    auto* image = new CoverImage(movraOf(this).information.appName, this);
    image->lower();
    auto* l = new QGridLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    if (child) {
        // The alignment keeps the child at its preferred size in the middle instead of stretching
        // it over the cell.
        l->addWidget(child, 0, 0, Qt::AlignCenter);
    }
}

QString MovraBackground::backgroundAssetPath() const
{
    // The namespace must be written out, because the method of the same name hides the free
    // function.
    return movra::backgroundAssetPath(movraOf(this).information.appName);
}

// Runs before the picture and the child are painted, so the colour shows wherever they leave it
// uncovered.
void MovraBackground::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgba(movraOf(this).color.primary));
}

} // namespace movra
