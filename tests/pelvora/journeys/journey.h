// The steps every journey shares: the real application library against the seeded fake backend
// and identity provider, driven only by clicks and keys on the widgets a person would use.
//
// A journey photographs every step into `<build dir>/journey-screenshots/<journey>-<nn>-<step>.png`
// and fails on Qt's warnings about object ownership and lifetime, which announce a crash that the
// sanitizers would otherwise report far from its cause. A wait that times out leaves the widget
// tree next to the screenshots, so a failure in CI can be read without running it again.
#pragma once

#include "tests/pelvora/app_under_test.h"
#include "tests/support/combo_box_rows.h"

#include "kivo_localization/l10n.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMutex>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTest>
#include <QTextStream>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace movra::journey {

using namespace movra::app_test;

// Warnings that mean a widget or object was owned twice, deleted under a running call, or
// reached after a rebuild replaced it.
inline bool isOwnershipWarning(const QString& message)
{
    static const char* const patterns[] = {
        "shared QObject was deleted directly",
        "Cannot set parent",
        "Recursive repaint",
        "destroyed while",
        "Destroyed while",
        "deleted while",
        "QObject::setParent",
        "QWidget::setParent",
        "Attempting to add QLayout",
        "Attempting to set QLayout",
        "already has a parent",
        "already has a layout",
        "QObject::killTimer",
        "QObject::startTimer: Timers cannot",
        "QBasicTimer can only be used",
        "Cannot create children for a parent that is in a different thread",
        "Cannot send events to objects owned by a different thread",
        "QObject::connect(",
        "QObject::disconnect: Unexpected",
        "QPainter::begin: A paint device can only be painted by one painter",
        "QWidget::repaint",
    };
    for (const char* pattern : patterns) {
        if (message.contains(QLatin1String(pattern))) {
            return true;
        }
    }
    return false;
}

// Collects the ownership warnings of the whole process (some arrive on gRPC threads); every other
// message goes on to the handler that was installed before.
class OwnershipWarnings
{
public:
    OwnershipWarnings()
    {
        s_current = this;
        m_previous = qInstallMessageHandler(&OwnershipWarnings::handle);
    }
    ~OwnershipWarnings()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }

    QStringList take()
    {
        QMutexLocker lock(&m_mutex);
        QStringList found = m_found;
        m_found.clear();
        return found;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        OwnershipWarnings* self = s_current;
        if (self != nullptr && type != QtDebugMsg && type != QtInfoMsg && isOwnershipWarning(message)) {
            QMutexLocker lock(&self->m_mutex);
            self->m_found.append(message);
        }
        if (self != nullptr && self->m_previous != nullptr) {
            self->m_previous(type, context, message);
        } else {
            fprintf(stderr, "%s\n", qPrintable(message));
        }
    }

    static inline OwnershipWarnings* s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
    QMutex m_mutex;
    QStringList m_found;
};

// Takes what the application hands to the desktop (a help page, a document to view) instead of
// a browser or viewer starting on the machine that runs the journey. Installed after sign-in,
// whose own browser step the test build answers itself.
class DesktopUrls : public QObject
{
    Q_OBJECT
public:
    DesktopUrls()
    {
        for (const char* scheme : kSchemes) {
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
        }
    }
    ~DesktopUrls() override
    {
        for (const char* scheme : kSchemes) {
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        }
    }

    QList<QUrl> opened() const { return m_opened; }

public slots:
    void open(const QUrl& url) { m_opened.append(url); }

private:
    static constexpr const char* kSchemes[] = {"http", "https", "file"};
    QList<QUrl> m_opened;
};

// The text a widget shows, for the widgets that show one.
inline QString textOf(const QWidget* widget)
{
    // The application's own texts paint themselves and carry what they show as their name (the
    // test has no access to the application's classes: data/app_main.so exports only its entry points).
    if (widget->inherits("movra::MovraText") || widget->inherits("movra::MovraTextWithTrailing")) {
        return widget->accessibleName();
    }
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        return label->text();
    }
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
        return edit->text();
    }
    if (const auto* edit = qobject_cast<const QPlainTextEdit*>(widget)) {
        return edit->toPlainText();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        return button->text().isEmpty() ? button->accessibleName() : button->text();
    }
    return {};
}

