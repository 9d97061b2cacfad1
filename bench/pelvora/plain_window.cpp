// The floor of a cold start: a plain Qt Widgets program that shows one window, reports its first
// painted frame as the application does ("movra: first frame") and ends.
#include <QApplication>
#include <QLabel>
#include <QPaintEvent>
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
        if (!reported_) {
            reported_ = true;
            std::fprintf(stdout, "movra: first frame\n");
            std::fflush(stdout);
            QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        }
    }

private:
    bool reported_ = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    FirstFrameLabel window(QStringLiteral("Please wait"));
    window.setWindowTitle(QStringLiteral("Movra Quarro "));
    window.setAlignment(Qt::AlignCenter);
    window.resize(1280, 720);
    window.show();
    return application.exec();
}
