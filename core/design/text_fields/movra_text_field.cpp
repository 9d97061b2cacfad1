/*
 * Draws and runs a labelled text input around one Qt editor, a line edit or a plain text edit,
 * picked at construction by the line limit. Typing goes through onEdited(), which filters the text
 * and reports it with onChanged; a value from the page goes through setValue() and applyText(),
 * which carry the selection over and report nothing. The editor's focus events reach
 * onFocusChange() by way of the event filter, and leaving the field offers the page a tidied text.
 * buildSuffix() only creates the buttons, so applyLook() has to follow it to connect them and
 * place everything.
 */
#include "core/design/text_fields/movra_text_field.h"

#include "core/design/buttons/movra_button.h"
#include "core/design/form_field/movra_form_field.h"
#include "core/design/surfaces/movra_surfaces.h"
#include "core/design/text/movra_text.h"
#include "core/design/text_fields/movra_underline_input_border.h"
#include "core/design/theme/design_resources.h"
#include "core/design/theme/toolkit_theme.h"

#include <QFocusEvent>
#include <QPointer>
#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace movra {

namespace {

// The least height of the field. A one-line field also centres its resting label in this height.
constexpr int kBoxHeight = 48;
constexpr int kPadH = 12;
constexpr int kPadBottom = 8;
// Leaves room above the editor for the floating label, which is painted from y = 6.
constexpr int kEditorTopFloating = 22;

// Shared by the editor and the resting label, so the label stands in the same type as the text
// that will replace it.
TextStyle editorStyle(const MovraThemeData& t)
{
    return t.typography.bodySmall.withHeight(1.3);
}

// Rounded up to whole pixels, since heights are counted in lines: a line of 18.2 pixels takes 19.
int lineHeightOf(const MovraThemeData& t)
{
    return int(std::ceil(editorStyle(t).lineHeightPixels()));
}

// Character positions with start <= end; equal ends mean a bare caret.
struct Selection
{
    int start = 0;
    int end = 0;
};

// Where the selection goes when the text is replaced by the page's value.
Selection carriedSelection(const QString& oldText, Selection sel, const QString& newText)
{
    const int n = int(newText.size());
    // A wholly selected text stays wholly selected: 0 to 3 in "abc" becomes 0 to 5 in "abcde". An
    // empty old text is left out, or its caret at 0 would count as "all" and select the new value.
    if (sel.start == 0 && sel.end == oldText.size() && !oldText.isEmpty()) {
        return {0, n};
    }
    if (sel.start == sel.end) {
        // A caret at the end stays at the end (2 in "12" becomes 4 in "1234"); elsewhere it keeps
        // its position, cut to the new length.
        const int caret = sel.start == oldText.size() ? n : std::min(sel.start, n);
        return {caret, caret};
    }
    // A partial selection keeps its positions as far as the new text reaches: 2 to 6 in a new text
    // of 4 characters becomes 2 to 4.
    return {std::min(sel.start, n), std::min(sel.end, n)};
}

// The 1-pixel line before the secondary action, in the `border` role of its context.
class VerticalBorderLine : public QWidget
{
public:
    explicit VerticalBorderLine(QWidget* parent) : QWidget(parent) { setFixedSize(1, 40); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor::fromRgba(movraOf(this).color.border));
    }
};

// The one-line editor. While nobody edits it, a value longer than the field ends in an ellipsis
// and the whole value is its tooltip (a chosen time zone in a field of fixed width); editing shows
// and scrolls the text as it is.
class ValueLineEdit : public QLineEdit
{
public:
    explicit ValueLineEdit(QWidget* parent) : QLineEdit(parent)
    {
        // textChanged, unlike textEdited, is also emitted for setText(), so the tooltip follows
        // values set by the page too.
        connect(this, &QLineEdit::textChanged, this, [this] { refreshToolTip(); });
    }

