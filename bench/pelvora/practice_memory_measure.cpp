// Resident memory of the real application with a large practice, against a plain Qt Widgets
// program showing the same customers in a QListView. The application library runs in this
// process under the offscreen platform, driven by the end-to-end harness, against the fake
// backend seeded with 10,000 more customers (one animal each) and the fake identity provider:
// the user signs in, opens the customers page and scrolls it to the end until every customer is
// loaded, and the figure is read once the page has settled. The baseline is the whole resident
// memory of plain_window_program --list: a QListView with uniform rows, one row per loaded
// customer holding one icon and the texts an entry of the page shows (read from an entry on
// screen, its customer's number replaced by each row's), scrolled to the end likewise.
//
// Prints "practice_memory<TAB>ours<TAB>baseline" in MB on its standard output; everything else
// (the harness's report, the figure at the loading page, the peak, the figure after the allocator
// gave back its free memory) goes to the standard error. Exits non-zero when the application did
// not get there.
//
// The sign-in listens on a fixed loopback port: do not run it beside the end-to-end tests.
#include "bench/support/measure_main.h"
#include "host/app_abi/process_memory.h"
#include "tests/pelvora/app_under_test.h"

#include "core/components/features/customers/customers_page.h"
#include "core/design/text/movra_text.h"
#include "pelvora/loading/loading_page.h"

#include <QAbstractScrollArea>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace {

using namespace movra::app_test;

constexpr int kCustomers = 10000;
// Loading 100 pages of customers one after the other over loopback gRPC.
constexpr int kScrollTimeoutMs = 240000;

// A field of /proc/self/status ("VmRSS", "VmHWM") in MB.
double statusMegabytes(const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':')) {
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
        }
    }
    return -1;
}

// What the resident memory is made of, from /proc/self/smaps: the heap, the other anonymous
// mappings (large blocks, thread stacks, the threads' allocator arenas) and the pages of mapped
// files (the libraries' code and data).
void printResidentParts()
{
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly)) {
        return;
    }
    double heap = 0;
    double anonymous = 0;
    double files = 0;
    // Line by line (the whole text would be a few MB of this process's heap itself), until a read
    // gives nothing: the file says it is empty.
    QByteArray mapping;
    for (QByteArray line = smaps.readLine(); !line.isEmpty(); line = smaps.readLine()) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 5 && fields[0].contains('-')) {
            mapping = fields.size() >= 6 ? fields[5] : QByteArray();
        } else if (fields.value(0) == "Rss:") {
            const double kb = fields.value(1).toDouble();
            (mapping == "[heap]" ? heap : mapping.isEmpty() || mapping.startsWith('[') ? anonymous : files) += kb;
        }
    }
    std::fprintf(stderr, "practice_memory: heap %.1f MB, other anonymous %.1f MB, mapped files %.1f MB\n", heap / 1024,
                 anonymous / 1024, files / 1024);
}

struct Figures
{
    double loadingPage = -1;
    double loaded = -1;
    double baseline = -1;
};
Figures figures;

// A turn of the event loop as the application's own loop would take it, objects given up with
// deleteLater included (processEvents alone leaves them to a running loop, which this has not).
void turn()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Lets the application run for `ms` without waiting for anything in particular.
void settle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        turn();
    }
}

// The scrolling list of the customers page, once it shows.
QAbstractScrollArea* customerList(QWidget& page)
{
    for (auto* area : page.findChildren<QAbstractScrollArea*>()) {
        if (area->objectName().startsWith(QStringLiteral("PaginatedListView"))) {
            return area;
        }
    }
    return nullptr;
}

