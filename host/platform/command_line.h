#pragma once

#include "host/platform/platform.h"

#include <QByteArrayView>
#include <QString>

#include <string>
#include <vector>

namespace movra::host {

// UTF-8 form of a UTF-16 text; a text that is not valid UTF-16 (a lone surrogate) or is empty
// gives "".
std::string WideToUtf8(const QString& text);

// The program's arguments after its own name, in UTF-8, in their order.  An argument that is not
// valid text stays in its place as "".  A command line that cannot be split gives no arguments.
std::vector<std::string> CollectCommandLineArguments(Platform& platform);

// Decodes one argument as the operating system handed it over (bytes meant as UTF-8).  Bytes that
// are not valid UTF-8 become lone surrogates (U+DC80..U+DCFF), so that the argument keeps its
// place but later fails to convert as a whole.
QString DecodeProgramArgument(QByteArrayView bytes);

} // namespace movra::host
