/*
 * Turns a type's mangled name into a short readable one, falling back to the mangled name when
 * demangling fails.
 */
#include "core/bloc/state_holder.h"

#include <cxxabi.h>

#include <cstdlib>

namespace movra {

QString holderTypeName(const std::type_info& type)
{
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    QString name = status == 0 && demangled ? QString::fromLatin1(demangled) : QString::fromLatin1(type.name());
    std::free(demangled);
    // "movra::PatientOwnerBloc" -> "PatientOwnerBloc"; template arguments stay.
    const qsizetype angle = name.indexOf(u'<');
    // The search starts at the template arguments and goes backwards, so "movra::Cubit<movra::S>"
    // gives "Cubit<movra::S>".
    const qsizetype scope = name.lastIndexOf(QStringLiteral("::"), angle < 0 ? -1 : angle);
    return scope < 0 ? name : name.mid(scope + 2);
}

} // namespace movra
