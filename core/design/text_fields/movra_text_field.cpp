#include "core/design/text_fields/movra_text_field.h"

#include "core/design/buttons/movra_button.h"
#include "core/design/form_field/movra_form_field.h"
#include "core/design/surfaces/movra_surfaces.h"
#include "core/design/text/movra_text.h"
#include "core/design/text_fields/movra_underline_input_border.h"
#include "core/design/theme/design_resources.h"
#include "core/design/theme/toolkit_theme.h"

#include <QFocusEvent>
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

constexpr int kBoxHeight = 48;
constexpr int kPadH = 12;
constexpr int kPadBottom = 8;
constexpr int kEditorTopFloating = 22;

TextStyle editorStyle(const MovraThemeData& t)
{
    return t.typography.bodySmall.withHeight(1.3);
}

int lineHeightOf(const MovraThemeData& t)
{
    return int(std::ceil(editorStyle(t).lineHeightPixels()));
}

struct Selection
{
    int start = 0;
    int end = 0;
};

// Where the selection goes when the text is replaced by the page's value.
Selection carriedSelection(const QString& oldText, Selection sel, const QString& newText)
{
    const int n = int(newText.size());
    if (sel.start == 0 && sel.end == oldText.size() && !oldText.isEmpty()) {
        return {0, n};
    }
    if (sel.start == sel.end) {
        const int caret = sel.start == oldText.size() ? n : std::min(sel.start, n);
        return {caret, caret};
    }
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
        connect(this, &QLineEdit::textChanged, this, [this] { refreshToolTip(); });
    }

    bool showsEllipsis() const
    {
        if (hasFocus() || echoMode() != QLineEdit::Normal || text().isEmpty()
            || (alignment() & Qt::AlignHorizontal_Mask) != Qt::AlignLeft) {
            return false;
        }
        const int room = textArea().width();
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
        const int top = area.y() + (area.height() - metrics.height() + 1) / 2;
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
        QStyleOptionFrame panel;
        initStyleOption(&panel);
        const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this);
        return contents.marginsRemoved(textMargins()).adjusted(2, 0, -2, 0);
    }
    void refreshToolTip() { toolTip_.update(this, showsEllipsis(), text()); }

    ElidedToolTip toolTip_;
};

} // namespace

MovraTextField::MovraTextField(MovraTextFieldConfig config, QWidget* parent)
    : QWidget(parent), config_(std::move(config))
{
    ensureDesignResources();
    setObjectName(QStringLiteral("MovraTextField"));
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::IBeamCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Screen readers announce the field by its label.
    const QString accessibleLabel = config_.label.value_or(QString());
    if (isMultiline()) {
        plain_ = new QPlainTextEdit(this);
        plain_->setFrameShape(QFrame::NoFrame);
        plain_->setTabChangesFocus(true);
        plain_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        plain_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        plain_->document()->setDocumentMargin(0);
        plain_->setStyleSheet(QStringLiteral("QPlainTextEdit{background:transparent;border:none;}"));
        plain_->viewport()->setAutoFillBackground(false);
        plain_->setAccessibleName(accessibleLabel);
        plain_->installEventFilter(this);
        connect(plain_, &QPlainTextEdit::textChanged, this, [this] {
            if (!applying_) {
                onEdited();
            }
        });
    } else {
        line_ = new ValueLineEdit(this);
        line_->setFrame(false);
        line_->setStyleSheet(
            QStringLiteral("QLineEdit{background:transparent;border:none;padding:0px;margin:0px;"
                           "lineedit-password-character:8226;}"));
        line_->setEchoMode(config_.obscure ? QLineEdit::Password : QLineEdit::Normal);
        line_->setAccessibleName(accessibleLabel);
        line_->installEventFilter(this);
        connect(line_, &QLineEdit::textEdited, this, [this] { onEdited(); });
    }
    QWidget* ed = editor();
    ed->setObjectName(QStringLiteral("movraTextFieldEditor"));
    Qt::InputMethodHints hints = Qt::ImhNoPredictiveText;
    switch (config_.keyboardType) {
    case MovraKeyboardType::numberWithDecimal:
        hints |= Qt::ImhFormattedNumbersOnly;
        break;
    case MovraKeyboardType::dateTime:
        hints |= Qt::ImhPreferNumbers;
        break;
    case MovraKeyboardType::multiline:
    case MovraKeyboardType::text:
        break;
    }
    if (config_.obscure) {
        hints |= Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoAutoUppercase;
    }
    ed->setInputMethodHints(hints);

    buildSuffix();
    const QString shown = shownTextFor(config_.value).value_or(QString());
    applying_ = true;
    if (line_) {
        line_->setText(shown);
        showBeginning();
    } else {
        plain_->setPlainText(shown);
    }
    applying_ = false;
    lastText_ = shown;
    if (config_.selectAll && (!shown.isEmpty() || config_.value)) {
        if (line_) {
            line_->selectAll();
        } else {
            plain_->selectAll();
        }
    }
    applyLook();
}

