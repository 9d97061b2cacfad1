#pragma once

#include <QString>

class QWidget;

namespace movra {

// A new language shown in place. When the language of the texts changes, every window gets
// QEvent::LanguageChange (announceLanguageChange), and a widget that holds texts of the catalogue
// reads them again in its changeEvent.
// A page whose every part does so is marked: the root element then keeps it, with its state and
// what it has read, instead of building it anew.
void markShowsLanguageInPlace(QWidget* page);
bool showsLanguageInPlace(const QWidget* page);

// Sends QEvent::LanguageChange to every window now, in place of the one Qt may have posted for a
// change of its own translations: each widget hears of one change once, before the next frame.
// That frame is laid out first, so it shows whole what the change and the caller's work right
// after it changed. Call it after the catalogue and Qt's translations have changed.
void announceLanguageChange();

// The language a widget's texts were last read in. Qt also sends LanguageChange when only its
// own translations change, and a widget may hear of one change more than once (through a
// parent that was moved meanwhile): only a new language is to be shown anew.
class ShownLanguage
{
public:
    // The current language: the texts are read at creation.
    ShownLanguage();
    // True, once, when the current language differs from the one shown.
    bool update();

private:
    QString m_language;
};

} // namespace movra
