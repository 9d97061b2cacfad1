/*
 * Builds one row of the test guide and keeps it in step with the reading of its entry.
 * TestGuideListItem creates the cubit and a view bound to it, then starts the reading; the view
 * turns each state it is given into a placeholder, a failure tile or an expansion tile. The tile
 * carries a title, a TestGuideHeader and the details. Title and header follow the display size
 * through their own watchers, so a resize changes them without a new read of the entry.
 */
#include "core/components/features/test_guide/test_guide_list_item.h"

#include "core/bloc/state_binding.h"
#include "core/components/features/lab_order_info/test_guide_content.h"
#include "core/components/paged_list/list_tiles.h"
#include "core/design/layout/layout_utilities.h"
#include "core/design/surfaces/movra_surfaces.h"
#include "core/design/text/movra_text.h"
#include "core/design/theme/toolkit_theme.h"
#include "core/design/tiles/movra_list_tile.h"
#include "kivo_localization/formatter/number_formatter.h"
#include "kivo_localization/l10n.h"
#include "tulm_api/failures/unknown_failure.h"

#include <QBoxLayout>
#include <QPointer>

namespace movra {

namespace {

MovraText* text(const QString& value, TextLevel level, bool wrap, std::optional<TextColor> color = {},
                Qt::Alignment align = Qt::AlignLeft)
{
    MovraTextDef def;
    def.text = value;
    def.level = level;
    def.softWrap = wrap;
    def.textColor = color;
    def.textAlign = align;
    // Text that must not wrap is also held to a single line; wrapping text gets no line limit
    // here.
    if (!wrap) {
        def.maxLines = 1;
    }
    return new MovraText(def);
}

QWidget* pairRow(QWidget* left, QWidget* right)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(32);
    // Equal stretch halves the line: 432 pixels less the gap of 32 leave 200 for each side, as
    // long as neither needs more as its minimum. Aligning to the top keeps the two titles level
    // when one text wraps further.
    layout->addWidget(left, 1, Qt::AlignTop);
    layout->addWidget(right, 1, Qt::AlignTop);
    return row;
}

// Shares of a line are exact only when the parts' own widths are ignored; on smaller displays
// the parts take their natural widths again.
void shareLineOnLargeDisplays(QWidget* part)
{
    // The watcher is a child of the part and the part is also the context of the connection, so
    // both end with it and the captured pointer is not used afterwards.
    auto* watcher = new DisplaySizeWatcher(part);
    const auto apply = [part](DisplaySize size) {
        QSizePolicy policy = part->sizePolicy();
        policy.setHorizontalPolicy(size == DisplaySize::large ? QSizePolicy::Ignored : QSizePolicy::Preferred);
        part->setSizePolicy(policy);
    };
    // Set once by hand for the size at hand, since the connection below acts on later changes
    // only.
    apply(watcher->current());
    QObject::connect(watcher, &DisplaySizeWatcher::changed, part, apply);
}

// Ignores the part's own width for good, so that the stretch factors alone divide the line. No
// watcher is needed: the header uses this only in its large layout, which is replaced as a whole
// when the size changes.
QWidget* share(QWidget* part)
{
    part->setSizePolicy(QSizePolicy::Ignored, part->sizePolicy().verticalPolicy());
    return part;
}

QWidget* entryTile(const TestGuide& entry)
{
    auto* title = new QWidget;
    title->setObjectName(QStringLiteral("testGuideTitle"));
    auto* titleLayout = new QHBoxLayout(title);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    titleLayout->setSpacing(4);
    auto* name = text(entry.name, TextLevel::bodyMedium, true);
    name->setObjectName(QStringLiteral("testGuideName"));
    titleLayout->addWidget(name);
    // An entry without a regional code shows its name alone, not an empty tag.
    if (!entry.regionalCode.isEmpty()) {
        // The code follows the name.
        auto* tag = new MovraTag(QLatin1Char(' ') + entry.regionalCode + QLatin1Char(' ') + QChar(0x200B));
        tag->setObjectName(QStringLiteral("testGuideCode"));
        titleLayout->addWidget(tag, 0, Qt::AlignVCenter);
    }
    // Takes up the width left over, which keeps the name and the tag together at the left.
    titleLayout->addStretch(1);
    auto* header = new TestGuideHeader(entry);
    shareLineOnLargeDisplays(title);
    shareLineOnLargeDisplays(header);
    auto* tile = new MovraExpansionTile(MovraTileStatus::none, title, header, {}, new TestGuideContent(entry, false),
                                        false, 68, entry.id.value());
    // 32 : 68 like the page's column titles.
    tile->setTitleFlex(32);
    tile->setObjectName(QStringLiteral("testGuideTile"));
    return tile;
}

} // namespace

// Both layouts of the header take their price from here, so it reads the same in a line and as a
// labelled pair.
QString testGuideListPrice(const TestGuide& entry)
{
    return NumberFormatterExtension::toCurrencyString(entry.price.listPrice, entry.price.currency.symbol);
}

QString testGuideOwnerPrice(const TestGuide& entry)
{
    return NumberFormatterExtension::toCurrencyString(entry.price.petOwnerListPrice, entry.price.currency.symbol);
}