MovraTextField::~MovraTextField() = default;

QWidget* MovraTextField::editor() const
{
    return line_ ? static_cast<QWidget*>(line_) : static_cast<QWidget*>(plain_);
}

QString MovraTextField::text() const
{
    return line_ ? line_->text() : plain_->toPlainText();
}

bool MovraTextField::hasLabel() const
{
    return config_.label && !config_.label->isEmpty();
}

bool MovraTextField::isRequired() const
{
    return config_.validator && config_.validator->hasRequired();
}

QString MovraTextField::labelOptionalOrRequired() const
{
    const QString label = config_.label.value_or(QString());
    return isRequired() ? label + QLatin1Char('*') : label;
}

bool MovraTextField::isMultiline() const
{
    return !config_.maxLines || *config_.maxLines > 1;
}

bool MovraTextField::hasSuffixRow() const
{
    return config_.unit.has_value() || config_.action.has_value();
}

bool MovraTextField::isValueElided() const
{
    return line_ && static_cast<const ValueLineEdit*>(line_)->showsEllipsis();
}

bool MovraTextField::isEditorFocused() const
{
    return focused_;
}

std::optional<QRgb> MovraTextField::stateColor() const
{
    return validationStateColor(config_.validationResult, movraOf(this));
}

std::optional<QString> MovraTextField::shownTextFor(const std::optional<QString>& value) const
{
    if (config_.displayFormatter) {
        if (auto formatted = config_.displayFormatter(value.value_or(QString()))) {
            return formatted;
        }
    }
    return value;
}

void MovraTextField::setValue(const std::optional<QString>& value)
{
    if (value == config_.value) {
        return;
    }
    config_.value = value;
    const std::optional<QString> shown = focused_ ? value : shownTextFor(value);
    applyText(shown.value_or(QString()));
    update();
}

void MovraTextField::applyText(const QString& newText)
{
    const QString old = text();
    if (old == newText) {
        lastText_ = newText;
        return;
    }
    applying_ = true;
    if (line_) {
        Selection sel{line_->cursorPosition(), line_->cursorPosition()};
        if (line_->hasSelectedText()) {
            sel = {line_->selectionStart(), line_->selectionEnd()};
        }
        const Selection next = carriedSelection(old, sel, newText);
        line_->setText(newText);
        if (!focused_ && !tidying_ && !line_->hasFocus()) {
            showBeginning();
        } else if (next.start == next.end) {
            line_->setCursorPosition(next.start);
        } else {
            line_->setSelection(next.start, next.end - next.start);
        }
    } else {
        QTextCursor c = plain_->textCursor();
        const Selection sel{c.selectionStart(), c.selectionEnd()};
        const Selection next = carriedSelection(old, sel, newText);
        plain_->setPlainText(newText);
        QTextCursor nc(plain_->document());
        nc.setPosition(next.start);
        nc.setPosition(next.end, QTextCursor::KeepAnchor);
        plain_->setTextCursor(nc);
    }
    applying_ = false;
    lastText_ = newText;
    layoutParts();
}

void MovraTextField::onEdited()
{
    QString edited = text();
    // A one-line field never keeps a pasted line break: it would be stored and sent as typed.
    QString kept = line_ ? withoutLineBreaks(edited) : edited;
    for (const MovraInputFormatter& f : config_.inputFormatters) {
        if (f) {
            kept = f(kept);
        }
    }
    if (kept != edited) {
        applying_ = true;
        if (line_) {
            const int caret = std::min(line_->cursorPosition(), int(kept.size()));
            line_->setText(kept);
            line_->setCursorPosition(caret);
        } else {
            const int caret = std::min(plain_->textCursor().position(), int(kept.size()));
            plain_->setPlainText(kept);
            QTextCursor c(plain_->document());
            c.setPosition(caret);
            plain_->setTextCursor(c);
        }
        applying_ = false;
    }
    if (plain_ && !config_.maxLines) {
        layoutParts();
    }
    if (kept == lastText_) {
        return;
    }
    lastText_ = kept;
    // The page may rebuild the field from inside its callback (or have it removed later).
    QPointer<MovraTextField> self(this);
    if (config_.onChanged) {
        const auto onChanged = config_.onChanged;
        onChanged(kept);
    }
    if (self) {
        update();
    }
}

