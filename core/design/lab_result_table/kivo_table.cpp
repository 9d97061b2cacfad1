#include "core/design/lab_result_table/kivo_table.h"

#include "core/design/buttons/movra_button.h"
#include "core/design/progress/movra_gauge.h"
#include "core/design/surfaces/movra_surfaces.h"
#include "core/design/text/movra_text.h"
#include "core/design/theme/toolkit_theme.h"
#include "core/design/tiles/movra_tile_builder.h"
#include "core/design/value_elements/value_elements.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QImageReader>
#include <QBuffer>
#include <QLabel>
#include <QAbstractScrollArea>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>
#include <stdexcept>

namespace movra::kivo_table {

void RowScrollController::jumpTo(double offset)
{
    if (!std::isfinite(offset)) {
        offset = 0;
    }
    if (offset == offset_) {
        return;
    }
    offset_ = offset;
    emit offsetChanged(offset_);
}

TableFieldConfiguration effectiveConfiguration(const ConfigurationBuilder& builder, int rowIndex,
                                               std::optional<bool> isSelected, const TableFieldConfiguration& own)
{
    if (builder) {
        if (auto c = builder(rowIndex, isSelected)) {
            return *c;
        }
    }
    return own;
}

int textTableSpan(int headerCount)
{
    return headerCount > 0 ? 12 / headerCount : 12;
}

namespace {

int heightFor(const QWidget* w, int width)
{
    if (w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide)) {
        return 0;
    }
    if (w->hasHeightForWidth()) {
        return std::max(0, w->heightForWidth(width));
    }
    return std::max(0, w->sizeHint().height());
}

QWidget* emptyBox()
{
    auto* w = new QWidget;
    w->setFixedSize(0, 0);
    return w;
}

QWidget* padded(QWidget* child, int top, int bottom)
{
    auto* box = new QWidget;
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(0, top, 0, bottom);
    l->setSpacing(0);
    l->addWidget(child);
    return box;
}

QWidget* valueLine(const Value& value, std::optional<ValueState> state, bool isBold)
{
    auto* row = new QWidget;
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(new MovraValue(value.valueAsString().value_or(QString()), value.unit, state.value_or(ValueState::ok),
                                isBold),
                 1, Qt::AlignTop);
    if (value.flag) {
        l->addWidget(new MovraText(MovraTextDef::bodyLarge(*value.flag)), 0, Qt::AlignTop);
    }
    return row;
}

QWidget* rangeGauge(const TableField& field, GaugeType type)
{
    const Value& v = field.fieldValue();
    const Range& r = field.fieldRange();
    if (!v.number || !r.min || !r.max) {
        return emptyBox();
    }
    return new MovraGauge(type, *v.number, *r.min, *r.max);
}

QWidget* imageCell(const std::optional<QByteArray>& bytes)
{
    if (!bytes || bytes->isEmpty()) {
        return emptyBox();
    }
    QByteArray data = *bytes;
    QBuffer buffer(&data);
    QImageReader reader(&buffer);
    // A result picture larger than this is not a picture we can show in a row.
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > 8192 || size.height() > 8192)) {
        return emptyBox();
    }
    const QImage image = reader.read();
    if (image.isNull()) {
        return emptyBox();
    }
    auto* label = new QLabel;
    label->setPixmap(QPixmap::fromImage(image));
    label->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    // At its own size, whatever the cell's width.
    label->setMinimumSize(0, image.height());
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    return padded(label, 8, 0);
}

} // namespace

