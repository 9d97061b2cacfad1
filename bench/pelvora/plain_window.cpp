// The floors of the whole-process measures, plain Qt Widgets programs:
//   plain_window_program               one window with one label; reports its first painted
//                                      frame as the application does ("movra: first frame") and
//                                      ends (cold start)
//   plain_window_program --list FILE   a QListView with uniform row sizes over a
//                                      QStringListModel of FILE's lines, each row one icon and
//                                      its texts (a tab in a line starts the row's second text
//                                      line), scrolled to the end as a user would; once the
//                                      event loop is idle it prints "resident <MB>" and ends
//                                      (memory)
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QPaintEvent>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyle>
#include <QTimer>

#include <cstdio>

namespace {

class FirstFrameLabel : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QLabel::paintEvent(event);
        // Reported while the frame is painted, as the application reports its own.
        if (!m_reported) {
            m_reported = true;
            std::fprintf(stdout, "movra: first frame\n");
            std::fflush(stdout);
            QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        }
    }

private:
    bool m_reported = false;
};

double residentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
        }
    }
    return -1;
}

int showList(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "plain_window_program: cannot read %s\n", qPrintable(path));
        return 1;
    }
    const QIcon icon = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    QStandardItemModel model;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (!line.isEmpty()) {
            auto* item = new QStandardItem(icon, QString::fromUtf8(line).replace(QLatin1Char('\t'), QLatin1Char('\n')));
            item->setEditable(false);
            model.appendRow(item);
        }
    }
    QListView view;
    view.setUniformItemSizes(true);
    view.setModel(&model);
    view.resize(1440, 900);
    view.show();
    // Down to the end, page after page, as the application's list is scrolled.
    QScrollBar* bar = view.verticalScrollBar();
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 60000) {
        QApplication::processEvents();
        if (bar->maximum() > 0 && bar->value() == bar->maximum()) {
            break;
        }
        bar->setValue(std::min(bar->maximum(), bar->value() + bar->pageStep()));
    }
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
    }
    std::fprintf(stdout, "rows %d\nresident %.1f\n", model.rowCount(), residentMegabytes());
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() == 3 && arguments[1] == QLatin1String("--list")) {
        return showList(arguments[2]);
    }
    FirstFrameLabel window(QStringLiteral("Please wait"));
    window.setWindowTitle(QStringLiteral("Movra Quarro "));
    window.setAlignment(Qt::AlignCenter);
    window.resize(1280, 720);
    window.show();
    return application.exec();
}