// A catalogue text in each of the five languages, so a step finds its button whichever language
// the user has chosen: `texts(&L10nInternal::common_save)`.
template<class Text>
QStringList texts(Text text)
{
    QStringList all;
    for (const QString& language : L10nInternalDelegate::supportedLocales()) {
        const std::unique_ptr<L10nInternal> catalogue = lookupL10nInternal(L10nLocale::parse(language));
        const QString shown = ((*catalogue).*text)();
        if (!all.contains(shown)) {
            all.append(shown);
        }
    }
    return all;
}

// The language of the catalogue whose name for the settings entry is `settingsEntry`.
inline QString languageNaming(const QString& settingsEntry)
{
    for (const QString& language : L10nInternalDelegate::supportedLocales()) {
        const std::unique_ptr<L10nInternal> catalogue = lookupL10nInternal(L10nLocale::parse(language));
        if (catalogue->settings_page_sidebar_title() == settingsEntry) {
            return language;
        }
    }
    return {};
}

// Visible on screen: shown itself and every ancestor, with a size.
inline bool showing(const QWidget* widget)
{
    return widget != nullptr && widget->isVisible() && widget->width() > 0 && widget->height() > 0;
}

class Journey : public AppUnderTest
{
protected:
    void SetUp() override
    {
        m_warnings = std::make_unique<OwnershipWarnings>();
        // The window size a test run asks for ("1280x720"), else the host's own.
        const QStringList size = qEnvironmentVariable("MOVRA_JOURNEY_WINDOW").split(QLatin1Char('x'));
        if (size.size() == 2 && size[0].toInt() > 0 && size[1].toInt() > 0) {
            host.window.resize(size[0].toInt(), size[1].toInt());
        }
    }

    // The last line of every journey.
    void finish() { shot("end"); }

    void TearDown() override
    {
        checkWarnings("the end");
        AppUnderTest::TearDown();
        checkWarnings("the shutdown");
        m_warnings.reset();
    }

    QWidget& window() { return host.window; }

    // Names the journey: the prefix of its screenshots.
    void begin(const char* name)
    {
        m_name = QString::fromLatin1(name);
        // A run in a window of its own size keeps its own screenshots.
        if (const QString size = qEnvironmentVariable("MOVRA_JOURNEY_WINDOW"); !size.isEmpty()) {
            m_name += QLatin1Char('@') + size;
        }
        m_step = 0;
        QDir dir(screenshotDir());
        dir.mkpath(QStringLiteral("."));
        for (const QString& old : dir.entryList({m_name + QStringLiteral("-*")}, QDir::Files)) {
            dir.remove(old);
        }
    }

    static QString screenshotDir() { return QStringLiteral(MOVRA_JOURNEY_SCREENSHOT_DIR); }

    // Photographs the window as the step left it, and fails on an ownership warning so far.
    void shot(const char* step)
    {
        ++m_step;
        const QString file = QStringLiteral("%1/%2-%3-%4.png")
                                 .arg(screenshotDir(), m_name)
                                 .arg(m_step, 2, 10, QLatin1Char('0'))
                                 .arg(QString::fromLatin1(step));
        QCoreApplication::processEvents();
        EXPECT_TRUE(window().grab().save(file)) << file.toStdString();
        checkWarnings(step);
    }

    void checkWarnings(const char* where)
    {
        if (!m_warnings) {
            return;
        }
        for (const QString& warning : m_warnings->take()) {
            ADD_FAILURE() << "Qt ownership warning before " << where << ": " << warning.toStdString();
        }
    }

    // Waits for a state; on a time-out writes the widget tree beside the screenshots and fails.
    [[nodiscard]] bool waitFor(const std::function<bool()>& done, const char* what, int timeoutMs = 20000)
    {
        if (QTest::qWaitFor(done, timeoutMs)) {
            return true;
        }
        const QString file = QStringLiteral("%1/%2-timeout-%3.txt").arg(screenshotDir(), m_name).arg(m_step);
        dumpTree(file);
        window().grab().save(file.chopped(4) + QStringLiteral(".png"));
        ADD_FAILURE() << "waited in vain for: " << what << " (widget tree in " << file.toStdString() << ")";
        return false;
    }

