/*
 * Converts program arguments between the system's bytes, UTF-16 and UTF-8. DecodeProgramArgument
 * marks each undecodable byte with a lone surrogate, and WideToUtf8 rejects a whole text that
 * holds one, so a damaged argument ends up as "" in CollectCommandLineArguments without shifting
 * its neighbours.
 */
#include "host/platform/command_line.h"

#include <QStringEncoder>

namespace movra::host {

std::string WideToUtf8(const QString& text)
{
    if (text.isEmpty()) {
        return {};
    }
    // Stateless makes a high surrogate at the very end an error; otherwise the encoder would hold
    // it back, waiting for more input.
    QStringEncoder encoder(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    // encode returns a lazy result, so storing it as a QByteArray runs the conversion before
    // hasError is asked.
    const QByteArray utf8 = encoder.encode(text);
    if (encoder.hasError() || utf8.isEmpty()) {
        return {};
    }
    return std::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

std::vector<std::string> CollectCommandLineArguments(Platform& platform)
{
    const std::optional<QStringList> split = platform.SplitCommandLine();
    std::vector<std::string> arguments;
    if (!split || split->isEmpty()) {
        return arguments;
    }
    arguments.reserve(static_cast<std::size_t>(split->size() - 1));
    for (qsizetype i = 1; i < split->size(); ++i) {
        arguments.push_back(WideToUtf8(split->at(i)));
    }
    return arguments;
}

namespace {

// Length of the valid UTF-8 sequence at bytes[i] and its code point, or 0 when it is invalid.
int ValidSequenceAt(QByteArrayView bytes, qsizetype i, char32_t& codePoint)
{
    // Plain char may be signed, and a negative lead byte would then pass the ASCII test below.
    const auto byteAt = [&](qsizetype k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char lead = byteAt(i);
    int length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    if (i + length > bytes.size()) {
        return 0;
    }
    for (int k = 1; k < length; ++k) {
        const unsigned char next = byteAt(i + k);
        if ((next & 0xC0) != 0x80) {
            return 0;
        }
        // E2 82 AC starts as 0x02, becomes 0x82, then 0x20AC.
        value = (value << 6) | (next & 0x3F);
    }
    // The minimum rejects overlong forms such as C0 80, which yields 0 where two bytes must reach
    // 0x80. Encoded surrogates such as ED A0 80 are refused too.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return 0;
    }
    codePoint = value;
    return length;
}

} // namespace

QString DecodeProgramArgument(QByteArrayView bytes)
{
    QString result;
    result.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size();) {
        char32_t codePoint = 0;
        const int length = ValidSequenceAt(bytes, i, codePoint);
        if (length == 0) {
            // ASCII bytes are valid by themselves, so this byte is at least 0x80 and FF becomes
            // U+DCFF. Only one byte is skipped, so decoding can resume at the next one.
            result.append(QChar(static_cast<char16_t>(0xDC00 | static_cast<unsigned char>(bytes[i]))));
            ++i;
            continue;
        }
        result.append(QString::fromUcs4(&codePoint, 1));
        i += length;
    }
    return result;
}

} // namespace movra::host