// The texts of a loaded customer entry on screen, with its customer's number as "%1" (the seeded
// customers are numbered copies of one customer and its animal).
std::optional<QStringList> entryTexts(QWidget& window)
{
    const QRegularExpression numbered(QStringLiteral(" (\\d+)$"));
    for (QWidget* entry : window.findChildren<QWidget*>(QStringLiteral("customerListLoadedItem"))) {
        if (!entry->isVisible()) {
            continue;
        }
        QStringList texts;
        for (QWidget* widget : entry->findChildren<QWidget*>()) {
            if (!widget->isVisible()) {
                continue;
            }
            // By class name: the application library keeps its type information to itself.
            QString text;
            if (widget->inherits("movra::MovraText")) {
                text = static_cast<movra::MovraText*>(widget)->text();
            } else if (widget->inherits("movra::MovraTextWithTrailing")) {
                text = static_cast<movra::MovraTextWithTrailing*>(widget)->text();
            }
            if (!text.isEmpty()) {
                texts << text;
            }
        }
        QString number;
        for (const QString& text : texts) {
            const auto match = numbered.match(text);
            if (match.hasMatch()) {
                number = match.captured(1);
                break;
            }
        }
        if (number.isEmpty()) {
            continue;
        }
        for (QString& text : texts) {
            text.replace(QRegularExpression(QStringLiteral(" %1$").arg(number)), QStringLiteral(" %1"));
            text.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\t'), QLatin1Char(' '));
        }
        return texts;
    }
    return std::nullopt;
}

// The resident memory of the plain list program showing `rows` rows of `texts`, in MB.
double plainListMegabytes(const QStringList& texts, int rows)
{
    QTemporaryFile file;
    if (!file.open()) {
        return -1;
    }
    for (int n = 1; n <= rows; ++n) {
        QStringList row;
        for (const QString& text : texts) {
            row << (text.contains(QLatin1String("%1")) ? text.arg(n) : text);
        }
        file.write(row.join(QLatin1Char('\t')).toUtf8() + '\n');
    }
    file.close();
    std::fprintf(stderr, "practice_memory: baseline rows of %lld texts: %s\n", qlonglong(texts.size()),
                 qPrintable(texts.join(QStringLiteral(" | "))));
    QProcess plain;
    plain.start(QStringLiteral(MOVRA_PLAIN_WINDOW_PROGRAM), {QStringLiteral("--list"), file.fileName()});
    if (!plain.waitForFinished(120000) || plain.exitCode() != 0) {
        return -1;
    }
    const auto match = QRegularExpression(QStringLiteral("resident ([0-9.]+)"))
                           .match(QString::fromUtf8(plain.readAllStandardOutput()));
    return match.hasMatch() ? match.captured(1).toDouble() : -1;
}