    bool showsEllipsis() const
    {
        // The echo mode matters most here: paintEvent() draws text() itself and the tooltip shows
        // it, so an obscured value would appear in the clear. Other alignments are left to the
        // line edit, because the elided line is drawn from the left edge.
        if (hasFocus() || echoMode() != QLineEdit::Normal || text().isEmpty() ||
            (alignment() & Qt::AlignHorizontal_Mask) != Qt::AlignLeft) {
            return false;
        }
        const int room = textArea().width();
        // Without any room, as before the first layout, nothing counts as elided.
        return room > 0 && fontMetrics().horizontalAdvance(text()) > room;
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        if (!showsEllipsis()) {
            QLineEdit::paintEvent(event);
            return;
        }
        // Where the line edit itself sets its line: vertically centred in its text area.
        QPainter painter(this);
        const QRect area = textArea();
        const QFontMetrics metrics = fontMetrics();
        painter.setClipRect(area);
        painter.setFont(font());
        painter.setPen(palette().color(QPalette::Text));
        // The + 1 rounds an odd remainder down the page: a 17-pixel line in an area of 20 starts 2
        // pixels below its top, not 1.
        const int top = area.y() + (area.height() - metrics.height() + 1) / 2;
        // Drawing at a point sets the baseline there, hence the ascent added to the top.
        painter.drawText(QPoint(area.x(), top + metrics.ascent()),
                         metrics.elidedText(text(), Qt::ElideRight, area.width()));
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QLineEdit::resizeEvent(event);
        refreshToolTip();
    }
    void focusInEvent(QFocusEvent* event) override
    {
        // Whether the ellipsis shows depends on hasFocus(), so gaining or losing the focus changes
        // both the tooltip and the way the text is painted.
        QLineEdit::focusInEvent(event);
        refreshToolTip();
        update();
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        QLineEdit::focusOutEvent(event);
        refreshToolTip();
        update();
    }

private:
    // The area the text is set in: the contents inside the text margins, less the 2 pixels the
    // line edit keeps on either side.
    QRect textArea() const
    {
        // showsEllipsis() measures against this area and paintEvent() draws in it, so the test and
        // the drawing agree. Asking the style takes its frame and padding into account.
        QStyleOptionFrame panel;
        initStyleOption(&panel);
        const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this);
        return contents.marginsRemoved(textMargins()).adjusted(2, 0, -2, 0);
    }
    void refreshToolTip() { m_toolTip.update(this, showsEllipsis(), text()); }

    ElidedToolTip m_toolTip;
};

} // namespace

MovraTextField::MovraTextField(MovraTextFieldConfig config, QWidget* parent)
    : QWidget(parent)
    , m_config(std::move(config))
{
    ensureDesignResources();
    setObjectName(QStringLiteral("MovraTextField"));
    // The field itself never takes the focus, only its editor does; mousePressEvent() passes
    // clicks beside the editor on to it.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::IBeamCursor);
    // The height is fixed because layoutParts() sets it from the content; only the width is left
    // to the parent's layout.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Screen readers announce the field by its label.
    const QString accessibleLabel = m_config.label.value_or(QString());
    // Exactly one of m_line and m_plain is created, for the life of the field. The other methods
    // test one of them to tell the two kinds apart.
    if (isMultiline()) {
        m_plain = new QPlainTextEdit(this);
        m_plain->setFrameShape(QFrame::NoFrame);
        // Tab moves on to the next widget instead of being typed into the text.
        m_plain->setTabChangesFocus(true);
        m_plain->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_plain->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // Without a margin the text starts at the editor's left edge, in line with the label,
        // which is painted at kPadH.
        m_plain->document()->setDocumentMargin(0);
        m_plain->setStyleSheet(QStringLiteral("QPlainTextEdit{background:transparent;border:none;}"));
        m_plain->viewport()->setAutoFillBackground(false);
        m_plain->setAccessibleName(accessibleLabel);
        m_plain->installEventFilter(this);
        connect(m_plain, &QPlainTextEdit::textChanged, this, [this] {
            // This editor signals changes made by code as well as by the user. Every
            // setPlainText() therefore runs under m_applying, or a value from the page would be
            // reported back as an edit.
            if (!m_applying) {
                onEdited();
            }
        });
    } else {
        m_line = new ValueLineEdit(this);
        m_line->setFrame(false);
        m_line->setStyleSheet(QStringLiteral("QLineEdit{background:transparent;border:none;padding:0px;margin:0px;"
                                             "lineedit-password-character:8226;}"));
        m_line->setEchoMode(m_config.obscure ? QLineEdit::Password : QLineEdit::Normal);
        m_line->setAccessibleName(accessibleLabel);
        m_line->installEventFilter(this);
        // textEdited is emitted for the user's changes only, so setText() needs no guard here.
        connect(m_line, &QLineEdit::textEdited, this, [this] { onEdited(); });
    }
    QWidget* ed = editor();
    ed->setObjectName(QStringLiteral("movraTextFieldEditor"));
    Qt::InputMethodHints hints = Qt::ImhNoPredictiveText;
    switch (m_config.keyboardType) {
    case MovraKeyboardType::numberWithDecimal: hints |= Qt::ImhFormattedNumbersOnly; break;
    case MovraKeyboardType::dateTime: hints |= Qt::ImhPreferNumbers; break;
    case MovraKeyboardType::multiline:
    case MovraKeyboardType::text: break;
    }
    if (m_config.obscure) {
        // Asks the input method to hide what is typed, not to store it and not to capitalise it.
        hints |= Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoAutoUppercase;
    }
    ed->setInputMethodHints(hints);

    buildSuffix();
    const QString shown = shownTextFor(m_config.value).value_or(QString());
    m_applying = true;
    if (m_line) {
        m_line->setText(shown);
        showBeginning();
    } else {
        m_plain->setPlainText(shown);
    }
    m_applying = false;
    // The first edit is compared with the text shown at the start, which is itself never reported.
    m_lastText = shown;
    // Has to come after showBeginning(), since moving the caret would drop the selection.
    if (m_config.selectAll && (!shown.isEmpty() || m_config.value)) {
        if (m_line) {
            m_line->selectAll();
        } else {
            m_plain->selectAll();
        }
    }
    applyLook();
}

