#pragma once

#include <QString>

#include <map>
#include <memory>

class QTranslator;

namespace movra {

// Qt's own texts (the context menus of text fields, standard buttons, file dialogs) in the
// application's language, from the translations that Qt ships for its base module
// ("qtbase_<language>.qm", Debian package qt6-translations-l10n). The catalogue's texts do not
// pass through Qt's translation; these are the toolkit's texts only.
//
// While an object lives, its translations are installed in the application; destroying it
// removes them. Only one should live at a time (the root element owns it).
class ToolkitTranslations
{
public:
    // Where the files are looked for unless another folder is given: Qt's translations folder.
    ToolkitTranslations();
    explicit ToolkitTranslations(QString directory);
    ~ToolkitTranslations();
    ToolkitTranslations(const ToolkitTranslations&) = delete;
    ToolkitTranslations& operator=(const ToolkitTranslations&) = delete;

    // Switches to the language ("de", "en", "es", "fr", "nl"). False, and Qt's texts in their
    // source language (English), when no translation of Qt is installed for it.
    bool use(const QString& languageCode);
    // The language whose translations are installed; empty when none is.
    const QString& language() const { return m_language; }
    const QString& directory() const { return m_directory; }

private:
    QString m_directory;
    QString m_language;
    // Every language read so far, read once: a switch back reads no file again.
    std::map<QString, std::unique_ptr<QTranslator>> m_read;
    QTranslator* m_installed = nullptr;
};

} // namespace movra