QWidget* buildTableCell(const TableField& field, std::function<void()> onTap, bool isSelected, QWidget* parent)
{
    QWidget* cell = nullptr;
    switch (field.type()) {
    case TableFieldType::empty:
        cell = emptyBox();
        break;
    case TableFieldType::description:
        cell = field.texts().isEmpty() ? emptyBox() : padded(new KivoTableTextContent(field.texts()), 8, 8);
        break;
    case TableFieldType::image:
        cell = imageCell(field.imageBytes());
        break;
    case TableFieldType::value:
        cell = valueLine(field.fieldValue(), field.valueState(), true);
        break;
    case TableFieldType::range:
        cell = new MovraText(
            MovraTextDef::bodyLarge(field.fieldRange().display(), MovraTextOptions().withAlign(Qt::AlignHCenter)));
        break;
    case TableFieldType::parameter:
        cell = new ParameterLabel(field.text().value_or(QString()), field.abbreviation());
        break;
    case TableFieldType::rangeGauge:
        cell = rangeGauge(field, GaugeType::normal);
        break;
    case TableFieldType::header: {
        // A little air inside the tile's outline, so the header text does not touch it.
        auto* label = padded(new MovraText(MovraTextDef::make(field.text().value_or(QString()), TextLevel::labelMedium)),
                             4, 4);
        label->layout()->setContentsMargins(6, 4, 6, 4);
        auto* tile = new MovraTileBuilder(label, onTap);
        if (!onTap) {
            tile->setFocusPolicy(Qt::NoFocus);
        }
        cell = field.builder() ? field.builder()(nullptr, tile) : tile;
        break;
    }
    case TableFieldType::valueGauge:
        if (isSelected) {
            auto* row = new QWidget;
            auto* l = new QHBoxLayout(row);
            l->setContentsMargins(0, 0, 0, 0);
            l->setSpacing(0);
            l->addWidget(valueLine(field.fieldValue(), field.valueState(), true), 1, Qt::AlignTop);
            auto* side = new QWidget;
            side->setMaximumWidth(120);
            auto* c = new QVBoxLayout(side);
            c->setContentsMargins(0, 0, 0, 0);
            c->setSpacing(4);
            if (field.fieldRange().isNotEmpty()) {
                c->addWidget(new MovraText(MovraTextDef::bodyLarge(field.fieldRange().display())));
            }
            c->addWidget(rangeGauge(field, GaugeType::small));
            l->addWidget(side, 1, Qt::AlignTop);
            cell = row;
        } else {
            Value withoutUnit = field.fieldValue();
            withoutUnit.unit.reset();
            cell = valueLine(withoutUnit, field.valueState(), false);
        }
        break;
    case TableFieldType::headerWithNavigation: {
        auto* text = new MovraText(MovraTextDef::bodySmall(field.text().value_or(QString())));
        cell = field.builder() ? field.builder()(nullptr, text) : text;
        break;
    }
    case TableFieldType::widget:
        cell = field.builder() ? field.builder()(nullptr, nullptr) : nullptr;
        break;
    }
    if (!cell) {
        cell = emptyBox();
    }
    if (parent) {
        cell->setParent(parent);
    }
    return cell;
}

KivoTableRow::KivoTableRow(const TableEntry& entry, RowScrollController* controller,
                           ConfigurationBuilder configurationBuilder, TapAction onTap,
                           std::optional<int> selectedIndex, QWidget* parent)
    : QWidget(parent), rowFields_(entry.rowFields()), builder_(std::move(configurationBuilder)),
      onTap_(std::move(onTap)), selectedIndex_(selectedIndex), controller_(controller)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    if (!rowFields_.isEmpty()) {
        fixed_ = buildTableCell(rowFields_[0], {}, false, this);
        viewport_ = new QWidget(this);
        strip_ = new QWidget(viewport_);
        for (int i = 0; i + 1 < rowFields_.size(); ++i) {
            stripCells_ << nullptr;
            stripConfigs_ << TableFieldConfiguration{};
            buildStripCell(i);
        }
    }
    for (const TableField& line : entry.columFields()) {
        lines_ << buildTableCell(line, {}, false, this);
        lineConfigs_ << line.config();
    }
    if (controller_ && strip_) {
        connect(controller_, &RowScrollController::offsetChanged, strip_,
                [this](double offset) { strip_->move(-qRound(offset), 0); });
    }
}

