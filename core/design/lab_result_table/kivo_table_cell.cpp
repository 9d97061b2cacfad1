#include "core/design/lab_result_table/kivo_table.h"

#include "core/design/images/picture_decoding.h"

#include "core/design/progress/movra_gauge.h"
#include "core/design/text/movra_text.h"
#include "core/design/theme/toolkit_theme.h"
#include "core/design/tiles/movra_tile_builder.h"
#include "core/design/value_elements/value_elements.h"

#include <QFontMetricsF>
#include <QFutureWatcher>
#include <QFontMetrics>
#include <QHash>
#include <QRegularExpression>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>

namespace movra::kivo_table {

namespace {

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

// The room between a value's unit and its flag ("µmol/l  H"), and between the number and the
// unit as the value's text lays them out.
constexpr int kFlagGap = 6;
constexpr int kUnitGap = 4;

QWidget* valueLine(const Value& value, std::optional<ValueState> state, bool isBold)
{
    auto* row = new QWidget;
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(
        new MovraValue(value.valueAsString().value_or(QString()), value.unit, state.value_or(ValueState::ok), isBold),
        1, Qt::AlignTop);
    if (value.flag) {
        l->addSpacing(kFlagGap);
        l->addWidget(new MovraText(MovraTextDef::bodyLarge(*value.flag)), 0, Qt::AlignTop);
    }
    return row;
}

// What a numeric value line needs to stay on one line: the number, its unit and its flag, as
// valueLine lays them out. A value given as text may wrap like any text. The fonts are those of
// every value line, made once per table; a table repeats its numbers, units and flags from line
// to line, so each text is shaped once.
class ValueLineWidths
{
public:
    explicit ValueLineWidths(const MovraThemeData& theme) : m_theme(theme) {}

    int operator()(const Value& value)
    {
        if (!value.number) {
            return 0;
        }
        const LineKey key{*value.number, value.unit.value_or(QString()), value.flag.value_or(QString()),
                          value.flag.has_value()};
        auto known = m_lines.constFind(key);
        if (known == m_lines.cend()) {
            known = m_lines.insert(key, measure(value));
        }
        return *known;
    }

private:
    struct LineKey
    {
        double number = 0;
        QString unit;
        QString flag;
        bool hasFlag = false;
        bool operator==(const LineKey&) const = default;
        friend size_t qHash(const LineKey& key, size_t seed = 0)
        {
            return qHashMulti(seed, key.number, key.unit, key.flag, key.hasFlag);
        }
    };

    int measure(const Value& value)
    {
        const MovraValue::Defs defs = MovraValue::defs(value.valueAsString(), value.unit, ValueState::ok, true);
        qreal width = advance(m_number, defs.text);
        if (defs.unit) {
            width += kUnitGap + advance(m_unit, *defs.unit);
        }
        if (value.flag) {
            width += kFlagGap + advance(m_flag, MovraTextDef::bodyLarge(*value.flag));
        }
        return int(std::ceil(width)) + 2;
    }

    struct Shaped
    {
        std::optional<QFontMetricsF> metrics;
        QHash<QString, qreal> widths;
    };

    qreal advance(Shaped& shaped, const MovraTextDef& def)
    {
        if (!shaped.metrics) {
            shaped.metrics.emplace(def.coloredStyle(m_theme).font());
        }
        auto width = shaped.widths.constFind(def.text);
        if (width == shaped.widths.cend()) {
            width = shaped.widths.insert(def.text, shaped.metrics->horizontalAdvance(def.text));
        }
        return *width;
    }

