// The floor the programs' start-up is measured against: a bare Qt Widgets window with one
// Arabic label, and nothing else.
#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("تحويل الوحدات"));
    label.setWindowTitle(QStringLiteral("floor"));
    label.resize(450, 304);
    label.show();
    return app.exec();
}