void KivoTableRow::buildStripCell(int i)
{
    const bool selected = selectedIndex_ && *selectedIndex_ == i;
    std::function<void()> tap;
    if (onTap_) {
        tap = [onTap = onTap_, i] { onTap(i); };
    }
    if (QWidget* old = stripCells_[i]) {
        // The old cell may be the header tile whose tap got here: it goes after its event.
        old->hide();
        old->deleteLater();
    }
    stripCells_[i] = buildTableCell(rowFields_[i + 1], tap, selected, strip_);
    stripConfigs_[i] = effectiveConfiguration(builder_, i + 1, selected, rowFields_[i + 1].config());
}

void KivoTableRow::setSelectedIndex(std::optional<int> selectedIndex)
{
    if (selectedIndex == selectedIndex_) {
        return;
    }
    const std::optional<int> previous = selectedIndex_;
    selectedIndex_ = selectedIndex;
    for (const auto& column : {previous, selectedIndex}) {
        if (column && *column >= 0 && *column < stripCells_.size()) {
            buildStripCell(*column);
        }
    }
    height_ = {};
    arrange(width(), true);
    updateGeometry();
}

int KivoTableRow::fixedSpan(DisplaySize size) const
{
    if (rowFields_.isEmpty()) {
        return 0;
    }
    return effectiveConfiguration(builder_, 0, std::nullopt, rowFields_[0].config()).spanFor(size);
}

int KivoTableRow::stripCellSpan(int valueColumn, DisplaySize size) const
{
    return valueColumn >= 0 && valueColumn < stripConfigs_.size() ? stripConfigs_[valueColumn].spanFor(size) : 0;
}

GridConfig KivoTableRow::gridConfig() const
{
    try {
        return GridConfig::of(this);
    } catch (const std::logic_error&) {
        // Outside a grid container (a row shown on its own): twelve columns over the row's width.
        GridConfig c;
        c.displaySize = displaySizeOf(this);
        c.columnWidth = std::max(0.0, GridConfig::columnWidthFor(width(), 0));
        return c;
    }
}

int KivoTableRow::arrange(int, bool apply) const
{
    const GridConfig cfg = gridConfig();
    const DisplaySize ds = cfg.displaySize;
    int y = 0;
    if (fixed_) {
        const int s0 = fixedSpan(ds);
        const int fixedW = qRound(gridCellWidth(s0, cfg));
        const int fixedH = s0 > 0 ? heightFor(fixed_, fixedW) : 0;
        const bool wraps = s0 >= 12;
        const int stripSpan = wraps ? 12 : 12 - s0;
        const int stripW = static_cast<int>(std::ceil(gridCellWidth(stripSpan, cfg)));
        int x = 0;
        int stripH = 0;
        for (int i = 0; i < stripCells_.size(); ++i) {
            QWidget* cell = stripCells_[i];
            const int span = stripCellSpan(i, ds);
            if (span <= 0) {
                if (apply) {
                    cell->setGeometry(0, 0, 0, 0);
                    cell->hide();
                }
                continue;
            }
            const int w = qRound(gridCellWidth(span, cfg));
            const int h = heightFor(cell, w);
            if (apply) {
                cell->setGeometry(x, 0, w, h);
                cell->show();
            }
            stripH = std::max(stripH, h);
            x += w + qRound(cfg.innerSpacing);
        }
        // The blank end item of 8 columns gives the last columns room to scroll to the left edge.
        x += qRound(gridCellWidth(8, cfg));
        const int stripX = wraps || s0 <= 0 ? 0 : fixedW + qRound(cfg.innerSpacing);
        const int stripY = wraps ? fixedH : 0;
        if (apply) {
            fixed_->setGeometry(0, 0, fixedW, fixedH);
            fixed_->setVisible(s0 > 0);
            viewport_->setGeometry(stripX, stripY, std::max(0, stripW), stripH);
            const int offset = controller_ ? qRound(controller_->offset()) : 0;
            strip_->setGeometry(-offset, 0, std::max(x, stripW), stripH);
        }
        y = wraps ? fixedH + stripH : std::max(fixedH, stripH);
    }
    for (int i = 0; i < lines_.size(); ++i) {
        const int span = lineConfigs_[i].spanFor(ds);
        const int w = qRound(gridCellWidth(span, cfg));
        const int h = span > 0 ? heightFor(lines_[i], w) : 0;
        if (apply) {
            lines_[i]->setGeometry(0, y, w, h);
            lines_[i]->setVisible(span > 0);
        }
        y += h;
    }
    return y;
}