MovraTextField::~MovraTextField() = default;

QWidget* MovraTextField::editor() const
{
    return m_line ? static_cast<QWidget*>(m_line) : static_cast<QWidget*>(m_plain);
}

QString MovraTextField::text() const
{
    return m_line ? m_line->text() : m_plain->toPlainText();
}

bool MovraTextField::hasLabel() const
{
    return m_config.label && !m_config.label->isEmpty();
}

bool MovraTextField::isRequired() const
{
    return m_config.validator && m_config.validator->hasRequired();
}

// A required "Name" is painted as "Name*"; the accessible name keeps the plain label.
QString MovraTextField::labelOptionalOrRequired() const
{
    const QString label = m_config.label.value_or(QString());
    return isRequired() ? label + QLatin1Char('*') : label;
}

// No limit counts as multi-line: such a field grows with its text.
bool MovraTextField::isMultiline() const
{
    return !m_config.maxLines || *m_config.maxLines > 1;
}

bool MovraTextField::hasSuffixRow() const
{
    return m_config.unit.has_value() || m_config.action.has_value();
}

bool MovraTextField::isValueElided() const
{
    // The cast holds because the constructor makes m_line a ValueLineEdit and nothing replaces it.
    return m_line && static_cast<const ValueLineEdit*>(m_line)->showsEllipsis();
}

// The field's own idea of focus, not Qt's: it stays true while a context menu is open or the
// window is in the background, and setPreviewFocus() can set it.
bool MovraTextField::isEditorFocused() const
{
    return m_focused;
}

std::optional<QRgb> MovraTextField::stateColor() const
{
    return validationStateColor(m_config.validationResult, movraOf(this));
}

// The formatter sees a missing value as an empty text. When it returns nothing, the value is shown
// as it is.
std::optional<QString> MovraTextField::shownTextFor(const std::optional<QString>& value) const
{
    if (m_config.displayFormatter) {
        if (auto formatted = m_config.displayFormatter(value.value_or(QString()))) {
            return formatted;
        }
    }
    return value;
}

void MovraTextField::setValue(const std::optional<QString>& value)
{
    // Compared with the last value the page gave, not with the editor's text: typing does not
    // write m_config.value.
    if (value == m_config.value) {
        return;
    }
    m_config.value = value;
    // During an edit the raw value is shown, so that formatting does not change the text under the
    // user's hands.
    const std::optional<QString> shown = m_focused ? value : shownTextFor(value);
    applyText(shown.value_or(QString()));
    update();
}

