#include "AplicacaoTeste.h"

#include <QApplication>

void GaranteAplicacao()
{
    static int argc = 1;
    static char nome[] = "testes_janela";
    static char *argv[] = {nome, nullptr};
    if (!QApplication::instance())
        new QApplication(argc, argv);
}