QSize KivoTableRow::sizeHint() const
{
    return {width() > 0 ? width() : 400, heightForWidth(width())};
}

QSize KivoTableRow::minimumSizeHint() const
{
    return {0, 0};
}

int KivoTableRow::heightForWidth(int width) const
{
    const GridConfig cfg = gridConfig();
    if (height_.width != width || height_.columnWidth != cfg.columnWidth || height_.displaySize != cfg.displaySize) {
        height_ = {width, cfg.columnWidth, cfg.displaySize, arrange(width, false)};
    }
    return height_.height;
}

void KivoTableRow::resizeEvent(QResizeEvent*)
{
    const int h = arrange(width(), true);
    if (h != height()) {
        updateGeometry();
    }
}

bool KivoTableRow::event(QEvent* e)
{
    if (e->type() == themeChangeEventType() || e->type() == QEvent::LayoutRequest) {
        height_ = {};
        arrange(width(), true);
        updateGeometry();
    }
    return QWidget::event(e);
}

KivoTableTextContent::KivoTableTextContent(const QList<TableTextElement>& texts, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const TableTextElement& t = texts[i];
        switch (t.kind) {
        case TableTextElement::Kind::paragraph: {
            const bool spaceAbove = i > 0 && texts[i - 1].kind != TableTextElement::Kind::paragraph;
            if (spaceAbove) {
                column->addSpacing(8);
            }
            column->addWidget(new MovraText(MovraTextDef::make(t.text, TextLevel::labelMedium)));
            column->addSpacing(8);
            break;
        }
        case TableTextElement::Kind::unformattedLine:
            column->addWidget(new MovraText(MovraTextDef::make(t.text, TextLevel::labelMedium)));
            break;
        case TableTextElement::Kind::table: {
            TableEntry header;
            for (const QString& cell : t.headerCells) {
                header.fields << TableField::parameter(cell);
            }
            TableGroup group;
            for (const QStringList& row : t.rows) {
                TableEntry e;
                for (const QString& cell : row) {
                    e.fields << TableField::header(cell);
                }
                if (e.fields.isEmpty()) {
                    continue;
                }
                group.entries << e;
            }
            const int span = textTableSpan(static_cast<int>(t.headerCells.size()));
            ConfigurationBuilder builder = [span](int, std::optional<bool>) {
                return std::optional<TableFieldConfiguration>(TableFieldConfiguration{span, std::nullopt, std::nullopt});
            };
            column->addWidget(new KivoTable({group}, header, builder, std::nullopt));
            break;
        }
        }
    }
}

std::optional<QString> ParameterLabel::tagText(const std::optional<QString>& abbreviation)
{
    if (!abbreviation || abbreviation->isEmpty()) {
        return std::nullopt;
    }
    return QStringLiteral(" ") + *abbreviation + QStringLiteral(" \u200B");
}

ParameterLabel::ParameterLabel(const QString& text, const std::optional<QString>& abbreviation, QWidget* parent)
    : MovraTextWithTrailing(MovraTextDef::bodyLarge(text), std::nullopt, tagText(abbreviation), std::nullopt, parent)
{
}