void MovraTextField::applyText(const QString& newText)
{
    const QString old = text();
    // The same text is not set again, which would lose the caret and the undo history.
    if (old == newText) {
        m_lastText = newText;
        return;
    }
    m_applying = true;
    if (m_line) {
        // Read before setText(), which moves the caret and drops the selection.
        Selection sel{m_line->cursorPosition(), m_line->cursorPosition()};
        if (m_line->hasSelectedText()) {
            sel = {m_line->selectionStart(), m_line->selectionEnd()};
        }
        const Selection next = carriedSelection(old, sel, newText);
        m_line->setText(newText);
        // onFocusChange() has already cleared m_focused when it hands over the tidied text, so
        // m_tidying is what keeps that text from jumping back to its beginning.
        if (!m_focused && !m_tidying && !m_line->hasFocus()) {
            showBeginning();
        } else if (next.start == next.end) {
            m_line->setCursorPosition(next.start);
        } else {
            // Takes a length, not an end: 2 to 5 is passed as 2 and 3.
            m_line->setSelection(next.start, next.end - next.start);
        }
    } else {
        QTextCursor c = m_plain->textCursor();
        const Selection sel{c.selectionStart(), c.selectionEnd()};
        const Selection next = carriedSelection(old, sel, newText);
        m_plain->setPlainText(newText);
        QTextCursor nc(m_plain->document());
        nc.setPosition(next.start);
        // The first setPosition() moves anchor and caret together; KeepAnchor then moves the caret
        // alone, which makes the selection.
        nc.setPosition(next.end, QTextCursor::KeepAnchor);
        m_plain->setTextCursor(nc);
    }
    m_applying = false;
    m_lastText = newText;
    // The new text may need another number of lines, and so another height.
    layoutParts();
}

void MovraTextField::onEdited()
{
    QString edited = text();
    // A one-line field never keeps a pasted line break: it would be stored and sent as typed.
    QString kept = m_line ? withoutLineBreaks(edited) : edited;
    // The formatters run in order, each on the result of the one before.
    for (const MovraInputFormatter& f : m_config.inputFormatters) {
        if (f) {
            kept = f(kept);
        }
    }
    // Written back only when something was changed, so that plain typing keeps its caret and undo
    // history. m_applying stops the multi-line editor from entering this method again.
    if (kept != edited) {
        m_applying = true;
        if (m_line) {
            // The caret keeps its position, cut to what is left: 5 in a text shortened to 3
            // characters becomes 3.
            const int caret = std::min(m_line->cursorPosition(), int(kept.size()));
            m_line->setText(kept);
            m_line->setCursorPosition(caret);
        } else {
            const int caret = std::min(m_plain->textCursor().position(), int(kept.size()));
            m_plain->setPlainText(kept);
            QTextCursor c(m_plain->document());
            c.setPosition(caret);
            m_plain->setTextCursor(c);
        }
        m_applying = false;
    }
    // Only a field without a line limit changes its height while typing.
    if (m_plain && !m_config.maxLines) {
        layoutParts();
    }
    // An edit that was filtered away is not reported: "12a" reduced to "12" equals the last text.
    if (kept == m_lastText) {
        return;
    }
    m_lastText = kept;
    // The page may rebuild the field from inside its callback (or have it removed later).
    QPointer<MovraTextField> self(this);
    if (m_config.onChanged) {
        // A copy is called, since the callback may replace m_config.onChanged or delete the field
        // while it runs.
        const auto onChanged = m_config.onChanged;
        onChanged(kept);
    }
    if (self) {
        update();
    }
}

void MovraTextField::onFocusChange(bool focused)
{
    // Coming back from a context menu or another window brings a FocusIn although the edit never
    // ended; nothing is to be done then.
    if (m_focused == focused) {
        return;
    }
    m_focused = focused;
    applyLook();
    if (focused) {
        return;
    }
    const QString current = text();
    QString tidy = current;
    if (m_config.displayFormatter) {
        if (auto formatted = m_config.displayFormatter(current)) {
            tidy = *formatted;
        }
    }
    tidy = tidy.trimmed();
    // The tidied text is only reported, for example "12" for " 12 ". The editor shows it once the
    // page hands it back through setValue().
    if (tidy != current && m_config.onChanged) {
        const auto onChanged = m_config.onChanged;
        // The tidy form of what the user just typed keeps the view where the edit left it.
        QPointer<MovraTextField> self(this);
        m_tidying = true;
        onChanged(tidy);
        if (self) {
            m_tidying = false;
        }
    }
}

void MovraTextField::showBeginning()
{
    // Nobody is editing: a value longer than the field shows its beginning (a chosen time zone is
    // read from its offset on), not the end where setting a text leaves the caret.
    m_line->setCursorPosition(0);
    // Notes that code, not the user, put the caret at the start, so the next FocusIn may move it
    // to the end.
    m_caretHomed = true;
}

