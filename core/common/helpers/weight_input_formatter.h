#pragma once

#include <QObject>
#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <memory>

namespace movra {

// Input filter of weight fields: digits, at most one decimal separator, then at most
// three digits. Whatever follows the longest such prefix is cut off. The separator
// is the one of the default locale when the formatter is made; the other of "." and ","
// is taken as that separator, so a decimal sign is never cut.
class WeightInputFormatter
{
public:
    WeightInputFormatter();
    explicit WeightInputFormatter(const QString& decimalSeparator);

    const QString& decimalSeparator() const { return m_separator; }
    QString format(const QString& newText) const;

private:
    QString m_separator;
    QRegularExpression m_prefix;
};

// Applies a WeightInputFormatter to every edit of a line edit (QLineEdit or alike),
// keeping the caret where it was when the text is not cut.
template<class LineEdit>
void installWeightInputFormatter(LineEdit* edit)
{
    auto formatter = std::make_shared<WeightInputFormatter>();
    QObject::connect(edit, &LineEdit::textEdited, edit, [edit, formatter](const QString& text) {
        const QString kept = formatter->format(text);
        if (kept != text) {
            const int caret = std::min(edit->cursorPosition(), int(kept.size()));
            edit->setText(kept);
            edit->setCursorPosition(caret);
        }
    });
}

} // namespace movra