QSize ParameterLabel::sizeHint() const
{
    if (!sizeHint_) {
        sizeHint_ = MovraTextWithTrailing::sizeHint();
    }
    return *sizeHint_;
}

QSize ParameterLabel::minimumSizeHint() const
{
    if (!minimumSizeHint_) {
        minimumSizeHint_ = MovraTextWithTrailing::minimumSizeHint();
    }
    return *minimumSizeHint_;
}

int ParameterLabel::heightForWidth(int width) const
{
    if (!height_ || height_->first != width) {
        height_ = std::pair{width, MovraTextWithTrailing::heightForWidth(width)};
    }
    return height_->second;
}

bool ParameterLabel::event(QEvent* e)
{
    if (e->type() == themeChangeEventType() || e->type() == QEvent::FontChange) {
        height_.reset();
        sizeHint_.reset();
        minimumSizeHint_.reset();
    }
    return MovraTextWithTrailing::event(e);
}

MovraLabHeadline::MovraLabHeadline(const TableInformation& information, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* top = new QHBoxLayout;
    top->setSpacing(0);
    top->addWidget(new MovraText(MovraTextDef::headlineMedium(information.title)), 1);
    for (const TableAction& a : information.actions) {
        top->addWidget(MovraButton::link(
            MovraButtonOptions().withIcon(a.icon).withTooltip(a.tooltip).withOnPressed(a.onPressed)));
    }
    column->addLayout(top);
    column->addWidget(new MovraText(MovraTextDef::bodyMedium(information.subtitle)));
    column->addWidget(new MovraText(
        MovraTextDef::bodySmall(information.supplement, MovraTextOptions().withColor(TextColor::secondary))));
}

KivoTableHeader::KivoTableHeader(const std::optional<TableInformation>& information, const TableEntry& headerEntry,
                                 ConfigurationBuilder configurationBuilder, RowScrollController* controller,
                                 KivoTableRow::TapAction onTap, std::optional<int> selectedIndex, bool showRow,
                                 QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (information) {
        column->addWidget(new MovraLabHeadline(*information));
        column->addSpacing(12);
    }
    if (showRow) {
        row_ = new KivoTableRow(headerEntry, controller, std::move(configurationBuilder), std::move(onTap),
                                selectedIndex);
        column->addWidget(row_);
    }
    column->addSpacing(6);
    column->addWidget(new MovraDivider);
    column->addSpacing(6);
}

KivoTableHeader* KivoTableHeader::fixed(ConfigurationBuilder configurationBuilder, const TableEntry& headerEntry,
                                        const std::optional<TableInformation>& information, QWidget* parent)
{
    const bool large = parent ? displaySizeOf(parent) == DisplaySize::large : false;
    return new KivoTableHeader(information, headerEntry, std::move(configurationBuilder), nullptr, {}, std::nullopt,
                               large, parent);
}

KivoTableBody::KivoTableBody(const QList<TableGroup>& groups,
                             const QList<QList<RowScrollController*>>& rowScrollControllers,
                             ConfigurationBuilder configurationBuilder, std::optional<int> selectedIndex,
                             QWidget* parent)
    : QWidget(parent), groups_(groups), controllers_(rowScrollControllers), builder_(std::move(configurationBuilder)),
      selectedIndex_(selectedIndex)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    for (qsizetype g = 0; g < groups_.size(); ++g) {
        if (g > 0) {
            items_ << Item{Item::Kind::separator, 9};
        }
        const TableGroup& group = groups_[g];
        if (group.title && !group.title->isEmpty()) {
            items_ << Item{Item::Kind::gap, 12};
            auto* title = new MovraText(MovraTextDef::bodySmall(*group.title), this);
            items_ << Item{Item::Kind::title, 0, title};
            items_ << Item{Item::Kind::gap, 12};
        }
        for (qsizetype j = 0; j < group.entries.size(); ++j) {
            if (j > 0) {
                items_ << Item{Item::Kind::separator, 9};
            }
            Item row{Item::Kind::row};
            row.group = static_cast<int>(g);
            row.entry = static_cast<int>(j);
            rowItems_ << static_cast<int>(items_.size());
            items_ << row;
        }
    }
    // Short tables (and the small tables inside descriptions) are built at once; only long
    // results wait for their rows to come into view.
    if (rowItems_.size() <= kEagerRowCount) {
        for (int index : rowItems_) {
            build(items_[index]);
        }
    }
}