bool MovraTextField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == editor()) {
        if (event->type() == QEvent::FocusIn) {
            // Editing starts with the caret after the text, as before; a click places it itself
            // and Tab selects the whole text.
            if (m_line && m_caretHomed && !m_line->hasSelectedText()) {
                m_line->end(false);
            }
            m_caretHomed = false;
            onFocusChange(true);
        } else if (event->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            // A context menu or the window going to the background does not end the edit.
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
                onFocusChange(false);
            }
        }
    }
    // Events are only watched, never consumed; the editor handles each one after this.
    return false;
}

void MovraTextField::buildSuffix()
{
    if (m_suffix) {
        // The old buttons may be the very ones whose click or focus led here (a combo box swaps its
        // actions when it takes the focus): they leave the tree now and are deleted once that click
        // has returned, never under it. The focus goes to the editor first.
        if (m_suffix->isAncestorOf(QApplication::focusWidget())) {
            editor()->setFocus(Qt::OtherFocusReason);
        }
        m_suffix->hide();
        m_suffix->setParent(nullptr);
        m_suffix->deleteLater();
    }
    // The old buttons go with the old suffix, so no pointer to them may stay behind, even when no
    // new suffix is built.
    m_suffix = nullptr;
    m_actionButton = nullptr;
    m_divider = nullptr;
    m_secondaryButton = nullptr;
    if (!hasSuffixRow() && !m_config.secondaryAction) {
        return;
    }
    m_suffix = new QWidget(this);
    m_suffix->setObjectName(QStringLiteral("movraTextFieldSuffix"));
    auto* row = new QHBoxLayout(m_suffix);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    if (m_config.unit) {
        auto* unit = new MovraText(MovraTextDef::make(movraUnitName(*m_config.unit), TextLevel::bodySmall,
                                                      MovraTextOptions().withColor(TextColor::placeholder)),
                                   m_suffix);
        unit->setObjectName(QStringLiteral("movraTextFieldUnit"));
        row->addWidget(unit, 0, Qt::AlignVCenter);
        row->addSpacing(8);
    }
    if (m_config.action) {
        MovraButtonOptions o;
        o.iconData = m_config.action->iconData();
        o.tooltip = m_config.action->tooltip().value_or(QString());
        m_actionButton = MovraButton::link(o, m_suffix);
        m_actionButton->setObjectName(QStringLiteral("movraTextFieldAction"));
        row->addWidget(m_actionButton, 0, Qt::AlignVCenter);
    }
    if (m_config.secondaryAction) {
        m_divider = new VerticalBorderLine(m_suffix);
        row->addWidget(m_divider, 0, Qt::AlignVCenter);
        auto* holder = new QWidget(m_suffix);
        holder->setFixedWidth(48);
        auto* hl = new QHBoxLayout(holder);
        hl->setContentsMargins(0, 0, 0, 0);
        MovraButtonOptions o;
        o.iconData = m_config.secondaryAction->iconData();
        o.tooltip = m_config.secondaryAction->tooltip().value_or(QString());
        m_secondaryButton = MovraButton::link(o, holder);
        m_secondaryButton->setObjectName(QStringLiteral("movraTextFieldSecondaryAction"));
        hl->addWidget(m_secondaryButton, 0, Qt::AlignCenter);
        row->addWidget(holder, 0, Qt::AlignVCenter);
    }
    // A child added to a parent that is already visible stays hidden until it is shown.
    m_suffix->show();
}