    void dumpTree(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
            return;
        }
        QTextStream out(&file);
        const std::function<void(QWidget*, int)> walk = [&](QWidget* widget, int depth) {
            if (!widget->isVisible()) {
                return;
            }
            out << QString(depth * 2, QLatin1Char(' ')) << widget->metaObject()->className() << " '"
                << widget->objectName() << "'";
            if (!widget->accessibleName().isEmpty()) {
                out << " name='" << widget->accessibleName() << "'";
            }
            const QString text = textOf(widget);
            if (!text.isEmpty()) {
                out << " text='" << text.left(80).replace(QLatin1Char('\n'), QLatin1Char('|')) << "'";
            }
            if (!widget->isEnabled()) {
                out << " disabled";
            }
            if (widget->hasFocus()) {
                out << " FOCUS";
            }
            out << '\n';
            for (QObject* child : widget->children()) {
                if (auto* childWidget = qobject_cast<QWidget*>(child)) {
                    walk(childWidget, depth + 1);
                }
            }
        };
        walk(&window(), 0);
    }

    // --- Finding what a person sees ---------------------------------------------------------

    template<class T = QWidget>
    T* shown(const char* objectName, QWidget* root = nullptr)
    {
        for (T* widget : (root ? root : &window())->template findChildren<T*>(QString::fromLatin1(objectName))) {
            if (showing(widget)) {
                return widget;
            }
        }
        return nullptr;
    }

    // A visible, enabled button by its label or tooltip (any of the given texts).
    QAbstractButton* buttonLabelled(const QStringList& labels, QWidget* root = nullptr)
    {
        for (QAbstractButton* candidate : (root ? root : &window())->findChildren<QAbstractButton*>()) {
            if (showing(candidate) && candidate->isEnabled() &&
                (labels.contains(candidate->accessibleName()) || labels.contains(candidate->text()))) {
                return candidate;
            }
        }
        return nullptr;
    }

    // The visible widgets under `root` whose text equals or contains `text`.
    QList<QWidget*> showingText(const QString& text, QWidget* root = nullptr, bool exact = false)
    {
        QList<QWidget*> found;
        for (QWidget* widget : (root ? root : &window())->findChildren<QWidget*>()) {
            if (!showing(widget)) {
                continue;
            }
            const QString shownText = textOf(widget);
            if (exact ? shownText == text : shownText.contains(text)) {
                found.append(widget);
            }
        }
        return found;
    }

    bool showsText(const QString& text, QWidget* root = nullptr) { return !showingText(text, root).isEmpty(); }
    // Whether a row of a combo box's list says `text`: a painted row's label, or a text inside the
    // row's widget.
    bool showsText(const QString& text, const movra::testing::ComboBoxRow& row)
    {
        return row && (row.widget ? showsText(text, row.widget) : row.name.contains(text));
    }

    // The text editor inside a form field.
    static QLineEdit* editorIn(QWidget* field)
    {
        if (field == nullptr) {
            return nullptr;
        }
        if (auto* edit = qobject_cast<QLineEdit*>(field)) {
            return edit;
        }
        return field->findChild<QLineEdit*>();
    }

    // The dialog layers open over the window, bottom first.
    QList<QWidget*> dialogs()
    {
        QList<QWidget*> layers;
        for (QWidget* layer : window().findChildren<QWidget*>(QStringLiteral("movra-dialog-layer"))) {
            if (layer->isVisible()) {
                layers.append(layer);
            }
        }
        return layers;
    }
    QWidget* topDialog()
    {
        const QList<QWidget*> layers = dialogs();
        return layers.isEmpty() ? nullptr : layers.constLast();
    }

    // A visible error box, if any.
    QWidget* errorBox()
    {
        for (QWidget* box : window().findChildren<QWidget*>(QStringLiteral("movra-message-box"))) {
            if (showing(box)) {
                return box;
            }
        }
        return nullptr;
    }

    // --- Acting as a person does ------------------------------------------------------------

    // A left click in the middle of what the window shows of the widget, once it is shown, laid
    // out and not covered (the click reaches whatever the window shows at that point).
    void click(QWidget* widget, const char* what)
    {
        ASSERT_NE(widget, nullptr) << what;
        const QPointer<QWidget> target(widget);
        ASSERT_TRUE(waitFor(
            [&] {
                if (target && showing(target) && target->visibleRegion().isEmpty()) {
                    scrollIntoView(target); // as a person scrolls to a control below the fold
                }
                return !target || (showing(target) && target->isEnabled() && !target->visibleRegion().isEmpty());
            },
            what));
        ASSERT_TRUE(target) << what << " went away before the click";
        const QRegion onScreen = target->visibleRegion();
        QPoint point = target->rect().center();
        if (!onScreen.contains(point)) {
            point = onScreen.begin()->center();
        }
        QTest::mouseClick(target, Qt::LeftButton, {}, point);
    }

    // Scrolls every scroll area around the widget until it shows the widget.
    static void scrollIntoView(QWidget* widget)
    {
        for (QWidget* parent = widget->parentWidget(); parent != nullptr; parent = parent->parentWidget()) {
            if (auto* area = qobject_cast<QScrollArea*>(parent);
                area && area->widget() && area->widget()->isAncestorOf(widget)) {
                area->ensureWidgetVisible(widget, 0, 0);
            }
        }
    }

    // A click on the pressable tile of an item (a sidebar entry, an option of a list): the item
    // itself does not take clicks, its tile does.
    void clickTile(QWidget* item, const char* what)
    {
        ASSERT_NE(item, nullptr) << what;
        QWidget* tile = item;
        for (QWidget* child : item->findChildren<QWidget*>()) {
            if (child->inherits("movra::MovraTileBuilder") && showing(child)) {
                tile = child;
                break;
            }
        }
        click(tile, what);
    }

    // A root that a rebuild replaces while this waits makes the wait fail, never a read of the
    // deleted root: look it up anew with clickText or clickAction where that can happen.
    void clickButton(const QStringList& labels, QWidget* root = nullptr)
    {
        const QString what = labels.join(QStringLiteral(" / "));
        const QPointer<QWidget> guardedRoot(root);
        QAbstractButton* found = nullptr;
        ASSERT_TRUE(waitFor(
            [&] {
                if (root != nullptr && !guardedRoot) {
                    return false;
                }
                return (found = buttonLabelled(labels, root)) != nullptr;
            },
            qPrintable(QStringLiteral("a button ") + what)));
        click(found, qPrintable(what));
    }

    // A click on what shows `text` under the widget that `root` finds, looked up anew on every try
    // (a rebuild may replace it).
    void clickText(const QString& text, const std::function<QWidget*()>& root, const char* what)
    {
        QWidget* found = nullptr;
        ASSERT_TRUE(waitFor(
            [&] {
                QWidget* under = root();
                const QList<QWidget*> showingIt = under != nullptr ? showingText(text, under) : QList<QWidget*>{};
                found = showingIt.isEmpty() ? nullptr : showingIt.constFirst();
                return found != nullptr;
            },
            what));
        click(found, what);
    }

    // An action of the item that `item` finds (looked up anew, as a rebuild may replace it): its
    // button, or the entry of its "more" menu when the item had no room for the button, or, in a
    // small window where the chosen entry does not open in place, the button in its details dialog.
    void clickAction(const QStringList& labels, const std::function<QWidget*()>& item)
    {
        QAbstractButton* direct = nullptr;
        QWidget* more = nullptr;
        QAbstractButton* details = nullptr;
        const QStringList showDetails = texts(&L10nInternal::tooltip_info_owner_patient);
        ASSERT_TRUE(waitFor(
            [&] {
                QWidget* found = item();
                direct = found ? buttonLabelled(labels, found) : nullptr;
                more = found && !direct ? shown("dropdownTrigger", found) : nullptr;
                details = found && !direct && !more ? buttonLabelled(showDetails, found) : nullptr;
                return direct != nullptr || more != nullptr || details != nullptr;
            },
            qPrintable(labels.constFirst())));
        if (direct != nullptr) {
            click(direct, qPrintable(labels.constFirst()));
            return;
        }
        if (details != nullptr) {
            click(details, "the entry's details");
            clickButton(labels); // the details dialog opens over the window
            return;
        }
        click(more, "the more menu");
        clickButton(labels); // the menu opens over the window
    }

    void clickNamed(const char* objectName, QWidget* root = nullptr)
    {
        const QPointer<QWidget> guardedRoot(root);
        QWidget* found = nullptr;
        ASSERT_TRUE(
            waitFor([&] { return (root == nullptr || guardedRoot) && (found = shown(objectName, root)) != nullptr; },
                    objectName));
        click(found, objectName);
    }

    // Types into a text field as a person does: focus it by a click, select what it holds, type.
    void typeInto(QWidget* field, const QString& text, const char* what)
    {
        ASSERT_NE(field, nullptr) << what;
        QWidget* editor = field;
        if (!qobject_cast<QLineEdit*>(field) && !qobject_cast<QPlainTextEdit*>(field)) {
            if (auto* line = field->findChild<QLineEdit*>()) {
                editor = line;
            } else if (auto* plain = field->findChild<QPlainTextEdit*>()) {
                editor = plain;
            }
        }
        click(editor, what);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_Delete);
        QTest::keyClicks(editor, text);
    }

    // Opens the combo box named `combo` (under `root`) from its field with the arrow key and clicks
    // the option in the given row. False when the list did not open within the time: a caller
    // whose field may be rebuilt meanwhile tries again.
    bool tryPick(const char* combo, int row, QWidget* root = nullptr, int timeoutMs = 20000)
    {
        QWidget* box = nullptr;
        if (!waitFor([&] { return (box = shown(combo, root)) != nullptr && editorIn(box) != nullptr; }, combo)) {
            return false;
        }
        click(editorIn(box), combo);
        QTest::keyClick(editorIn(box), Qt::Key_Down);
        if (!QTest::qWaitFor([&] { return static_cast<bool>(movra::testing::shownComboBoxRow(row)); }, timeoutMs)) {
            return false;
        }
        shot(QStringLiteral("%1-list").arg(QString::fromLatin1(combo)).toLatin1().constData());
        const movra::testing::ComboBoxRow option = movra::testing::shownComboBoxRow(row);
        if (!option) {
            return false; // the list went with a rebuilt field
        }
        option.click();
        return true;
    }

    void pick(const char* combo, int row, QWidget* root = nullptr)
    {
        ASSERT_TRUE(tryPick(combo, row, root)) << "the options of " << combo;
    }

    // A progress indicator shows under `root`.
    static bool loadingIn(QWidget* root)
    {
        if (root == nullptr) {
            return false;
        }
        for (QWidget* widget : root->findChildren<QWidget*>()) {
            if (widget->inherits("movra::MovraProgressIndicator") && showing(widget)) {
                return true;
            }
        }
        return false;
    }

    // Waits for the dialog opened by the last action and returns it.
    QWidget* waitForDialog(int before, const char* what)
    {
        QWidget* dialog = nullptr;
        if (!waitFor([&] { return dialogs().size() > before && (dialog = topDialog()) != nullptr; }, what)) {
            return nullptr;
        }
        return dialog;
    }

    bool waitForDialogsClosed(int count, const char* what)
    {
        return waitFor([&] { return dialogs().size() <= count; }, what);
    }

    // --- Shared routines -------------------------------------------------------------------

    bool waitUntil(const std::function<bool()>& done, const char* what, int timeoutMs = 20000) override
    {
        return waitFor(done, what, timeoutMs);
    }

    void reached(const char* step) override { shot(step); }

    // The language the application speaks now (its code, "de").
    QString language()
    {
        auto* entry = shown<QAbstractButton>("navigationSettings");
        return entry ? languageNaming(entry->accessibleName()) : QString();
    }

    // Goes to a page of the sidebar and waits for it.
    void navigate(const char* entry, const char* page)
    {
        clickNamed(entry);
        ASSERT_TRUE(waitFor([&] { return shown(page) != nullptr; }, page));
    }

    QString m_name;
    int m_step = 0;
    std::unique_ptr<OwnershipWarnings> m_warnings;
};

} // namespace movra::journey
