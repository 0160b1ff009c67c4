// The floor the programs' start-up is measured against: a bare Qt Widgets window with one
// Arabic label, at its natural size, and nothing else.
#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("تحويل الوحدات"));
    label.show();
    return app.exec();
}