TitleDescription::TitleDescription(const QString& title, const QString& description, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(text(title, TextLevel::labelMedium, true, TextColor::secondary));
    layout->addWidget(text(description, TextLevel::bodySmall, true, TextColor::primary));
}

// The entry is kept as the header's own, because every change of display size builds the texts
// from it again.
TestGuideHeader::TestGuideHeader(TestGuide entry, QWidget* parent)
    : QWidget(parent)
    , m_entry(std::move(entry))
    , m_watcher(new DisplaySizeWatcher(this))
{
    setObjectName(QStringLiteral("testGuideHeader"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    rebuild(m_watcher->current());
    connect(m_watcher, &DisplaySizeWatcher::changed, this, [this](DisplaySize size) { rebuild(size); });
}

// Makes the whole content anew for the given size; anything but large gets the stacked pairs.
// Their titles are read from the current language at each build.
void TestGuideHeader::rebuild(DisplaySize size)
{
    const L10nInternal& l10n = L10n::current();
    auto* content = new QWidget;
    m_isRow = size == DisplaySize::large;
    if (m_isRow) {
        auto* row = new QHBoxLayout(content);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(40);
        // The stretches 3, 1, 1 and 1 divide what the gaps leave: of 720 pixels three gaps of 40
        // take 120, so the material gets 300 and the other three 100 each. The material stays on
        // one line, while the others may wrap.
        row->addWidget(share(text(m_entry.preferredSpecimenRequirement, TextLevel::bodySmall, false)), 3);
        row->addWidget(share(text(m_entry.turnAroundTime, TextLevel::bodySmall, true)), 1);
        row->addWidget(share(text(testGuideListPrice(m_entry), TextLevel::bodySmall, true, {}, Qt::AlignRight)), 1);
        row->addWidget(share(text(testGuideOwnerPrice(m_entry), TextLevel::bodySmall, true, {}, Qt::AlignRight)), 1);
    } else {
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        column->addWidget(pairRow(
            new TitleDescription(l10n.test_guide_header_large_title_sample_material(),
                                 m_entry.preferredSpecimenRequirement),
            new TitleDescription(l10n.test_guide_header_large_title_processing_time(), m_entry.turnAroundTime)));
        column->addWidget(
            pairRow(new TitleDescription(l10n.test_guide_header_large_title_list_price(), testGuideListPrice(m_entry)),
                    new TitleDescription(l10n.test_guide_header_large_title_pet_owner_list_price(),
                                         testGuideOwnerPrice(m_entry))));
    }
    // On the first build m_current is still null, so there is no former content to replace.
    replaceContent(this, m_current, content);
}

TestGuideListItemView::TestGuideListItemView(TestGuideEntryCubit* cubit, QWidget* parent)
    : QWidget(parent)
    , m_cubit(cubit)
{
    setObjectName(QStringLiteral("testGuideListItemView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    buildFrom<TestGuideEntryState>(*m_cubit, this, [this](const TestGuideEntryState& state) { rebuild(state); });
}

// The order of the tests matters: loading wins over a failure, and a failure over an entry. A
// state that still carries an earlier failure or entry therefore shows the placeholder while it is
// loading.
void TestGuideListItemView::rebuild(const TestGuideEntryState& state)
{
    // The failure tile holds the retry callback, so the callback keeps a guarded pointer: once the
    // cubit is gone a tap does nothing.
    const QPointer<TestGuideEntryCubit> cubit(m_cubit);
    const auto retry = [cubit] {
        if (cubit) {
            cubit->start(cubit->init());
        }
    };
    QWidget* next = nullptr;
    if (state.isLoading) {
        next = new ListTileShimmerLoading(0);
        next->setObjectName(QStringLiteral("testGuideLoadingItem"));
    } else if (state.failure) {
        next = new ListTileFailure(state.failure, retry);
        next->setObjectName(QStringLiteral("testGuideFailureItem"));
    } else if (!state.testGuideEntry) {
        // Neither loading, failed nor filled: shown as a failure that can be retried, so that the
        // branch below dereferences an entry only when there is one.
        next = new ListTileFailure(
            makeFailure<UnknownFailure>(UnknownFailure::kCode, QStringLiteral("Unknown failure: null")), retry);
        next->setObjectName(QStringLiteral("testGuideFailureItem"));
    } else {
        next = entryTile(*state.testGuideEntry);
    }
    replaceContent(this, m_current, next);
}

TestGuideListItem::TestGuideListItem(TestGuideId id, std::shared_ptr<const TestGuideRepository> repository,
                                     QWidget* parent)
    : QWidget(parent)
    , m_cubit(new TestGuideEntryCubit(std::move(id), std::move(repository), this))
{
    setObjectName(QStringLiteral("testGuideListItem"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new TestGuideListItemView(m_cubit, this);
    layout->addWidget(m_view);
    // Started last, when the view is already bound to the cubit and can show the states of this
    // first read.
    m_cubit->start(m_cubit->init());
}

TestGuideListItem::~TestGuideListItem()
{
    // The destructor's body runs before the QWidget base deletes the children, so the cubit is
    // closed while it and the view still exist.
    m_cubit->close();
}

} // namespace movra