void KivoTableBody::setSelectedIndex(std::optional<int> selectedIndex)
{
    if (selectedIndex == selectedIndex_) {
        return;
    }
    selectedIndex_ = selectedIndex;
    for (int i : rowItems_) {
        if (items_[i].widget) {
            static_cast<KivoTableRow*>(items_[i].widget)->setSelectedIndex(selectedIndex);
        }
    }
    arrange(width(), true);
    updateGeometry();
}

QList<KivoTableRow*> KivoTableBody::rows() const
{
    QList<KivoTableRow*> out;
    for (int i : rowItems_) {
        if (items_[i].widget) {
            out << static_cast<KivoTableRow*>(items_[i].widget);
        }
    }
    return out;
}

KivoTableRow* KivoTableBody::rowAt(int index)
{
    if (index < 0 || index >= rowItems_.size()) {
        return nullptr;
    }
    KivoTableRow* row = build(items_[rowItems_[index]]);
    arrange(width(), true);
    updateGeometry();
    return row;
}

KivoTableRow* KivoTableBody::build(Item& item)
{
    if (!item.widget) {
        RowScrollController* controller = nullptr;
        if (item.group < controllers_.size() && item.entry < controllers_[item.group].size()) {
            controller = controllers_[item.group][item.entry];
        }
        auto* row = new KivoTableRow(groups_[item.group].entries[item.entry], controller, builder_, {},
                                     selectedIndex_, this);
        // Sized before it is shown, so showing it does not ask for a size at a made-up width.
        row->setGeometry(0, item.y, width(), estimatedRowHeight_);
        row->show();
        item.widget = row;
        item.measured = false;
    }
    return static_cast<KivoTableRow*>(item.widget);
}

int KivoTableBody::itemHeight(const Item& item, int width) const
{
    switch (item.kind) {
    case Item::Kind::gap:
    case Item::Kind::separator:
        return item.height;
    case Item::Kind::title:
        return std::max(0, item.widget->heightForWidth(width));
    case Item::Kind::row:
        return item.widget ? std::max(0, item.widget->heightForWidth(width)) : estimatedRowHeight_;
    }
    return 0;
}

int KivoTableBody::arrange(int width, bool apply)
{
    int y = 0;
    for (Item& item : items_) {
        const int h = itemHeight(item, width);
        if (apply) {
            item.y = y;
            item.height = h;
            if (item.widget) {
                item.widget->setGeometry(0, y, width, h);
            }
        }
        y += h;
    }
    return y;
}

int KivoTableBody::heightForWidth(int width) const
{
    int y = 0;
    for (const Item& item : items_) {
        y += itemHeight(item, width);
    }
    return y;
}

QSize KivoTableBody::sizeHint() const
{
    const int w = width() > 0 ? width() : 400;
    return {w, heightForWidth(w)};
}

QSize KivoTableBody::minimumSizeHint() const
{
    return {0, 0};
}

void KivoTableBody::resizeEvent(QResizeEvent*)
{
    arrange(width(), true);
    realizeVisible();
}

void KivoTableBody::showEvent(QShowEvent*)
{
    watchScrollAreas();
    realizeVisible();
    // Parents finish their own layout after this; look again once they have.
    scheduleRealize();
}

bool KivoTableBody::event(QEvent* e)
{
    if (e->type() == QEvent::LayoutRequest) {
        const int before = items_.isEmpty() ? 0 : items_.last().y + items_.last().height;
        const int after = arrange(width(), true);
        if (after != before) {
            updateGeometry();
        }
    } else if (e->type() == QEvent::ParentChange) {
        watching_ = false;
    }
    return QWidget::event(e);
}