    const MovraThemeData& m_theme;
    QHash<LineKey, int> m_lines;
    Shaped m_number;
    Shaped m_unit;
    Shaped m_flag;
};

QWidget* rangeGauge(const TableField& field, GaugeType type)
{
    const Value& v = field.fieldValue();
    const Range& r = field.fieldRange();
    if (!v.number || !r.min || !r.max) {
        return emptyBox();
    }
    return new MovraGauge(type, *v.number, *r.min, *r.max);
}

constexpr PictureLimits kResultPictureLimits{4 * 1024 * 1024, 4096, 4096 * 1024};

// Shown as no picture (nothing) until the picture is decoded on a worker thread; then at its own
// size. A picture that cannot be decoded, or arrives after its cell is gone, changes nothing.
QWidget* imageCell(const std::optional<QByteArray>& bytes)
{
    if (!bytes || bytes->isEmpty()) {
        return emptyBox();
    }
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    holder->setFixedSize(0, 0);
    auto* watcher = new QFutureWatcher<QImage>(holder);
    QObject::connect(watcher, &QFutureWatcherBase::finished, holder, [holder, layout, watcher] {
        const QImage image = watcher->result();
        watcher->deleteLater();
        if (image.isNull()) {
            return;
        }
        auto* label = new QLabel;
        label->setPixmap(QPixmap::fromImage(image));
        label->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        // At its own size, whatever the cell's width.
        label->setMinimumSize(0, image.height());
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        holder->setMinimumSize(0, 0);
        holder->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        holder->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        layout->addWidget(padded(label, 8, 0));
        holder->updateGeometry();
    });
    // A result picture is shown at its own size in a row: one larger than this is not one we
    // can show, and is never decoded.
    watcher->setFuture(
        QtConcurrent::run([bytes = *bytes] { return decodeBoundedPicture(bytes, kResultPictureLimits); }));
    return holder;
}

} // namespace

QWidget* buildTableCell(const TableField& field, std::function<void()> onTap, bool isSelected, QWidget* parent)
{
    QWidget* cell = nullptr;
    switch (field.type()) {
    case TableFieldType::empty: cell = emptyBox(); break;
    case TableFieldType::description:
        cell = field.texts().isEmpty() ? emptyBox() : padded(new KivoTableTextContent(field.texts()), 8, 8);
        break;
    case TableFieldType::image: cell = imageCell(field.imageBytes()); break;
    case TableFieldType::value: cell = valueLine(field.fieldValue(), field.valueState(), true); break;
    case TableFieldType::range:
        cell = new MovraText(MovraTextDef::bodyLarge(unbreakableRangeText(field.fieldRange()),
                                                     MovraTextOptions().withAlign(Qt::AlignHCenter)));
        break;
    case TableFieldType::parameter:
        cell = new ParameterLabel(field.text().value_or(QString()), field.abbreviation());
        break;
    case TableFieldType::rangeGauge: cell = rangeGauge(field, GaugeType::normal); break;
    case TableFieldType::header: {
        // A little air inside the tile's outline, so the header text does not touch it.
        auto* label =
            padded(new MovraText(MovraTextDef::make(field.text().value_or(QString()), TextLevel::labelMedium)), 4, 4);
        label->layout()->setContentsMargins(6, 4, 6, 4);
        auto* tile = new MovraTileBuilder(label, onTap);
        if (!onTap) {
            // A heading or a cell of text that nothing can be done with: no outline, which would
            // make it look like a field to type in.
            tile->setFocusPolicy(Qt::NoFocus);
            tile->setPaintsBorder(false);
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
    case TableFieldType::widget: cell = field.builder() ? field.builder()(nullptr, nullptr) : nullptr; break;
    }
    if (!cell) {
        cell = emptyBox();
    }
    if (parent) {
        cell->setParent(parent);
    }
    return cell;
}

QList<TableGroup> withinPictureBudget(QList<TableGroup> groups, const TablePictureBudget& budget)
{
    // Most results hold no picture: those are handed on as they are, without a copy of every line.
    const auto hasPicture = [](const TableGroup& group) {
        return std::any_of(group.entries.cbegin(), group.entries.cend(), [](const TableEntry& entry) {
            return std::any_of(entry.fields.cbegin(), entry.fields.cend(),
                               [](const TableField& field) { return field.type() == TableFieldType::image; });
        });
    };
    if (std::none_of(std::as_const(groups).cbegin(), std::as_const(groups).cend(), hasPicture)) {
        return groups;
    }
    int pictures = 0;
    qint64 pixels = 0;
    bool exhausted = false;
    for (TableGroup& group : groups) {
        for (TableEntry& entry : group.entries) {
            for (TableField& field : entry.fields) {
                if (field.type() != TableFieldType::image || !field.imageBytes() || field.imageBytes()->isEmpty()) {
                    continue;
                }
                // Counted as declared; a picture whose size cannot be read would not be shown either.
                const std::optional<QSize> size = readImageHeaderSize(*field.imageBytes());
                const qint64 area = size ? qint64(size->width()) * size->height() : 0;
                exhausted = exhausted || !size || pictures + 1 > budget.maxPictures || pixels + area > budget.maxPixels;
                if (exhausted) {
                    // Past the budget every further picture is shown as none.
                    field = TableField::image(std::nullopt);
                    continue;
                }
                ++pictures;
                pixels += area;
            }
        }
    }
    return groups;
}

QString unbreakableRangeText(const Range& range)
{
    QString text = range.display();
    if (!range.text) {
        // Two numbers and a dash read as one value: no line may break inside it.
        text.replace(QLatin1Char(' '), QChar(0x00A0));
    }
    return text;
}

QList<int> columnMinimumWidths(const TableEntry& header, const QList<TableGroup>& groups, const QWidget* context)
{
    const MovraThemeData& theme = movraOf(context);
    const QFontMetrics headerFont(MovraTextDef::make(QString(), TextLevel::labelMedium).coloredStyle(theme).font());
    const QFontMetrics rangeFont(MovraTextDef::bodyLarge(QString()).coloredStyle(theme).font());
    // The header tile's air (6 on each side) and its outline.
    constexpr int kHeaderChrome = 2 * 6 + 2 * 4;
    QList<int> widths;
    const auto need = [&widths](int column, int width) {
        while (widths.size() <= column) {
            widths << 0;
        }
        widths[column] = std::max(widths[column], width);
    };
    const QList<TableField> headerFields = header.rowFields();
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    for (int i = 1; i < headerFields.size(); ++i) {
        int longest = 0;
        for (const QString& word : headerFields[i].text().value_or(QString()).split(blanks, Qt::SkipEmptyParts)) {
            longest = std::max(longest, headerFont.horizontalAdvance(word));
        }
        need(i - 1, longest > 0 ? longest + kHeaderChrome : 0);
    }
    // A table repeats its reference ranges from line to line: each pair of bounds is written and
    // shaped once.
    QHash<std::pair<quint64, quint64>, int> rangeWidths;
    ValueLineWidths valueLineWidth(theme);
    for (const TableGroup& group : groups) {
        for (const TableEntry& entry : group.entries) {
            // The row's cells in order (as rowFields() lists them), without copying them.
            int column = -1;
            for (const TableField& field : entry.fields) {
                if (isColumnField(field.type()) || ++column == 0) {
                    continue;
                }
                const Range& range = field.fieldRange();
                if (field.type() == TableFieldType::range && range.isNotEmpty() && !range.text) {
                    const std::pair<quint64, quint64> bounds{std::bit_cast<quint64>(*range.min),
                                                             std::bit_cast<quint64>(*range.max)};
                    auto width = rangeWidths.constFind(bounds);
                    if (width == rangeWidths.cend()) {
                        width = rangeWidths.insert(bounds, rangeFont.horizontalAdvance(unbreakableRangeText(range)));
                    }
                    need(column - 1, *width + 2);
                } else if (field.type() == TableFieldType::value) {
                    need(column - 1, valueLineWidth(field.fieldValue()));
                }
            }
        }
    }
    return widths;
}

} // namespace movra::kivo_table
