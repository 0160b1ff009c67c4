#include "runtime/program.h"
#include "square/window.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    runtime::StartProgram({QStringLiteral("Brunthe"), QStringLiteral("org.arabiccalc.brunthe")});
    square::Form1 form;
    form.Show();
    return app.exec();
}