class PracticeMemory : public AppUnderTest
{
public:
    // The harness's peers, with the backend seeding the large practice.
    static void SetUpTestSuite()
    {
        backend = new Peer(
            QStringLiteral(MOVRA_SEEDED_BACKEND),
            {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--customers"), QString::number(kCustomers)},
            QStringLiteral("listening on 127.0.0.1:(\\d+)"));
        identity = new Peer(QStringLiteral(MOVRA_IDENTITY_PROVIDER), {QStringLiteral("--port"), QStringLiteral("0")},
                            QStringLiteral("fake identity provider on (\\S+)"));
        library = dlopen(MOVRA_APP_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    }

protected:
    QWidget& window() { return host.window; }

    // Signs in through the browser and picks the first practice with its first location.
    void signIn()
    {
        ASSERT_TRUE(processUntil([&] { return button(window(), QStringLiteral("Enter Movra account")) != nullptr; }))
            << backend->log().toStdString();
        button(window(), QStringLiteral("Enter Movra account"))->click();
        ASSERT_TRUE(processUntil([&] {
            return comboIn(window(), "branch-selection-tenant") != nullptr ||
                   find(window(), "patientManagerPage") != nullptr;
        })) << identity->log().toStdString();
        if (QComboBox* tenants = comboIn(window(), "branch-selection-tenant")) {
            tenants->setFocus();
            QTest::keyClick(tenants, Qt::Key_Down); // the first practice: the large one
            QComboBox* branches = comboIn(window(), "branch-selection-branch");
            ASSERT_TRUE(branches);
            branches->setFocus();
            QTest::keyClick(branches, Qt::Key_Down);
            QTest::keyClick(branches, Qt::Key_Return);
        }
        ASSERT_TRUE(processUntil([&] { return find(window(), "patientManagerPage") != nullptr; }));
        // The signed-in area is complete once the settings have read the user (the
        // administrator's entries appear).
        ASSERT_TRUE(processUntil([&] { return find(window(), "navigationDeviceManager") != nullptr; }));
    }
};

TEST_F(PracticeMemory, SignedInWithTheCustomersPageScrolledToTheEnd)
{
    movra::LoadingScaffold::setFirstFrameObserver([] { figures.loadingPage = statusMegabytes("VmRSS"); });
    startApplication();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(processUntil([] { return figures.loadingPage >= 0; })) << "the loading page was never painted";

    signIn();
    ASSERT_FALSE(HasFatalFailure());
    auto* entry = find<QAbstractButton>(window(), "navigationCustomers");
    ASSERT_TRUE(entry);
    entry->click();
    // The page may be built anew while the signed-in area settles: always the one shown now.
    const auto page = [&] { return window().findChild<movra::CustomersPage*>(); };
    ASSERT_TRUE(processUntil([&] { return page() != nullptr; }));

    // Down to the end of the list as a user dragging the scroll bar would, page after page.
    QElapsedTimer scrolling;
    scrolling.start();
    const auto loaded = [&] { return page() ? page()->bloc()->state().results.size() : 0; };
    const auto complete = [&] {
        movra::CustomersPage* shown = page();
        if (shown == nullptr) {
            return false;
        }
        const auto& state = shown->bloc()->state();
        return !state.isLoading && !state.hasNextPage && state.results.size() >= kCustomers;
    };
    while (!complete() && scrolling.elapsed() < kScrollTimeoutMs) {
        turn();
        movra::CustomersPage* shown = page();
        if (QAbstractScrollArea* list = shown ? customerList(*shown) : nullptr) {
            list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
        }
    }
    ASSERT_TRUE(complete()) << loaded() << " customers loaded in " << scrolling.elapsed() << " ms";
    std::fprintf(stderr, "practice_memory: %lld customers loaded in %lld ms\n", qlonglong(loaded()),
                 qlonglong(scrolling.elapsed()));
    // The last rows read their customers' animals and paint.
    settle(2000);
    figures.loaded = statusMegabytes("VmRSS");
    printResidentParts();
    std::fprintf(stderr, "practice_memory: resident %.1f MB (loading page %.1f MB), peak %.1f MB\n", figures.loaded,
                 figures.loadingPage, statusMegabytes("VmHWM"));
    // How many widgets the page keeps: the first suspect when the figure grows.
    const QList<QWidget*> widgets = window().findChildren<QWidget*>();
    const auto indicators = std::count_if(widgets.begin(), widgets.end(), [](QWidget* widget) {
        return widget->inherits("movra::MovraProgressIndicator");
    });
    std::fprintf(stderr, "practice_memory: %lld widgets in the window, %lld of them progress indicators\n",
                 qlonglong(widgets.size()), qlonglong(indicators));
    // The texts of an entry on screen, as the baseline's rows show them.
    const std::optional<QStringList> texts = entryTexts(window());
    ASSERT_TRUE(texts) << "no customer entry with a numbered name is on screen";
    figures.baseline = plainListMegabytes(*texts, int(loaded()));
    ASSERT_GT(figures.baseline, 0) << "the plain list program did not report its memory";
    // What the allocator keeps free, for telling what is held from what is only cached.
    malloc_trim(0);
    std::fprintf(stderr, "practice_memory: resident after malloc_trim %.1f MB\n", statusMegabytes("VmRSS"));
}

} // namespace

int main(int argc, char** argv)
{
    // As the program the user starts does.
    movra::giveLargeBlocksBackWhenFreed();
    return movra::bench::runMeasure(argc, argv, [] {
        if (figures.baseline < 0 || figures.loaded < 0) {
            return false;
        }
        std::printf("practice_memory\t%.1f\t%.1f\n", figures.loaded, figures.baseline);
        return true;
    });
}