void MovraTextField::applyLook()
{
    const MovraThemeData& t = movraOf(this);
    const TextStyle style = editorStyle(t);
    QWidget* ed = editor();
    QFont font = style.font();
    ed->setFont(font);
    QPalette pal = ed->palette();
    const QColor textColor = QColor::fromRgba(m_config.enabled ? t.color.textPrimary : t.color.textPlaceholder);
    // Set without a colour group, so the colour holds for the disabled state as well.
    pal.setColor(QPalette::Text, textColor);
    pal.setColor(QPalette::PlaceholderText, QColor::fromRgba(t.color.textPlaceholder));
    pal.setColor(QPalette::Highlight, QColor::fromRgba(t.color.primary));
    pal.setColor(QPalette::HighlightedText, QColor::fromRgba(t.color.white));
    ed->setPalette(pal);
    ed->setEnabled(m_config.enabled);
    // The hint shows where the label does not: in a field without label, or once the label floats.
    const QString hint = (!hasLabel() || labelFloats()) ? m_config.hint.value_or(QString()) : QString();
    if (m_line) {
        m_line->setPlaceholderText(hint);
    } else {
        m_plain->setPlaceholderText(hint);
    }
    auto bind = [this](MovraButton* b, const std::optional<MovraButtonAction>& a, bool isStop) {
        if (!b || !a) {
            return;
        }
        std::function<void()> press;
        if (m_config.enabled && a->onPressed()) {
            // Pressed by keyboard, the focus goes back into the field when the button goes away
            // or has nothing left to do (a clear button over an empty field).
            press = [this, b = QPointer<MovraButton>(b), action = a->onPressed().function()] {
                // Read before the action runs, which may hide, disable or delete the button.
                const bool hadFocus = b && b->hasFocus();
                action();
                if (hadFocus && (!b || !b->isVisible() || !b->isEnabled() || !b->hasFocus()) && editor()->isVisible()) {
                    editor()->setFocus(Qt::TabFocusReason);
                }
            };
        }
        b->setOnPressed(press);
        // A Tab stop after the editor; a click on it leaves the focus where it is.
        b->setFocusPolicy(press && isStop ? Qt::TabFocus : Qt::NoFocus);
    };
    bind(m_actionButton, m_config.action ? std::optional<MovraButtonAction>(*m_config.action) : std::nullopt, true);
    bind(m_secondaryButton, m_config.secondaryAction, m_config.secondaryActionIsStop);
    layoutParts();
    updateGeometry();
    update();
}

// The resting label stands where the text goes, so it has to move up as soon as there is text or a
// caret.
bool MovraTextField::labelFloats() const
{
    return m_focused || !text().isEmpty();
}

int MovraTextField::visibleLines() const
{
    if (!m_plain) {
        return 1;
    }
    // With a limit the field always has that many lines, even when empty.
    if (m_config.maxLines) {
        return *m_config.maxLines;
    }
    // The document of a QPlainTextEdit gives its height in lines, wrapped ones included, not in
    // pixels.
    const int lines = std::max(1, int(std::lround(m_plain->document()->size().height())));
    return std::max(lines, m_config.minLines.value_or(1));
}

int MovraTextField::editorHeight() const
{
    const int lh = lineHeightOf(movraOf(this));
    return m_plain ? visibleLines() * lh + 4 : lh + 2;
}

int MovraTextField::suffixWidth() const
{
    return m_suffix ? m_suffix->sizeHint().width() : 0;
}

QSize MovraTextField::sizeHint() const
{
    // With lines of 16 pixels, three lines need 22 + (3 * 16 + 4) + 8 = 82; one line needs 22 + 18
    // + 8 = 48.
    const int h = std::max(kBoxHeight, kEditorTopFloating + editorHeight() + kPadBottom);
    return {200 + suffixWidth(), h};
}

QSize MovraTextField::minimumSizeHint() const
{
    return {2 * kPadH + 40 + suffixWidth(), sizeHint().height()};
}

void MovraTextField::layoutParts()
{
    const int sw = suffixWidth();
    // In a field 300 wide, a suffix of 60 ends the editor at 236, which leaves it 224 pixels;
    // without a suffix it ends at 288 and has 276.
    const int right = sw > 0 ? width() - sw - 4 : width() - kPadH;
    const int eh = editorHeight();
    int top = kEditorTopFloating;
    if (!hasLabel() && !m_plain) {
        top = (std::max(height(), kBoxHeight) - eh) / 2;
    }
    editor()->setGeometry(kPadH, top, std::max(10, right - kPadH), eh);
    if (m_suffix) {
        const QSize s = m_suffix->sizeHint();
        m_suffix->setGeometry(width() - s.width() - 4, (height() - s.height()) / 2, s.width(), s.height());
    }
    // setFixedHeight() leads to a resize, which calls this method again; the comparison ends that
    // loop once the height is right.
    if (height() != sizeHint().height()) {
        setFixedHeight(sizeHint().height());
    }
}

void MovraTextField::resizeEvent(QResizeEvent*)
{
    layoutParts();
}

bool MovraTextField::event(QEvent* event)
{
    if (event->type() == themeChangeEventType()) {
        applyLook();
    }
    return QWidget::event(event);
}

