/*
 * Starts the runtime, then builds and shows the form before entering Qt's event loop.
 */
#include "converter/window.h"

#include "runtime/program.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    runtime::StartProgram({QStringLiteral("Varnok"), QStringLiteral("org.arabiccalc.varnok")});
    converter::Form1 form;
    form.Show();
    return app.exec();
}