void MovraTextField::onFocusChange(bool focused)
{
    if (focused_ == focused) {
        return;
    }
    focused_ = focused;
    applyLook();
    if (focused) {
        return;
    }
    const QString current = text();
    QString tidy = current;
    if (config_.displayFormatter) {
        if (auto formatted = config_.displayFormatter(current)) {
            tidy = *formatted;
        }
    }
    tidy = tidy.trimmed();
    if (tidy != current && config_.onChanged) {
        const auto onChanged = config_.onChanged;
        // The tidy form of what the user just typed keeps the view where the edit left it.
        QPointer<MovraTextField> self(this);
        tidying_ = true;
        onChanged(tidy);
        if (self) {
            tidying_ = false;
        }
    }
}

void MovraTextField::showBeginning()
{
    // Nobody is editing: a value longer than the field shows its beginning (a chosen time zone is
    // read from its offset on), not the end where setting a text leaves the caret.
    line_->setCursorPosition(0);
    caretHomed_ = true;
}

bool MovraTextField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == editor()) {
        if (event->type() == QEvent::FocusIn) {
            // Editing starts with the caret after the text, as before; a click places it itself
            // and Tab selects the whole text.
            if (line_ && caretHomed_ && !line_->hasSelectedText()) {
                line_->end(false);
            }
            caretHomed_ = false;
            onFocusChange(true);
        } else if (event->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            // A context menu or the window going to the background does not end the edit.
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
                onFocusChange(false);
            }
        }
    }
    return false;
}

