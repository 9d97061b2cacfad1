/*
 * Builds the parts of a lab-result table that stand around its value rows: formatted text blocks,
 * parameter labels, the headline, and the header above the rows. KivoTableHeader stacks an
 * optional headline, an optional KivoTableRow and a divider, and hands the scroll controller, tap
 * action and selected column on to that row, which does the column layout. The text block turns an
 * embedded text table into a nested KivoTable. ParameterLabel keeps its measurements between
 * layout passes and drops them when the theme or font changes.
 */
#include "core/design/lab_result_table/kivo_table.h"

#include "core/design/buttons/movra_button.h"
#include "core/design/surfaces/movra_surfaces.h"
#include "core/design/text/movra_text.h"
#include "core/design/theme/toolkit_theme.h"
#include "core/design/value_elements/value_elements.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace movra::kivo_table {

KivoTableTextContent::KivoTableTextContent(const QList<TableTextElement>& texts, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const TableTextElement& t = texts[i];
        switch (t.kind) {
        case TableTextElement::Kind::paragraph: {
            // A paragraph already leaves 8 pixels below itself, so the gap above is added only
            // after a line or a table. Without this check two paragraphs in a row would stand 16
            // pixels apart instead of 8.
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
                // A row without cells has no field that could become the fixed cell, so it adds no
                // entry.
                if (e.fields.isEmpty()) {
                    continue;
                }
                group.entries << e;
            }
            // The number of header cells sets the span for the body rows too: three header cells
            // give 12 / 3 = 4 columns per cell. With medium and large left out, the same span
            // holds at each display size, and the default spans of the field types used above play
            // no part.
            const int span = textTableSpan(static_cast<int>(t.headerCells.size()));
            ConfigurationBuilder builder = [span](int, std::optional<bool>) {
                return std::optional<TableFieldConfiguration>(
                    TableFieldConfiguration{span, std::nullopt, std::nullopt});
            };
            column->addWidget(new KivoTable({group}, header, builder, std::nullopt));
            break;
        }
        }
    }
}

// "Hb" becomes " Hb " followed by a zero-width space. An absent and an empty abbreviation both
// give none, so the label gets no tag made of blanks alone.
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

// Measured once and then kept. event() is the one place here that clears the kept sizes, so
// anything new that affects the size has to reset them as well.
QSize ParameterLabel::sizeHint() const
{
    if (!m_sizeHint) {
        m_sizeHint = MovraTextWithTrailing::sizeHint();
    }
    return *m_sizeHint;
}

QSize ParameterLabel::minimumSizeHint() const
{
    if (!m_minimumSizeHint) {
        m_minimumSizeHint = MovraTextWithTrailing::minimumSizeHint();
    }
    return *m_minimumSizeHint;
}

// Keeps the height for the last width only: asking for 200, 200 and 300 measures twice, while
// switching between two widths measures on each call.
int ParameterLabel::heightForWidth(int width) const
{
    if (!m_height || m_height->first != width) {
        m_height = std::pair{width, MovraTextWithTrailing::heightForWidth(width)};
    }
    return m_height->second;
}

bool ParameterLabel::event(QEvent* e)
{
    // The kept sizes go before the base class handles the event, so a size asked for during that
    // handling is measured afresh.
    if (e->type() == themeChangeEventType() || e->type() == QEvent::FontChange) {
        m_height.reset();
        m_sizeHint.reset();
        m_minimumSizeHint.reset();
    }
    return MovraTextWithTrailing::event(e);
}

QString withWholePieces(const QString& supplement)
{
    // The line breaks only after a separator: a piece such as "Numéro de commande : 0A-32805"
    // stays on one line (a piece wider than the whole line still breaks where it must), and no
    // line begins with the separator.
    static const QString separator = QStringLiteral(" | ");
    static const QChar keep(0x00A0);
    static const QString joinedHyphen = QStringLiteral("-\u2060"); // a word joiner after it
    // Splitting first keeps the separators out of the replacements. In "Box 1 | A-7" the blank
    // inside "Box 1" and the one before the bar become no-break blanks, and the one after the bar
    // is the only ordinary blank left.
    QStringList pieces = supplement.split(separator);
    for (QString& piece : pieces) {
        piece.replace(QLatin1Char(' '), keep);
        piece.replace(QLatin1Char('-'), joinedHyphen);
    }
    return pieces.join(QString(keep) + QStringLiteral("| "));
}

MovraLabHeadline::MovraLabHeadline(const TableInformation& information, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* top = new QHBoxLayout;
    top->setSpacing(0);
    // The title takes all the stretch, which pushes the action buttons to the far end of the line.
    top->addWidget(new MovraText(MovraTextDef::headlineMedium(information.title)), 1);
    for (const TableAction& a : information.actions) {
        top->addWidget(
            MovraButton::link(MovraButtonOptions().withIcon(a.icon).withTooltip(a.tooltip).withOnPressed(a.onPressed)));
    }
    column->addLayout(top);
    // The supplement runs on after the subtitle in the same line ("Chemistry | Box 1 | 12.03."); on
    // a line of its own its leading separator would stand there alone.
    QString supplement = information.supplement;
    // With no subtitle, " | Box 1 | 12.03." becomes "Box 1 | 12.03."; bars further in stay.
    if (information.subtitle.isEmpty()) {
        static const QRegularExpression leadingSeparator(QStringLiteral("^\\s*\\|\\s*"));
        supplement.remove(leadingSeparator);
    }
    supplement = withWholePieces(supplement);
    // A supplement of just " | " comes out of withWholePieces as a no-break blank, the bar and a
    // blank. trimmed() removes both kinds of blank, so the comparison with a bare bar still holds
    // and the subtitle is shown alone.
    if (supplement.trimmed().isEmpty() || supplement.trimmed() == QLatin1String("|")) {
        column->addWidget(new MovraText(MovraTextDef::bodyMedium(information.subtitle)));
    } else {
        auto* line = new MovraTextWithTrailing(
            MovraTextDef::bodyMedium(information.subtitle),
            MovraTextDef::bodySmall(supplement, MovraTextOptions().withColor(TextColor::secondary)), std::nullopt,
            std::nullopt);
        line->setObjectName(QStringLiteral("labHeadlineSubtitle"));
        column->addWidget(line);
    }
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
    // m_row is assigned only in this branch, so code that uses it has to allow for a header
    // without a row.
    if (showRow) {
        m_row =
            new KivoTableRow(headerEntry, controller, std::move(configurationBuilder), std::move(onTap), selectedIndex);
        column->addWidget(m_row);
    }
    column->addSpacing(6);
    column->addWidget(new MovraDivider);
    column->addSpacing(6);
}

// Makes a header that neither scrolls nor reacts to taps. The null controller also changes the
// row's layout: KivoTableRow::stripCellWidths then takes the room for widened columns from the
// others instead of letting the strip grow.
KivoTableHeader* KivoTableHeader::fixed(ConfigurationBuilder configurationBuilder, const TableEntry& headerEntry,
                                        const std::optional<TableInformation>& information, QWidget* parent)
{
    return new KivoTableHeader(information, headerEntry, std::move(configurationBuilder), nullptr, {}, std::nullopt,
                               true, parent);
}

} // namespace movra::kivo_table