void MovraTextField::mousePressEvent(QMouseEvent* event)
{
    // Reached by clicks on the label or the padding, as the editor takes those on itself. The
    // caret then goes where the event filter puts it.
    if (m_config.enabled) {
        editor()->setFocus(Qt::MouseFocusReason);
    }
    QWidget::mousePressEvent(event);
}

void MovraTextField::paintEvent(QPaintEvent*)
{
    const MovraThemeData& t = movraOf(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    QPainterPath path;
    path.addRoundedRect(r, 4, 4);
    p.fillPath(path, QColor::fromRgba(m_config.enabled ? t.color.surface : t.color.disabled));
    MovraUnderlineInputBorder border;
    border.side = m_focused ? InputBorderSide{2, t.color.focus} : InputBorderSide{1, t.color.border};
    const bool hasMessage = m_config.validationResult && m_config.validationResult->message &&
                            !m_config.validationResult->message->isEmpty();
    // A result without a message leaves the underline in its ordinary colour.
    if (hasMessage) {
        border.stateColor = stateColor();
        border.bandWidth = 2;
    }
    border.paint(p, r);
    if (!hasLabel()) {
        return;
    }
    const QString label = labelOptionalOrRequired();
    if (labelFloats()) {
        const TextStyle s = t.typography.labelMedium;
        p.setFont(s.font());
        p.setPen(QColor::fromRgba(m_config.enabled ? t.color.textSecondary : t.color.textPlaceholder));
        // Cut to the editor's width, so a long label does not run under the suffix.
        p.drawText(QRectF(kPadH, 6, editor()->geometry().right() - kPadH, s.lineHeightPixels() + 2),
                   Qt::AlignLeft | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(label, Qt::ElideRight, editor()->width()));
    } else {
        const TextStyle s = editorStyle(t);
        p.setFont(s.font());
        p.setPen(QColor::fromRgba(m_config.enabled ? t.color.textSecondary : t.color.textPlaceholder));
        const int lh = lineHeightOf(t);
        // A one-line label is centred in the box, at 16 for a line of 16 pixels; a taller
        // multi-line field keeps its label near the top.
        const double y = m_plain ? 16.0 : (kBoxHeight - lh) / 2.0;
        p.drawText(QRectF(kPadH, y, editor()->width(), lh), Qt::AlignLeft | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(label, Qt::ElideRight, editor()->width()));
    }
}

void MovraTextField::setValidationResult(const std::optional<FormValidationResult>& result)
{
    if (result == m_config.validationResult) {
        return;
    }
    m_config.validationResult = result;
    update();
}

void MovraTextField::setFieldEnabled(bool enabled)
{
    m_config.enabled = enabled;
    // The buttons depend on the enabled state too, and applyLook() connects or disconnects them.
    applyLook();
}

void MovraTextField::setAction(std::optional<MovraTextFieldAction> action)
{
    // Two actions are compared by their MovraButtonAction part alone; an equal one keeps the
    // present buttons.
    const bool same = action.has_value() == m_config.action.has_value() &&
                      (!action || static_cast<const MovraButtonAction&>(*action) ==
                                      static_cast<const MovraButtonAction&>(*m_config.action));
    if (same) {
        return;
    }
    // Remembered first, because removing the old suffix can move the focus.
    const bool hadFocus = m_focused;
    m_config.action = std::move(action);
    buildSuffix();
    applyLook();
    if (hadFocus) {
        editor()->setFocus(Qt::OtherFocusReason);
    }
}

void MovraTextField::setLabel(std::optional<QString> label)
{
    m_config.label = std::move(label);
    // Screen readers announce the field by the label it shows.
    editor()->setAccessibleName(m_config.label.value_or(QString()));
    // Having a label or not decides where the hint shows and where the editor sits.
    applyLook();
}

void MovraTextField::setValidator(std::optional<MovraFormValidator> validator)
{
    m_config.validator = std::move(validator);
    // A repaint is enough: the validator only affects the star behind the label here.
    update();
}

// Shows the focused look without moving Qt's focus. It bypasses onFocusChange(), so turning it off
// reports no tidied text.
void MovraTextField::setPreviewFocus(bool focused)
{
    m_focused = focused;
    applyLook();
}

void MovraTextField::setOnChanged(std::function<void(const QString&)> onChanged)
{
    m_config.onChanged = std::move(onChanged);
}

} // namespace movra