void MovraTextField::buildSuffix()
{
    if (suffix_) {
        // The old buttons may be the very ones whose click or focus led here (a combo box swaps its
        // actions when it takes the focus): they leave the tree now and are deleted once that click
        // has returned, never under it. The focus goes to the editor first.
        if (suffix_->isAncestorOf(QApplication::focusWidget())) {
            editor()->setFocus(Qt::OtherFocusReason);
        }
        suffix_->hide();
        suffix_->setParent(nullptr);
        suffix_->deleteLater();
    }
    suffix_ = nullptr;
    actionButton_ = nullptr;
    divider_ = nullptr;
    secondaryButton_ = nullptr;
    if (!hasSuffixRow() && !config_.secondaryAction) {
        return;
    }
    suffix_ = new QWidget(this);
    suffix_->setObjectName(QStringLiteral("movraTextFieldSuffix"));
    auto* row = new QHBoxLayout(suffix_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    if (config_.unit) {
        auto* unit = new MovraText(MovraTextDef::make(movraUnitName(*config_.unit), TextLevel::bodySmall,
                                                       MovraTextOptions().withColor(TextColor::placeholder)),
                                   suffix_);
        unit->setObjectName(QStringLiteral("movraTextFieldUnit"));
        row->addWidget(unit, 0, Qt::AlignVCenter);
        row->addSpacing(8);
    }
    if (config_.action) {
        MovraButtonOptions o;
        o.iconData = config_.action->iconData();
        o.tooltip = config_.action->tooltip().value_or(QString());
        actionButton_ = MovraButton::link(o, suffix_);
        actionButton_->setObjectName(QStringLiteral("movraTextFieldAction"));
        row->addWidget(actionButton_, 0, Qt::AlignVCenter);
    }
    if (config_.secondaryAction) {
        divider_ = new VerticalBorderLine(suffix_);
        row->addWidget(divider_, 0, Qt::AlignVCenter);
        auto* holder = new QWidget(suffix_);
        holder->setFixedWidth(48);
        auto* hl = new QHBoxLayout(holder);
        hl->setContentsMargins(0, 0, 0, 0);
        MovraButtonOptions o;
        o.iconData = config_.secondaryAction->iconData();
        o.tooltip = config_.secondaryAction->tooltip().value_or(QString());
        secondaryButton_ = MovraButton::link(o, holder);
        secondaryButton_->setObjectName(QStringLiteral("movraTextFieldSecondaryAction"));
        hl->addWidget(secondaryButton_, 0, Qt::AlignCenter);
        row->addWidget(holder, 0, Qt::AlignVCenter);
    }
    suffix_->show();
}

void MovraTextField::applyLook()
{
    const MovraThemeData& t = movraOf(this);
    const TextStyle style = editorStyle(t);
    QWidget* ed = editor();
    QFont font = style.font();
    ed->setFont(font);
    QPalette pal = ed->palette();
    const QColor textColor = QColor::fromRgba(config_.enabled ? t.color.textPrimary : t.color.textPlaceholder);
    pal.setColor(QPalette::Text, textColor);
    pal.setColor(QPalette::PlaceholderText, QColor::fromRgba(t.color.textPlaceholder));
    pal.setColor(QPalette::Highlight, QColor::fromRgba(t.color.primary));
    pal.setColor(QPalette::HighlightedText, QColor::fromRgba(t.color.white));
    ed->setPalette(pal);
    ed->setEnabled(config_.enabled);
    // The hint shows where the label does not: in a field without label, or once the label floats.
    const QString hint = (!hasLabel() || labelFloats()) ? config_.hint.value_or(QString()) : QString();
    if (line_) {
        line_->setPlaceholderText(hint);
    } else {
        plain_->setPlaceholderText(hint);
    }
    auto bind = [this](MovraButton* b, const std::optional<MovraButtonAction>& a) {
        if (!b || !a) {
            return;
        }
        std::function<void()> press;
        if (config_.enabled && a->onPressed()) {
            press = a->onPressed().function();
        }
        b->setOnPressed(press);
        b->setFocusPolicy(Qt::NoFocus);
    };
    bind(actionButton_, config_.action ? std::optional<MovraButtonAction>(*config_.action) : std::nullopt);
    bind(secondaryButton_, config_.secondaryAction);
    layoutParts();
    updateGeometry();
    update();
}

bool MovraTextField::labelFloats() const
{
    return focused_ || !text().isEmpty();
}

int MovraTextField::visibleLines() const
{
    if (!plain_) {
        return 1;
    }
    if (config_.maxLines) {
        return *config_.maxLines;
    }
    const int lines = std::max(1, int(std::lround(plain_->document()->size().height())));
    return std::max(lines, config_.minLines.value_or(1));
}

int MovraTextField::editorHeight() const
{
    const int lh = lineHeightOf(movraOf(this));
    return plain_ ? visibleLines() * lh + 4 : lh + 2;
}

int MovraTextField::suffixWidth() const
{
    return suffix_ ? suffix_->sizeHint().width() : 0;
}

QSize MovraTextField::sizeHint() const
{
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
    const int right = sw > 0 ? width() - sw - 4 : width() - kPadH;
    const int eh = editorHeight();
    int top = kEditorTopFloating;
    if (!hasLabel() && !plain_) {
        top = (std::max(height(), kBoxHeight) - eh) / 2;
    }
    editor()->setGeometry(kPadH, top, std::max(10, right - kPadH), eh);
    if (suffix_) {
        const QSize s = suffix_->sizeHint();
        suffix_->setGeometry(width() - s.width() - 4, (height() - s.height()) / 2, s.width(), s.height());
    }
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
    if (config_.enabled) {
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
    p.fillPath(path, QColor::fromRgba(config_.enabled ? t.color.surface : t.color.disabled));
    MovraUnderlineInputBorder border;
    border.side = focused_ ? InputBorderSide{2, t.color.focus} : InputBorderSide{1, t.color.border};
    const bool hasMessage = config_.validationResult && config_.validationResult->message &&
                            !config_.validationResult->message->isEmpty();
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
        p.setPen(QColor::fromRgba(config_.enabled ? t.color.textSecondary : t.color.textPlaceholder));
        p.drawText(QRectF(kPadH, 6, editor()->geometry().right() - kPadH, s.lineHeightPixels() + 2),
                   Qt::AlignLeft | Qt::AlignVCenter, p.fontMetrics().elidedText(label, Qt::ElideRight,
                                                                                 editor()->width()));
    } else {
        const TextStyle s = editorStyle(t);
        p.setFont(s.font());
        p.setPen(QColor::fromRgba(config_.enabled ? t.color.textSecondary : t.color.textPlaceholder));
        const int lh = lineHeightOf(t);
        const double y = plain_ ? 16.0 : (kBoxHeight - lh) / 2.0;
        p.drawText(QRectF(kPadH, y, editor()->width(), lh), Qt::AlignLeft | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(label, Qt::ElideRight, editor()->width()));
    }
}

void MovraTextField::setValidationResult(const std::optional<FormValidationResult>& result)
{
    if (result == config_.validationResult) {
        return;
    }
    config_.validationResult = result;
    update();
}

void MovraTextField::setFieldEnabled(bool enabled)
{
    config_.enabled = enabled;
    applyLook();
}

void MovraTextField::setAction(std::optional<MovraTextFieldAction> action)
{
    const bool same = action.has_value() == config_.action.has_value() &&
                      (!action || static_cast<const MovraButtonAction&>(*action) ==
                                      static_cast<const MovraButtonAction&>(*config_.action));
    if (same) {
        return;
    }
    const bool hadFocus = focused_;
    config_.action = std::move(action);
    buildSuffix();
    applyLook();
    if (hadFocus) {
        editor()->setFocus(Qt::OtherFocusReason);
    }
}

void MovraTextField::setLabel(std::optional<QString> label)
{
    config_.label = std::move(label);
    applyLook();
}

void MovraTextField::setValidator(std::optional<MovraFormValidator> validator)
{
    config_.validator = std::move(validator);
    update();
}

void MovraTextField::setPreviewFocus(bool focused)
{
    focused_ = focused;
    applyLook();
}

void MovraTextField::setOnChanged(std::function<void(const QString&)> onChanged)
{
    config_.onChanged = std::move(onChanged);
}

} // namespace movra
