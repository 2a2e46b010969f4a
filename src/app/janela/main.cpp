#include "app/janela/FrmConversor.h"
#include "common/Janela.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    FrmConversor janela;
    DefineJanela(&janela);
    janela.show();
    const int r = app.exec();
    DefineJanela(nullptr);
    return r;
}