void KivoTableBody::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    const QRgb color = movraOf(this).color.divider;
    bool unbuiltInView = false;
    for (const Item& item : items_) {
        const bool inView = event->rect().intersects(QRect(0, item.y, width(), item.height));
        if (item.kind == Item::Kind::separator && inView) {
            p.fillRect(QRect(0, item.y + 4, width(), 1), QColor::fromRgba(color));
        }
        unbuiltInView = unbuiltInView || (inView && item.kind == Item::Kind::row && !item.widget);
    }
    // Whatever brought this part into view (scrolling, a parent moving it), its rows come next.
    if (unbuiltInView) {
        scheduleRealize();
    }
}

void KivoTableBody::watchScrollAreas()
{
    if (watching_) {
        return;
    }
    watching_ = true;
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
            connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { scheduleRealize(); });
        }
    }
}

void KivoTableBody::scheduleRealize()
{
    if (realizePending_) {
        return;
    }
    realizePending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            realizePending_ = false;
            realizeVisible();
        },
        Qt::QueuedConnection);
}

void KivoTableBody::realizeVisible()
{
    if (!isVisible() || width() <= 0) {
        return;
    }
    // Rows a little above and below the visible part are built too, so scrolling finds them.
    for (int pass = 0; pass < 4; ++pass) {
        const QRect visible = visibleRegion().boundingRect().adjusted(0, -120, 0, 120);
        if (visible.isEmpty()) {
            return;
        }
        bool built = false;
        for (int index : rowItems_) {
            Item& item = items_[index];
            if (!item.widget && item.y < visible.bottom() && item.y + item.height > visible.top()) {
                build(item);
                built = true;
            }
        }
        if (!built) {
            return;
        }
        // Rows not built yet are assumed as high as the first real one.
        for (int index : rowItems_) {
            if (items_[index].widget) {
                estimatedRowHeight_ = std::max(1, items_[index].widget->heightForWidth(width()));
                break;
            }
        }
        arrange(width(), true);
        updateGeometry();
    }
}

KivoTable::KivoTable(QList<TableGroup> groups, TableEntry headerEntry, ConfigurationBuilder configurationBuilder,
                     std::optional<TableInformation> information, QWidget* parent)
    : QWidget(parent), groups_(std::move(groups)), headerEntry_(std::move(headerEntry)),
      builder_(std::move(configurationBuilder)), information_(std::move(information))
{
    grid_ = new GridContainer(nullptr, GridPadding{true, true, true, true});
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(grid_);
    connect(grid_, &GridContainer::configChanged, this, [this](const GridConfig& c) { rebuild(c); });
    rebuild(grid_->config());
}

void KivoTable::rebuild(const GridConfig& config)
{
    // Only the header row depends on the display size; column widths reach the rows by layout.
    if (builtFor_ && *builtFor_ == config.displaySize && content_) {
        return;
    }
    builtFor_ = config.displaySize;
    if (!content_) {
        content_ = new QWidget;
        auto* column = new QVBoxLayout(content_);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        body_ = new KivoTableBody(groups_, {}, builder_, std::nullopt);
        column->addWidget(body_);
        // A column aligned to the start: height the table is given beyond its content stays
        // below the rows instead of opening a gap under the header.
        column->addStretch(1);
        grid_->setChild(content_);
    }
    auto* column = static_cast<QVBoxLayout*>(content_->layout());
    if (header_) {
        column->removeWidget(header_);
        delete header_;
    }
    header_ = new KivoTableHeader(information_, headerEntry_, builder_, nullptr, {}, std::nullopt,
                                  config.displaySize == DisplaySize::large, nullptr);
    column->insertWidget(0, header_);
}

} // namespace movra::kivo_table
